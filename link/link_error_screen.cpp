#include "link/link_error_screen.h"

#include <cstring>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kErrorMessage = 2161;
constexpr int kErrorSound = 123;
constexpr int kErrorLineColumns = 22;
constexpr int kErrorColumn = 4;
constexpr int kErrorRows[] = {6, 9, 11};
constexpr int kErrorLines = 3;
constexpr uint16_t kVBlankInterruptStatus = 8;
constexpr uint32_t kFirstBgTiles[] = {kVramBase, kVramBase + 0x8000};
constexpr int kTileBytes = 32;

TextLine gLinkErrorLines[kErrorLines];

// The game's own vertical-blank work without its process tree: the error
// screen has no processes.
void LinkErrorVBlank() {
  InterruptCheckFlag() = 1;
  FlushDisplayRegisters();
  UploadBgMapsAndPalette();
  RunVramTransferQueue();
  RestartSoundDmaOnVBlank();
  SoundVSync();
}

void DrawLinkErrorMessage() {
  SelectFont(nullptr);
  SelectGlyphSet(1);
  // Nothing else is left to draw with the font: its columns are all free,
  // however many the game had taken.
  ResetFontTiles();
  for (TextLine& line : gLinkErrorLines) InitTextLine(&line, kErrorLineColumns);
  HelpTextInstant text{};
  text.text = GetMessageText(kErrorMessage);
  for (int i = 0; i < kErrorLines; ++i) text.lines[i] = &gLinkErrorLines[i];
  DrawHelpTextInstant(&text);
  for (int i = 0; i < kErrorLines; ++i) {
    PutTextLineOnMap(&gLinkErrorLines[i], BgMapBuffer(0) + kErrorRows[i] * 32 + kErrorColumn);
  }
  RequestBgMapUpload(1 << 0);
}

}  // namespace

void ShowLinkErrorScreen() {
  Reg16(kRegDisplayStatus) = kVBlankInterruptStatus;
  Reg16(kRegInterruptMasterEnable) = 1;
  Reg16(kRegDisplayControl) = 0;
  // The error screen's vertical blank writes the shadow every frame: blank
  // it too, or the old picture comes back until the set-up.
  gDisplayRegisterShadow.displayControl = 0;
  InstallVBlankHandler(LinkErrorVBlank);
  InstallMainLoopRoutine(LinkErrorScreenFirstFrame);
}

void LinkErrorScreenFirstFrame() {
  ConfigureBackgrounds(nullptr);
  SoundInit();
  ProcSystemInit();
  SetBgScroll(0, 0, 0);
  gDisplayRegisterShadow.displayControl = kDisplayBg0;
  ClearBlendEffect();
  SetHBlankHookA(nullptr);
  gDisplayRegisterShadow.mosaic = 0;
  FlushDisplayRegisters();
  for (uint32_t tile : kFirstBgTiles) std::memset(ConsoleAddress<void>(tile), 0, kTileBytes);
  DrawLinkErrorMessage();
  PlayInterfaceSound(kErrorSound);
  InstallMainLoopRoutine(LinkErrorScreenKeys);
}

void LinkErrorScreenKeys() {
  RefreshKeyState(gKeyState);
  if (gKeyState->newPresses & (kKeyA | kKeyStart)) BiosSoftReset();
  WaitForVBlank();
}
