#include "screens/options_screen.h"

#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "flow/game_controller.h"
#include "flow/world_map_main.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/options_word.h"
#include "screens/prep_unit_list.h"
#include "screens/preparations.h"
#include "screens/shop_helpers.h"
#include "screens/unit_list.h"

namespace {

constexpr int kSoundValueChange = 103;
constexpr int kOptionRowsMapRows = 32;
constexpr int kRowsFirstTileRow = 5;
constexpr int kRowClearColumns = 27;
constexpr int kOptionNameColumn = 4;
constexpr int kOptionIconColumn = 2;
constexpr int kLabelOrigin = 112;            // labelX of every row's first value
constexpr int kValueLabelLead = 8;           // a value's label stands this far before its labelX
constexpr int kValueHandOffset = -2;         // the hand points at a value from labelX - 2
constexpr int kOptionValueLineColumns = 14;  // the values' line, from the first label's start
constexpr int kColorCurrent = 2;
constexpr int kColorOther = 1;
constexpr int kBelowOffset = 320;  // DrawOptionRows: the row enters at the bottom
constexpr int kExplanationTileRow = 17;
constexpr int kExplanationColumn = 4;
constexpr int kHandY = 40;
constexpr int kOptionsMarkerX = 192;
constexpr int kOptionsMarkerBlinkFrames = 8;
constexpr int kOptionsMarkerTile = 128 + 3 * 4096;  // the menu sprite sheet, sprite palette 3
constexpr int kOptionsMarkerBlinkTiles = 4;         // the sheet's third arrow frame
constexpr int kOptionsSpriteLayer = 4;
// The menu sprite sheet is one row of 16 x 8 arrow frames, two tiles each:
// the marker is one of them. A taller sprite would read the row of sprite
// tiles under the sheet, which holds whatever an earlier screen left there.
constexpr uint16_t kOptionsMarker[] = {1, kSpriteShapeWide, 0, 0};
// The title: three 32 x 16 sprites side by side from the title's first tile
// (sprite tiles lie in rows of 32), in the sprite palette the set-up gives
// the screen's own colours.
constexpr int kOptionsTitleX = 18;
constexpr int kOptionsTitleY = 8;
constexpr uint16_t kOptionsTitleSprites[] = {
    3, kSpriteShapeWide, 2 << kSpriteSizeShift | 0,  0, kSpriteShapeWide, 2 << kSpriteSizeShift | 32,
    4, kSpriteShapeWide, 2 << kSpriteSizeShift | 64, 8,
};
constexpr int kPerUnitValue = 3;

// ROM graphics of the screen.
constexpr uint32_t kOptionsPalette = 0x08A99820;     // 32 bytes
constexpr uint32_t kOptionsTitleTable = 0x08B0BAFC;  // per language
constexpr uint32_t kOptionsRowIcons = 0x08A992D4;    // compressed
constexpr uint32_t kOptionsFrameMap = 0x08A9973C;    // compressed tile map
constexpr int kOptionsTitleTile = 192;
constexpr int kOptionsIconFirstTile = 512;
constexpr uint32_t kOptionsFrameScratch = kSharedWorkBufferAddress + 0x80;  // where the frame map is unpacked
constexpr size_t kOptionsFrameScratchBytes = 0x800;

}  // namespace

EWRAM_DATA OptionsScreenState gOptionsScreen;

