/*
 * A script drives the whole choice: setup draws the labels, loads the graphics and starts a child
 * for the picture, then a loop reads the keys each frame until A stores the selection, and the
 * remaining commands fade out and end the backdrop. The selection lives in the proc's user area.
 * The loop changes it there and the child reads it through its parent, so the picture follows
 * without any call between them. Setup has to come first, because it fills in both the selection
 * and the text lines that the loop redraws.
 */
#include "screens/language_select.h"

#include <cstdint>

#include "engine/core/key_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"

namespace {

constexpr uint32_t kLanguageLabels[kLanguageSelectCount] = {
    0x08412CA8, 0x08412CB0, 0x08B94188, 0x08B94191, 0x08412CB8,
};
constexpr int kLabelColumn = 19;
constexpr int kLabelWidth = 14;
constexpr int kFirstLabelRow = 3;
constexpr int kLabelRowStep = 3;
constexpr int kSelectedColor = 0;
constexpr int kOtherColor = 1;

constexpr uint32_t kLanguageBackdropMap = 0x08B94610;
constexpr int kLanguageBackdropMapBase = 4096;
constexpr uint32_t kLanguagePictureTiles = 0x08B941EC;
constexpr uint32_t kLanguagePictureVram = ObjTileAddress(0x80);
constexpr uint32_t kLanguagePicturePalette = 0x08B945F0;
// A palette of 16 colors takes 32 bytes and the background palettes fill the first 512, so sprite
// palette 2 starts at 512 + 2 * 32.
constexpr int kPicturePaletteOffset = 576;        // sprite palette 2
constexpr uint32_t kPictureSprites = 0x08B94174;  // one sprite list per language
constexpr int kPictureLayer = 4;
constexpr int kPictureX = 48;
constexpr int kPictureY = 44;
constexpr int kPictureTileBase = 8192;

// These pixels follow the label layout in tiles of 8: row 3 is y 24, a step of 3 rows is 24, and x
// 144 is one tile left of column 19. Change both sets together.
constexpr int kHandX = 144;
constexpr int kHandFirstY = 24;
constexpr int kHandStep = 24;

// The scrolling backdrop: rows 0-15 in bank 14, 16-19 in bank 15, the first ROM palettes.
constexpr int kBackdropFirstBand = 16;
constexpr int kBackdropSecondBand = 4;

struct LanguageSelectState {
  uint8_t selection;
  TextLine lines[kLanguageSelectCount];
};

LanguageSelectState* StateOf(Proc* proc) { return ProcUserArea<LanguageSelectState>(proc); }

// All the lines are redrawn on a change, since the old choice must lose the selected color as the
// new one gains it.
void DrawLanguageOptions(LanguageSelectState* s) {
  for (int i = 0; i < kLanguageSelectCount; ++i) {
    TextLine* line = &s->lines[i];
    ClearTextLine(line);
    // A map row has 32 entries, so label 2 starts at (3 + 6) * 32 + 19 = 307.
    uint16_t* map = BgMapBuffer(0) + (kFirstLabelRow + kLabelRowStep * i) * 32 + kLabelColumn;
    PutStringAt(line, map, i == s->selection ? kSelectedColor : kOtherColor, 0, kLabelWidth,
                ConsoleAddress<const char>(kLanguageLabels[i]));
  }
}

void DrawLanguageSelectSprite(Proc* proc) {
  // This runs in the child proc, whose own user area is not used; the state belongs to the parent.
  const LanguageSelectState* s = StateOf(proc->parent);
  // The index is not checked here. It relies on setup and the key loop keeping the selection
  // between 0 and 4.
  const uint16_t* list = RomSpriteList(ConsoleAddress<const uint32_t>(kPictureSprites)[s->selection]);
  if (list) {
    QueueSprite(kPictureLayer, kPictureX, kPictureY, list, kPictureTileBase);
    return;
  }
  // The routine runs every frame, so without this flag a missing picture would fill the log. Being
  // static, it stays set when the screen is opened again.
  static bool sLogged;
  if (!sLogged) LogWarning("language choice: no picture sprites in the ROM; the picture is left out");
  sLogged = true;
}

constexpr ProcCommand kLanguagePictureScript[] = {
    ProcCmdSetRoutine(DrawLanguageSelectSprite),
    ProcCmdEnd(),
};

void SetupLanguageSelect(Proc* proc) {
  LanguageSelectState* s = StateOf(proc);
  // The language comes from save memory; one out of range must not index the tables.
  const int language = TextLanguage();
  s->selection = static_cast<uint8_t>(language < kLanguageSelectCount ? language : 0);

  ConfigureBackgrounds(nullptr);
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  ResetFontTiles();
  InitDefaultFont();
  ResetIconSlots();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  // The lines must be set up before DrawLanguageOptions clears them and prints into them.
  for (TextLine& line : s->lines) InitTextLine(&line, kLabelWidth);
  DrawLanguageOptions(s);
  ReloadFontPalette();

  uint8_t* work = SharedWorkBuffer();
  // The block's first two bytes size the copy: a map the ROM lacks leaves
  // a blank 1 by 1 block, not whatever the buffer held before.
  work[0] = work[1] = work[2] = work[3] = 0;
  Decompress(ConsoleAddress<const void>(kLanguageBackdropMap), work);
  CopyTileBlockWithBase(BgMapBuffer(2), work, kLanguageBackdropMapBase);
  Decompress(ConsoleAddress<const void>(kLanguagePictureTiles), ConsoleAddress<void>(kLanguagePictureVram));
  LoadPaletteData(ConsoleAddress<const void>(kLanguagePicturePalette), kPicturePaletteOffset, 32);
  StartScrollingBackdropBanded(proc, nullptr, kBackdropFirstBand, kBackdropSecondBand, 0);
  // The upload is requested after the labels and the backdrop have both been written to the map
  // buffers.
  RequestBgMapUpload(0xF);
  // The child reads the selection from its parent, so it is started once that has been set.
  ProcSpawn(kLanguagePictureScript, proc);
}

void LanguageSelectLoop(Proc* proc) {
  LanguageSelectState* s = StateOf(proc);
  // A is tested first, so a direction pressed on the same frame is ignored and the stored language
  // is the one that was shown as selected.
  if (gKeyState->newPresses & kKeyA) {
    PlayInterfaceSound(kSoundConfirm);
    SetSavedLanguage(s->selection);
    ProcStopRoutine(proc);
  } else if (gKeyState->repeated & (kKeyUp | kKeyDown)) {
    // Up wins when both keys are down. The selection stops at 0 and 4 instead of wrapping, which
    // also keeps the label and picture tables in range.
    if (gKeyState->repeated & kKeyUp) {
      if (s->selection > 0) --s->selection;
    } else if (s->selection < kLanguageSelectCount - 1) {
      ++s->selection;
    }
    DrawLanguageOptions(s);
    // Kept: the cursor sound plays also when the selection stays at an end.
    PlayInterfaceSound(kSoundCursor);
  }
  // The hand is drawn anew each frame from the updated selection: choice 2 puts it at 24 + 48 =
  // 72.
  DrawPointingHand(kHandX, kHandFirstY + kHandStep * s->selection);
}

void FadeOutStep(Proc*) { StartFadeToBlack(); }

}  // namespace

// The backdrop is ended only after the wait for the fade, so it stays in place until the screen is
// dark.
const ProcCommand LanguageSelectScript[] = {
    ProcCmdName("SEL LANG"),
    ProcCmdCall(SetupLanguageSelect),
    ProcCmdSetRoutine(LanguageSelectLoop),
    ProcCmdCall(FadeOutStep),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(EndScrollingBackdrop),
    ProcCmdYield(),
    ProcCmdEnd(),
};
