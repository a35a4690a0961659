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

constexpr int kLinkErrorMessage = 2161;
constexpr int kLinkErrorSound = 123;
constexpr int kLinkErrorLineColumns = 22;
constexpr int kLinkErrorColumn = 4;
constexpr int kLinkErrorRows[] = {6, 9, 11};
constexpr int kLinkErrorLines = 3;
constexpr uint16_t kLinkErrorDisplayStatus = 8;
constexpr uint32_t kLinkErrorClearedTiles[] = {kVramBase, kVramBase + 0x8000};

TextLine gLinkErrorLines[kLinkErrorLines];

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
  // The link may be lost during a fade that left every palette black.
  ReloadFontPalette();
  SelectGlyphSet(1);
  // Nothing else is left to draw with the font: its columns are all free,
  // however many the game had taken.
  ResetFontTiles();
  for (TextLine& line : gLinkErrorLines) InitTextLine(&line, kLinkErrorLineColumns);
  HelpTextInstant text{};
  text.text = GetMessageText(kLinkErrorMessage);
  for (int i = 0; i < kLinkErrorLines; ++i) text.lines[i] = &gLinkErrorLines[i];
  DrawHelpTextInstant(&text);
  for (int i = 0; i < kLinkErrorLines; ++i) {
    PutTextLineOnMap(&gLinkErrorLines[i], BgMapBuffer(0) + kLinkErrorRows[i] * 32 + kLinkErrorColumn);
  }
  RequestBgMapUpload(1 << 0);
}

}  // namespace

void ShowLinkErrorScreen() {
  Reg16(kRegDisplayStatus) = kLinkErrorDisplayStatus;
  Reg16(kRegInterruptMasterEnable) = 1;
  Reg16(kRegDisplayControl) = 0;
  // The error screen's vertical blank writes the shadows every frame: set
  // them too, or the old picture and interrupts come back until the set-up.
  gDisplayRegisterShadow.displayStatus = kLinkErrorDisplayStatus;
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
  for (uint32_t tile : kLinkErrorClearedTiles) std::memset(ConsoleAddress<void>(tile), 0, kObjTileBytes);
  DrawLinkErrorMessage();
  PlayInterfaceSound(kLinkErrorSound);
  InstallMainLoopRoutine(LinkErrorScreenKeys);
}

void LinkErrorScreenKeys() {
  RefreshKeyState(gKeyState);
  if (gKeyState->newPresses & (kKeyA | kKeyStart)) BiosSoftReset();
  WaitForVBlank();
}