namespace {

OptionsProcState* ProcStateOf(Proc* config) { return ProcUserArea<OptionsProcState>(config); }

const OptionDef& DefOfRow(int row) { return kOptionDefs[kOptionRowOrder[row]]; }
int ValueOfRow(int row) { return GetOptionValue(kOptionRowOrder[row]); }

void RewriteOptionExplanation(Proc*) {
  OptionsScreenState& o = gOptionsScreen;
  const OptionDef& def = DefOfRow(o.row);
  const int value = ValueOfRow(o.row);
  ClearTextLine(&o.explanationLine);
  DrawTextAt(&o.explanationLine, 0, kColorOther, GetMessageText(def.values[value & 3].explanationId));
  PutTextLineOnMap(&o.explanationLine, BgMapBuffer(0) + kExplanationTileRow * 32 + kExplanationColumn);
  RequestBgMapUpload(1);
}

const ProcCommand kOptionsExplanationScript[] = {
    ProcCmdName("E_CfExplReWrite"),
    ProcCmdYield(),
    ProcCmdCall(RewriteOptionExplanation),
    ProcCmdEnd(),
};

// Sprite palette 2 holds the title's colours from the set-up on: no sprite
// of this screen draws an icon, and icon palette 1 loaded there would turn
// the title into the icons' colours.
void OptionsCursorObjInit(Proc*) { LoadMenuSpriteGraphics(128, 3); }

void OptionsCursorObjDraw(Proc* obj) {
  const OptionsScreenState& o = gOptionsScreen;
  const int y = (o.row - o.topRow) * 16 + kHandY;
  const int value = ValueOfRow(o.row);
  QueueSprite(kOptionsSpriteLayer, kOptionsTitleX, kOptionsTitleY, kOptionsTitleSprites,
              2 << 12 | kOptionsTitleTile);
  DrawStaticPointingHand(16, y);
  DrawPointingHand(DefOfRow(o.row).values[value & 3].labelX + kValueHandOffset, y);
  if (o.row == 0 && value == kPerUnitValue) {
    // Nobody to list from the preparations: no marker, as A opens nothing.
    const bool shown = !(o.origin & kOptionsFromPrep) || EnforceChapterDeployLimit() != 0;
    const int blink = (ReadPlayFrameCounter() / kOptionsMarkerBlinkFrames) & 1;
    if (shown)
      QueueSprite(kOptionsSpriteLayer, kOptionsMarkerX, kHandY, kOptionsMarker,
                  kOptionsMarkerTile + kOptionsMarkerBlinkTiles * blink);
  }
  MenuScrollBarSetRange(10, o.rowsScrollY, kOptionRowCount, kOptionVisibleRows);
  (void)obj;
}

const ProcCommand kOptionsCursorScript[] = {
    ProcCmdName("E_cfObj"),
    ProcCmdCall(OptionsCursorObjInit),
    ProcCmdSetRoutine(OptionsCursorObjDraw),
    ProcCmdEnd(),
};

// The icon sheet holds eight icons to a row of 16 tiles, each icon on two
// of its rows: doubling the first tile's upper bits skips the lower halves'
// rows, and an icon's lower half is the sheet's next row.
constexpr int kIconSheetRowTiles = 16;

void PutRowIcon(uint16_t* at, int iconTile) {
  const int tile = ((iconTile & ~0xF) * 2 + (iconTile & 0xF)) + 0x200 + (4 << 12);
  at[0] = static_cast<uint16_t>(tile);
  at[1] = static_cast<uint16_t>(tile + 1);
  at[32] = static_cast<uint16_t>(tile + kIconSheetRowTiles);
  at[33] = static_cast<uint16_t>(tile + kIconSheetRowTiles + 1);
}

void DrawRowName(int row) {
  OptionsScreenState& o = gOptionsScreen;
  TextLine* line = &o.nameLines[row % kOptionTextLines];
  const int tileRow = (2 * row + kRowsFirstTileRow) % kOptionRowsMapRows;
  ClearTextLine(line);
  // The name's ink ends before the box of the hand that points at the row's
  // first value (its last letter's blank column may lie under it).
  const int room =
      DefOfRow(row).values[0].labelX + kValueHandOffset - kPointingHandReach - 8 * kOptionNameColumn;
  SetTextCursorAndColor(line, 0, kColorOther);
  DrawTextWithin(line, GetMessageText(DefOfRow(row).nameId), room);
  PutTextLineOnMap(line, BgMapBuffer(1) + tileRow * 32 + kOptionNameColumn);
}

// The whole row: icon, name and values.
void DrawWholeRow(int row) {
  const int tileRow = (2 * row + kRowsFirstTileRow) % kOptionRowsMapRows;
  uint16_t* map = BgMapBuffer(1) + tileRow * 32;
  for (int c = 0; c < kRowClearColumns; ++c) map[c] = map[32 + c] = 0;
  PutRowIcon(map + kOptionIconColumn, DefOfRow(row).iconTile);
  DrawRowName(row);
  DrawOptionRow(row, row % kOptionTextLines, tileRow);
}

void StartExplanationRewrite(Proc* config) { ProcSpawn(kOptionsExplanationScript, config); }

void Sound(int id) { PlayInterfaceSound(id); }

// Up and down; true when the row moved.
bool MoveRow(Proc* config, uint16_t keys) {
  OptionsScreenState& o = gOptionsScreen;
  OptionsProcState* p = ProcStateOf(config);
  if ((keys & kKeyUp) && o.row > 0) {
    --o.row;
    if (o.row <= o.topRow && o.topRow != 0) {
      --o.topRow;
      DrawOptionRows(o.topRow, 0);
      o.rowsScrollY = static_cast<int16_t>(o.rowsScrollY - 4);
      p->scrollStep = 1;
    }
  } else if ((keys & kKeyDown) && o.row < kOptionRowCount - 1) {
    ++o.row;
    if (o.row - o.topRow >= 5 && o.row != kOptionRowCount - 1) {
      ++o.topRow;
      DrawOptionRows(o.topRow + kOptionVisibleRows - 1, kBelowOffset);
      o.rowsScrollY = static_cast<int16_t>(o.rowsScrollY + 4);
      p->scrollStep = 4;
    }
  } else {
    return false;
  }
  StartExplanationRewrite(config);
  RequestBgMapUpload(3);
  Sound(kSoundCursor);
  return true;
}

bool PerUnitListBlocked() {
  return (gOptionsScreen.origin & kOptionsFromPrep) && EnforceChapterDeployLimit() == 0;
}

// --- Steps of the scripts.

void PauseLogicStep(Proc*) { PauseLogicProcs(); }
void ResumeLogicStep(Proc*) { ResumeLogicProcs(); }
void LockMapAnimationsStep(Proc*) { LockMapAnimations(); }
void UnlockMapAnimationsStep(Proc*) { UnlockMapAnimations(); }
void ReloadMapGraphicsStep(Proc*) { ReloadMapGraphics(); }
void RemoveHelpBoxStep(Proc*) { RemoveHelpBox(); }
void FadeOutStep(Proc*) { StartBrightnessFadeOut(16); }
void FadeInStep(Proc*) { StartBrightnessFadeIn(16); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning() ? 1 : 0; }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning() ? 1 : 0; }
void FastFadeToBlackStep(Proc* config) { StartChildFastFadeToBlack(config); }
void FastFadeFromBlackStep(Proc* config) { StartChildFastFadeFromBlack(config); }
void StartLoopStep(Proc* config) { ProcSetRoutine(config, OptionsMenuLoop); }
// The exit: on 0 the script is back at label 0, waiting while the unit
// list runs; else it goes on to leave.
void ExitStep(Proc* config) {
  if (OptionsMenuExit(config) != 0) ProcGotoLabel(config, 1);
}

}  // namespace

const ProcCommand kOptionsMapScript[] = {
    ProcCmdName("E_config"),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(FadeOutStep),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(LockMapAnimationsStep),
    ProcCmdLabel(0),
    ProcCmdYield(),
    ProcCmdCall(SetupOptionsMenu),
    ProcCmdCall(FadeInStep),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdCall(StartLoopStep),
    ProcCmdYield(),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(RemoveHelpBoxStep),
    ProcCmdCall(ExitStep),
    ProcCmdLabel(1),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

const ProcCommand kOptionsPrepScript[] = {
    ProcCmdName("E_config"),
    ProcCmdCall(PauseLogicStep),
    ProcCmdLabel(0),
    ProcCmdYield(),
    ProcCmdCall(SetupOptionsMenu),
    ProcCmdCall(MarkOptionsFromPrep),
    ProcCmdCall(FadeInStep),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdCall(StartLoopStep),
    ProcCmdYield(),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(RemoveHelpBoxStep),
    ProcCmdCall(ExitStep),
    ProcCmdLabel(1),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

const ProcCommand kOptionsWorldMapScript[] = {
    ProcCmdName("E_config"),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(LockMapAnimationsStep),
    ProcCmdLabel(0),
    ProcCmdYield(),
    ProcCmdCall(SetupOptionsMenu),
    ProcCmdCall(MarkOptionsFromWorldMap),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdCall(StartLoopStep),
    ProcCmdYield(),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(RemoveHelpBoxStep),
    ProcCmdCall(ExitStep),
    ProcCmdLabel(1),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

void StartOptionsScreen() { ProcSpawn(kOptionsMapScript, 3); }
void StartOptionsFromPrep(Proc* parent) { ProcSpawnBlocking(kOptionsPrepScript, parent); }
void StartOptionsScreenFromWorldMap(Proc* parent) { ProcSpawnBlocking(kOptionsWorldMapScript, parent); }

void MarkOptionsFromPrep(Proc*) { gOptionsScreen.origin |= kOptionsFromPrep; }
void MarkOptionsFromWorldMap(Proc*) {
  gOptionsScreen.origin |= kOptionsFromWorldMap;
  ResetMapSpriteCache();
}

void SetupOptionsMenu(Proc* config) {
  OptionsScreenState& o = gOptionsScreen;
  OptionsProcState* p = ProcStateOf(config);
  ConfigureBackgrounds(nullptr);
  o.row = o.topRow = o.rowsScrollY = o.unused = 0;
  o.rowCount = kOptionRowCount;
  p->scrollStep = 0;
  p->openUnitList = 0;
  o.origin &= static_cast<uint8_t>(~(kOptionsFromPrep | kOptionsFromWorldMap));

  InitDefaultFont();
  ReloadMapUiPalette();
  ShowAllLayers();
  for (int bg = 0; bg < 4; ++bg) SetBgScroll(bg, 0, 0);
  SetBgScroll(1, 0, o.rowsScrollY);

  // Six rows of 16 pixels show through window 0; the rows layer is hidden outside it.
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.displayControl |= 0x2000;
  d.windowH[0] = 0 << 8 | 240;
  d.windowV[0] = 40 << 8 | 136;
  d.windowIn = 0x3F;
  d.windowOut = 0x3D;
  SetBlendEffect(1, 14, 4, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);

  for (int bg = 0; bg < 4; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  LoadPaletteData(ConsoleAddress<const uint16_t>(kOptionsPalette), 4 * 32, 32);
  LoadPaletteData(ConsoleAddress<const uint16_t>(kOptionsPalette), 512 + 2 * 32, 32);
  if (const void* title = RomAddressTableData(kOptionsTitleTable, TextLanguage(), 4, "options title"))
    DecompressBounded(title, ConsoleAddress<uint8_t>(ObjTileAddress(kOptionsTitleTile)), 0x2000);
  DecompressBounded(ConsoleAddress<const uint8_t>(kOptionsRowIcons),
                    ConsoleAddress<uint8_t>(kVramBase + BgTileBaseOffset(1) + kOptionsIconFirstTile * 32),
                    0x2000);
  // The frame tile map goes through the scratch area before background 2.
  CopyRomTileBlock(kOptionsFrameMap, BgMapBuffer(2), 1 << 12, ConsoleAddress<uint8_t>(kOptionsFrameScratch),
                   kOptionsFrameScratchBytes);
  // The window skin's tiles wait in the scratch area for the vertical blank:
  // they are queued after the frame map has passed through it.
  LoadWindowSkinByIndex(-1);

  ResetFontTiles();
  InitTextLine(&o.explanationLine, 22);
  RewriteOptionExplanation(config);
  StartMenuScrollBarAt(config, 224, 47, 0x7200, 1);

  for (int n = 0; n < kOptionTextLines; ++n) {
    InitTextLine(&o.nameLines[n], 9);
    InitTextLine(&o.valueLines[n], kOptionValueLineColumns);
  }
  for (int row = 0; row < kOptionVisibleRows; ++row) DrawWholeRow(row);

  StartScrollingBackdropBanded(config, nullptr, 10, 10, 0);
  ProcSpawn(kOptionsCursorScript, config);
  RequestBgMapUpload(0xF);
}

void OptionsMenuLoop(Proc* config) {
  OptionsScreenState& o = gOptionsScreen;
  OptionsProcState* p = ProcStateOf(config);
  SetBgScroll(1, 0, o.rowsScrollY);
  if (p->scrollStep != 0) {
    const bool up = p->scrollStep <= 3;
    o.rowsScrollY = static_cast<int16_t>(o.rowsScrollY + (up ? -4 : 4));
    p->scrollStep = static_cast<int16_t>(p->scrollStep == 3 || p->scrollStep == 6 ? 0 : p->scrollStep + 1);
    SetBgScroll(1, 0, o.rowsScrollY);
    return;
  }
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyB) {
    Sound(kSoundCancel);
    ProcStopRoutine(config);
    return;
  }
  if ((pressed & kKeyA) && !PerUnitListBlocked() && o.row == 0 && ValueOfRow(0) == kPerUnitValue) {
    Sound(kSoundConfirm);
    p->openUnitList = 1;
    ProcStopRoutine(config);
    return;
  }
  if (MoveRow(config, gKeyState->repeated)) return;
  if (pressed & (kKeyLeft | kKeyRight)) DefOfRow(o.row).onChange(config);
}

int OptionsMenuExit(Proc* config) {
  EndMenuScrollBar();
  EndScrollingBackdrop();
  ProcTerminateAllByScript(kOptionsCursorScript);
  ProcTerminateAllByScript(kOptionsExplanationScript);
  if (ProcStateOf(config)->openUnitList) {
    StartUnitListForAnimations(config);
    ProcGotoLabel(config, 0);
    return 0;
  }
  return 1;
}

int ChangeOptionValue(Proc* config) {
  const OptionsScreenState& o = gOptionsScreen;
  const int k = kOptionRowOrder[o.row];
  const int v = GetOptionValue(static_cast<uint8_t>(k));
  int next;
  if (gKeyState->repeated & kKeyLeft) {
    if (v == 0) return 0;
    next = v - 1;
  } else if (gKeyState->repeated & kKeyRight) {
    if (v > 2 || kOptionDefs[k].values[v + 1].labelId == 0) return 0;
    next = v + 1;
  } else {
    return 0;
  }
  StoreOptionValue(static_cast<uint8_t>(k), next);
  StartExplanationRewrite(config);
  DrawOptionRow(o.row, o.row % kOptionTextLines, 2 * o.row + kRowsFirstTileRow);
  RequestBgMapUpload(3);
  // Tested after the store: switching sound effects off is silent, on is heard.
  Sound(kSoundValueChange);
  return 1;
}

int ChangeMusicOption(Proc* config) {
  if (!ChangeOptionValue(config)) return 0;
  if (GetGameOption(OptionField::kMusicOff)) {
    EndMusicNow();
  } else if (gOptionsScreen.origin & kOptionsFromPrep) {
    ChangeMusic(kPrepSong, nullptr);
  } else if (gOptionsScreen.origin & kOptionsFromWorldMap) {
    PlayWorldMapMusic();
  } else {
    PlayPhaseMusic();
  }
  return 1;
}

int ChangeWindowColourOption(Proc* config) {
  if (!ChangeOptionValue(config)) return 0;
  LoadWindowSkinByIndex(-1);
  return 1;
}

void DrawOptionRow(int row, int lineSlot, int tileRow) {
  OptionsScreenState& o = gOptionsScreen;
  const OptionDef& def = DefOfRow(row);
  const int current = ValueOfRow(row);
  TextLine* line = &o.valueLines[lineSlot];
  ClearTextLine(line);
  // Each label ends on its last whole letter before the next one's place,
  // the last within the line, and the battle display's before the per-unit
  // marker that blinks beside it.
  for (int v = 0; v < kOptionValueSlots && def.values[v].labelId != 0; ++v) {
    const int x = def.values[v].labelX - kLabelOrigin;
    const bool last = v + 1 == kOptionValueSlots || def.values[v + 1].labelId == 0;
    int room = 8 * kOptionValueLineColumns - x;
    if (!last) {
      room = def.values[v + 1].labelX - def.values[v].labelX;
    } else if (row == 0) {
      room = kOptionsMarkerX - (def.values[v].labelX - kValueLabelLead);
    }
    SetTextCursorAndColor(line, x, v == current ? kColorCurrent : kColorOther);
    DrawTextWithin(line, GetMessageText(def.values[v].labelId), room);
  }
  // The line starts a column before the first value's labelX, so each label
  // stands 8 pixels left of its labelX: the hand pointing at it (at labelX
  // - 2, drawn from 14 pixels further left and wobbling 4 to the right)
  // then has its place in the label's own leading blank and in the room the
  // value before leaves, whose labels are 15 pixels apart at the least. A
  // line at labelX put the hand over the end of the value before. The
  // hand's 16-pixel box, wobbling 4, cannot keep clear of labels 15 pixels
  // apart wherever the line stands: its picture is what keeps clear.
  PutTextLineOnMap(line, BgMapBuffer(1) + (tileRow % kOptionRowsMapRows) * 32 +
                             (def.values[0].labelX - kValueLabelLead) / 8);
}

void DrawOptionRows(int row, int offset) {
  DrawWholeRow(row);
  uint16_t* bg0 = BgMapBuffer(0) + (offset == 0 ? 3 : 13) * 32 + 2;
  for (int c = 0; c < kRowClearColumns; ++c) bg0[c] = 0;
  RequestBgMapUpload(3);
}
