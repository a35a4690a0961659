// The convoy (supply) screen.
#include "screens/convoy.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/convoy.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_actions.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/kit/item_rows.h"
#include "screens/kit/item_tab_list.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/notice_box.h"
#include "screens/party_item_list.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_windows.h"
#include "screens/preparations.h"

EWRAM_DATA LineHookTable gConvoyLineHook;

namespace {

// Texts.
constexpr int kConvoyTickerMenu = 0;  // ShowSupplyNoticeText's 1415, 1416, 1417
constexpr int kConvoyTickerGive = 1;
constexpr int kConvoyTickerTake = 2;
constexpr int kConvoyGiveHelp = 1432;
constexpr int kConvoyTakeHelp = 1433;
constexpr int kConvoyGiveLabel = 1408;
constexpr int kConvoyTakeLabel = 1409;
constexpr int kConvoyCountTitle = 1402;
constexpr int kConvoyCountCaption = 1410;
constexpr int kConvoyCountImage = 171;
constexpr int kConvoyNoticeKeepsArmed = kItemKeepsArmedNotice;

constexpr int kConvoySoundTabChange = 103;

// Layout.
constexpr int kConvoyListHandX = 128;
constexpr int kConvoyListTop = 40;
constexpr int kConvoyRowHeight = 16;
constexpr int kConvoyListVisibleRows = kItemTabVisibleRows;
constexpr int kConvoyListTopEdgeY = 55;      // the hand at or above: the list scrolls up
constexpr int kConvoyListBottomEdgeY = 121;  // at or below: down
constexpr int kConvoyGiveHandX = 16;
constexpr int kConvoyGiveTop = 72;
constexpr int kConvoyMenuHandX = 68;
constexpr int kConvoyMenuTop = 36;
constexpr int kConvoyStepSlow = 4;
constexpr int kConvoyStepFast = 8;
constexpr int kConvoyMapStride = 32;

// Background 2 shows the list rows through window 0 (x 128..223): the
// rows' block starts a column left of it, so that the icon sits at the
// window's left edge and the uses end at its right edge.
constexpr int kConvoyListColumn = 15;
constexpr int kConvoyPanelColumn = 2;
constexpr int kConvoyPanelRow = 9;
// The count window is laid out here (its places are ours). It must end above
// the unit's first item row, keep left of the Give/Take box (x 64) and of the
// menu's hand (its sprite from x 54 on rows 36-69), below the ticker's
// sprites (x 48 on, y 0-15) and left of the tab arrow (x 112 on, y 24-39):
// image 171, the 32 x 32 small portrait, at the top left with message 1402
// beside its lower half; message 1410 under it and the count below that, its
// last digit ending at x 55.
constexpr int kConvoyCountImageRow = 0;
constexpr int kConvoyCountImageColumn = 1;
constexpr int kConvoyCountTitleRow = 2;
constexpr int kConvoyCountTitleColumn = 5;
constexpr int kConvoyCountCaptionRow = 4;
constexpr int kConvoyCountCaptionColumn = 1;
constexpr int kConvoyCountDigitsRow = 6;
constexpr int kConvoyCountDigitsColumn = 0;
static_assert(kConvoyCountDigitsRow + 2 <= kConvoyPanelRow, "the count ends above the unit's items");
// The image's tiles after the tab strip's (0x4000-0x43FF), in a bank of its
// own: 3 holds the strip's colours, 4 and 5 the icons'.
constexpr int kConvoyCountImageTileBase = 0x4400 / 32;
constexpr int kConvoyCountImagePalette = 6;
constexpr int kConvoyTabStripColumn = kItemListStripColumn;
constexpr int kConvoyTabStripRow = kItemListStripRow;
constexpr uint32_t kConvoyFrameMapA = kItemListFrameMap;
constexpr uint32_t kConvoyFrameMapB = 0x08AE5114;
constexpr int kConvoyFrameTileBase = kItemListFrameMapBase;
constexpr int kConvoyTabPanelVram = 0x4000;
constexpr int kConvoyTabPanelPalette = 3;
constexpr int kConvoyScrollBarX = 225;
constexpr int kConvoyScrollBarY = 47;
constexpr int kConvoyHintX = kItemTabHintX;
constexpr int kConvoyHintY = kItemTabHintY;
constexpr int kConvoyHintPalette = 2;

// Window 0: x 128..223, y 40..151, background 2 only inside it.
constexpr uint16_t kConvoyListWindowX = 128 << 8 | 224;
constexpr uint16_t kConvoyListWindowY = 40 << 8 | 152;
constexpr uint16_t kConvoyWindowInsideAll = 0x003F;
constexpr uint16_t kConvoyWindowOutsideNoBg2 = 0x003B;

// The label sprites: two 32-pixel sprite text lines.
constexpr int kConvoyLabelVram = 0x6800;
constexpr int kConvoyLabelPalette = 11;
constexpr int kConvoyLabelLayer = 4;
constexpr int kConvoyLabelBoxX = 64;
constexpr int kConvoyLabelBoxTop = 32;
constexpr int kConvoyLabelBoxTakeTop = 48;
// The labels stand two pixels further in than the box's inner edge (x 72):
// the menu's hand at x 68 reaches x 73 at the far end of its wobble, and
// further left it would stand on the count's digits. From x 74 the labels'
// 32-pixel lines still end inside the box (x 111).
constexpr int kConvoyLabelX = kConvoyMenuHandX + kPointingHandClearance;
static_assert(kConvoyLabelX + 32 <= kConvoyLabelBoxX + 48);
constexpr int kConvoyGiveLabelY = 37;
constexpr int kConvoyTakeLabelY = 53;
// The frame sprites where the set-up loads them (sprite tile 0x40), in the
// palette bank it loads their colours into.
constexpr int kConvoyFrameSpriteVram = 0x800;
constexpr int kConvoyFrameSpritePalette = 10;
constexpr int kConvoyLabelBoxTiles = kConvoyFrameSpritePalette << 12 | kConvoyFrameSpriteVram / 32;

// Darkening behind the ticker and the tabs.
constexpr int kConvoyDarkenFirstLine = 12;
constexpr int kConvoyDarkenLastLine = 51;
constexpr uint16_t kConvoyDarkenBg3 = 0x00C8;  // darken, background 3 the first target
constexpr uint16_t kConvoyDarkenLevel = 8;

struct ConvoyText {
  TextLine items[kUnitItemSlots];
  TextLine rows[8];
  TextLine countTitle;
  TextLine countCaption;
  TextLine labels[2];
  GlyphFont labelFont;
};
EWRAM_DATA ConvoyText sConvoyText;
EWRAM_DATA uint16_t sConvoyTabItems[kConvoySize];

ConvoyProc* StateOf(Proc* proc) { return ProcUserArea<ConvoyProc>(proc); }

// The ticker holds its parent while it types; it types under this child so
// that the screen takes keys meanwhile.
constexpr ProcCommand kConvoyTickerHolderScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

void ShowTicker(Proc* proc, int index) {
  Proc* holder = ProcFindByScript(kConvoyTickerHolderScript);
  if (holder == nullptr) holder = ProcSpawn(kConvoyTickerHolderScript, proc);
  ShowSupplyNoticeText(index, holder);
}

Proc* FindConvoyScreen() {
  if (Proc* proc = ProcFindByScript(kConvoyMapScript)) return proc;
  return ProcFindByScript(kConvoyPrepScript);
}

bool OnWorldMap() { return (GetWorldMapState().flags & kWorldMapActive) != 0; }

int ReadRememberedTab(int mode) {
  if (OnWorldMap()) {
    Proc* menu = FindGmapBaseMenu();
    return menu ? GmapBaseMenuOf(menu)->itemListTab : 0;
  }
  return mode == kConvoyModePrep ? GetPrepMenuConvoyTab() : 0;
}

void WriteRememberedTab(int mode, int tab) {
  if (OnWorldMap()) {
    if (Proc* menu = FindGmapBaseMenu()) GmapBaseMenuOf(menu)->itemListTab = static_cast<uint8_t>(tab);
    return;
  }
  if (mode == kConvoyModePrep) SetPrepMenuConvoyTab(tab);
}

// --- The tab list --------------------------------------------------------------

void BuildConvoyTab(int tab) {
  BuildPartyItemList(nullptr, tab, kItemSourceConvoy);
  for (int i = 0; i < gPartyItemList.tabCount && i < kConvoySize; ++i)
    sConvoyTabItems[i] = gPartyItemList.entries[i].item;
}

ItemTabRows TabRows() { return {sConvoyTabItems, gPartyItemList.tabCount}; }
int TabCount() { return gPartyItemList.tabCount; }

uint16_t* ListMap() { return BgMapBuffer(2) + kConvoyListColumn; }
uint16_t* PanelMap() { return BgMapBuffer(0) + kConvoyPanelRow * kConvoyMapStride + kConvoyPanelColumn; }

int ListHandY(const ConvoyProc* s) {
  return kConvoyListTop + kConvoyRowHeight * s->tabCursors[s->tab] - s->tabScrolls[s->tab];
}
int CursorItem(const ConvoyProc* s) {
  const int cursor = s->tabCursors[s->tab];
  return cursor >= 0 && cursor < TabCount() ? sConvoyTabItems[cursor] : 0;
}

void SetListScroll(const ConvoyProc* s, int x) {
  SetBgScroll(2, x & 0xFF, (s->tabScrolls[s->tab] - kConvoyListTop) & 0xFFFF);
}

void DrawTabList(ConvoyProc* s) {
  const ItemTabRows rows = TabRows();
  DrawItemTabListRows(sConvoyText.rows, ListMap(), s->tabScrolls[s->tab] / kConvoyRowHeight, s->unit, &rows);
  RequestOneBgMapUpload(2);
}

void DrawUnitPanel(ConvoyProc* s) {
  DrawUnitItemRows(PanelMap(), sConvoyText.items, s->unit, false);
  RequestOneBgMapUpload(0);
}

// The last rule of entering the list: a scroll past the end comes back so
// that the last seven rows fill the window.
void FitScrollToCount(ConvoyProc* s) {
  const int count = TabCount();
  int16_t& scroll = s->tabScrolls[s->tab];
  if (count >= kConvoyListVisibleRows && scroll / kConvoyRowHeight + kConvoyListVisibleRows > count) {
    scroll = static_cast<int16_t>((count - kConvoyListVisibleRows) * kConvoyRowHeight);
  }
}

void ClampCursor(ConvoyProc* s) {
  const int count = TabCount();
  int16_t& cursor = s->tabCursors[s->tab];
  if (count == 0) {
    cursor = 0;
    s->tabScrolls[s->tab] = 0;
  } else if (cursor >= count) {
    cursor = static_cast<int16_t>(count - 1);
  }
}

void ConvoyFitScroll(ConvoyProc* s) {
  const int y = ListHandY(s);
  const int count = TabCount();
  int16_t& cursor = s->tabCursors[s->tab];
  if (y <= kConvoyListTopEdgeY && cursor != 0) {
    ++cursor;
  } else if (y >= kConvoyListBottomEdgeY && cursor != count - 1) {
    --cursor;
  }
  ClampCursor(s);
  FitScrollToCount(s);
}

void PlaceListHand(ConvoyProc* s) { PlaceMenuPointer(kConvoyListHandX, ListHandY(s), 0, 0); }
void PlaceGiveHand(ConvoyProc* s) {
  PlaceMenuPointer(kConvoyGiveHandX, kConvoyGiveTop + kConvoyRowHeight * s->giveCursor, 0, 0);
}
void PlaceMenuHand(ConvoyProc* s) {
  PlaceMenuPointer(kConvoyMenuHandX, kConvoyMenuTop + kConvoyRowHeight * s->menuCursor, 0, 0);
}

void RedrawCountWindowStep(Proc*) { DrawConvoyCountWindow(); }

// After a give or a take: both panels now, the count a frame later, and the
// action recorded.
void AfterTransfer(Proc* proc, ConvoyProc* s) {
  // A give shows the given item's tab: the icons of the tab before are
  // given back, or each give to another tab takes more slots.
  ResetIconSlots();
  DrawUnitPanel(s);
  DrawTabList(s);
  SetListScroll(s, 0);
  StartTimedCallback(RedrawCountWindowStep, 1, proc);
  gActionData.actionId = kUnitActionSupplyDone;
}

// --- Labels --------------------------------------------------------------------

bool GiveGreyed(const ConvoyProc* s) {
  return UnitItemCount(s->unit) == 0 || CountConvoyItems() >= kConvoySize;
}
bool TakeGreyed(const ConvoyProc* s) { return UnitItemCount(s->unit) >= kUnitItemSlots; }

void InitConvoyLabelFont() {
  InitSpriteFont(&sConvoyText.labelFont, kObjVramBase + kConvoyLabelVram, kConvoyLabelPalette);
  SelectGlyphSet(0);
  if (IsRomRange(kFontPaletteRom, kPaletteBytes)) {
    LoadPaletteData(ConsoleAddress<const void>(kFontPaletteRom), (16 + kConvoyLabelPalette) * kPaletteBytes,
                    kPaletteBytes);
  }
  InitTextLine(&sConvoyText.labels[0], 4);
  InitTextLine(&sConvoyText.labels[1], 4);
  SelectFont(nullptr);
}

void DrawConvoyMenuLabels(const ConvoyProc* s) {
  SelectFont(&sConvoyText.labelFont);
  const int ids[2] = {kConvoyGiveLabel, kConvoyTakeLabel};
  const bool greyed[2] = {GiveGreyed(s), TakeGreyed(s)};
  for (int i = 0; i < 2; ++i) {
    TextLine* line = &sConvoyText.labels[i];
    // Sprite text: both halves of the line's tiles (a sprite tile row
    // apart) are cleared, not only the top ones.
    ClearTextLineTiles(line);
    SetTextColor(line, greyed[i] ? 1 : 0);
    DrawTextString(line, GetMessageText(ids[i]));
  }
  SelectFont(nullptr);
}

void QueueLabel(int which, int y) {
  const int tile =
      (kConvoyLabelPalette << 12) + kConvoyLabelVram / 32 + sConvoyText.labels[which].firstColumn;
  QueueSprite(kConvoyLabelLayer, kConvoyLabelX, y, SpritePieceList(kPiece32x16, kFlipNone), tile);
}

// The boxes are 6 x 5 and 6 x 3 tiles in all: the box routine draws one
// tile more each way than it is given. They stand a pixel above the rows of
// 33 and 49 the box is otherwise given, so that their bottom edge ends at
// y 71, above the unit's first item row (y 72 on, its name and uses under
// the box's right half); the labels stay 5 pixels below their boxes' tops.
constexpr int kConvoyLabelBoxWidth = 5;
constexpr int kConvoyLabelBoxTwoHeight = 4;
constexpr int kConvoyLabelBoxOneHeight = 2;

void ConvoyBothLabelsStep(Proc*) {
  QueueLabel(0, kConvoyGiveLabelY);
  QueueLabel(1, kConvoyTakeLabelY);
  DrawSpriteWindowBox(kConvoyLabelBoxX, kConvoyLabelBoxTop, kConvoyLabelBoxWidth, kConvoyLabelBoxTwoHeight,
                      kConvoyLabelBoxTiles);
}
void ConvoyGiveLabelStep(Proc*) {
  QueueLabel(0, kConvoyGiveLabelY);
  DrawSpriteWindowBox(kConvoyLabelBoxX, kConvoyLabelBoxTop, kConvoyLabelBoxWidth, kConvoyLabelBoxOneHeight,
                      kConvoyLabelBoxTiles);
}
void ConvoyTakeLabelStep(Proc*) {
  QueueLabel(1, kConvoyTakeLabelY);
  DrawSpriteWindowBox(kConvoyLabelBoxX, kConvoyLabelBoxTakeTop, kConvoyLabelBoxWidth,
                      kConvoyLabelBoxOneHeight, kConvoyLabelBoxTiles);
}

void ShowLabels(Proc* proc, ProcRoutine step) {
  for (ProcRoutine other : {ConvoyBothLabelsStep, ConvoyGiveLabelStep, ConvoyTakeLabelStep}) {
    if (other != step) ProcTerminate(FindFrameCallback(other));
  }
  StartFrameCallback(step, proc);
}

// --- Frame decorations -----------------------------------------------------------

void ConvoyTabMarkerStep(Proc*) {
  Proc* screen = FindConvoyScreen();
  if (screen == nullptr) return;
  const ConvoyProc* s = StateOf(screen);
  DrawItemTabMarker(s->tab);
  MenuScrollBarSetRange(kItemTabScrollBarTiles, s->tabScrolls[s->tab], TabCount(), kConvoyListVisibleRows);
}

// --- Help ------------------------------------------------------------------------

void OpenListHelp(ConvoyProc* s) {
  PopUpItemHelpBox(kConvoyListHandX, ListHandY(s), CursorItem(s));
  s->helpState = kItemHelpOpen;
}

void CloseHelp(ConvoyProc* s) {
  DismissHelpBox();
  s->helpState = kItemHelpClosed;
}

// --- Script steps ----------------------------------------------------------------

void PauseLogicStep(Proc*) { PauseLogicProcs(); }
void ResumeLogicStep(Proc*) { ResumeLogicProcs(); }
void LockMapAnimationsStep(Proc*) { LockMapAnimations(); }
void UnlockMapAnimationsStep(Proc*) { UnlockMapAnimations(); }
void ReloadMapGraphicsStep(Proc*) { ReloadMapGraphics(); }
void FastFadeToBlackStep(Proc* proc) { StartChildFastFadeToBlack(proc); }
void FastFadeFromBlackStep(Proc* proc) { StartChildFastFadeFromBlack(proc); }
void FadeInStep(Proc*) { StartBrightnessFadeIn(16); }
void FadeOutStep(Proc*) { StartBrightnessFadeOut(16); }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

void ConvoyPrepareMapUnit(Proc*) {
  MapUnit* active = ActiveUnit();
  if (active == nullptr) return;
  MoveUnitEndAll();
  ShowUnitSprite(active);
}

void ConvoyRestoreMapUnit(Proc*) {
  MapUnit* active = ActiveUnit();
  if (active == nullptr) return;
  HideUnitSprite(active);
  MoveUnitSpawnForUnit(active);
  MoveUnitFaceDefault();
}

void ConvoyScreenEnter(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  s->menuCursor = UnitItemCount(s->unit) == 0 ? kConvoyMenuTake : kConvoyMenuGive;
  const int tab = ReadRememberedTab(s->mode);
  s->tab = static_cast<uint8_t>(tab >= 0 && tab < kItemTabCount ? tab : 0);
  s->giveCursor = 0;
  s->scrollStep = kConvoyStepSlow;
  s->slideCounter = 0;
  std::memset(s->tabCursors, 0, sizeof s->tabCursors);
  std::memset(s->tabScrolls, 0, sizeof s->tabScrolls);
  s->helpState = kItemHelpClosed;
}

void ResetConvoyScreen(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  // The default layout switches every layer on; they stay off until the
  // fade-in after the set-up, or the backdrop shows at full brightness for
  // the frame in between.
  ConfigureBackgrounds(nullptr);
  // The default layout gives the backdrop (background 3) the battle map's
  // priority, 2 in a chapter of weather 7, which put it in front of this
  // screen's faces (priority 3): it stays behind everything.
  SetBgPriority(3, 3);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
  for (int bg = 0; bg <= 2; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(0x7);
  SetFaceSlotLayout(nullptr);
  InitDefaultFont();
  ResetIconSlots();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  SetListScroll(s, 0);
  LoadHelpBoxGfx(nullptr, -1);
  LoadIconPalettes(4);
  StartDefaultBackdrop();
}

void ConvoyScreenInit(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  LoadPrepWindowGraphics(kItemListWindowTilesVram, kItemListWindowPalette);
  LoadPrepFrameSprites(kConvoyFrameSpriteVram, kConvoyFrameSpritePalette);
  uint8_t scratch[0x800];
  CopyRomTileBlock(kConvoyFrameMapA, BgMapBuffer(1), kConvoyFrameTileBase, scratch, sizeof scratch);
  CopyRomTileBlock(kConvoyFrameMapB, BgMapBuffer(1), kConvoyFrameTileBase, scratch, sizeof scratch);
  RequestOneBgMapUpload(1);

  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow0;
  shadow.windowH[0] = kConvoyListWindowX;
  shadow.windowV[0] = kConvoyListWindowY;
  shadow.windowIn = kConvoyWindowInsideAll;
  shadow.windowOut = kConvoyWindowOutsideNoBg2;

  ShowTicker(proc, kConvoyTickerMenu);
  StartMenuPointer(proc);
  MenuCursorSpritesStart(proc);
  StartTextColorCycle(proc);
  ShowHelpHintIcon(kConvoyHintX, kConvoyHintY, kConvoyHintPalette, proc);
  InitConvoyLabelFont();
  DrawConvoyMenuLabels(s);

  for (TextLine& line : sConvoyText.items) InitTextLine(&line, 7);
  for (TextLine& line : sConvoyText.rows) InitDoubleBufferedTextLine(&line, 8);
  InitTextLine(&sConvoyText.countTitle, 5);
  InitTextLine(&sConvoyText.countCaption, 4);

  BuildConvoyLineHook(&gConvoyLineHook);
  SetHBlankHookA(ConvoyScanlineDarken);

  LoadConvoyPanelGraphics(kConvoyTabPanelVram, kConvoyTabPanelPalette);
  FillTileStrip15x2(BgMapBuffer(0) + kConvoyTabStripRow * kConvoyMapStride + kConvoyTabStripColumn,
                    kConvoyTabPanelVram, kConvoyTabPanelPalette);
  StartMenuScrollBarAt(proc, kConvoyScrollBarX, kConvoyScrollBarY, 0x4C00, 6);

  BuildConvoyTab(s->tab);
  DrawTabList(s);
  DrawUnitPanel(s);
  DrawConvoyCountWindow();

  StartItemTabArrows(proc);
  // The marker's sheet and colours, as the party item list loads them: the
  // screen before this one (the Items screen's frame sprites) left other
  // tiles there.
  LoadItemTabMarkerSprites();
  StartFrameCallback(ConvoyTabMarkerStep, proc);
}

void ConvoyShowMenu(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  DrawConvoyMenuLabels(s);
  ShowLabels(proc, ConvoyBothLabelsStep);
  ShowTicker(proc, kConvoyTickerMenu);
  PlaceMenuHand(s);
}

void MenuHelp(ConvoyProc* s) {
  PopUpHelpBox(kConvoyMenuHandX, kConvoyMenuTop + kConvoyRowHeight * s->menuCursor,
               s->menuCursor == kConvoyMenuGive ? kConvoyGiveHelp : kConvoyTakeHelp);
}

void ConvoyMenuInput(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if (s->helpState == kItemHelpOpen) {
    if (pressed & (kKeyB | kKeyR)) {
      CloseHelp(s);
      return;
    }
  } else if (pressed & kKeyA) {
    const int count = UnitItemCount(s->unit);
    if (s->menuCursor == kConvoyMenuGive) {
      if (CountConvoyItems() < kConvoySize && count > 0) {
        ShowLabels(proc, ConvoyGiveLabelStep);
        ShowTicker(proc, kConvoyTickerGive);
        PlayInterfaceSound(kSoundConfirm);
        ProcGotoLabel(proc, kConvoyLabelGive);
      } else {
        PlayInterfaceSound(kSoundRefused);
      }
    } else if (count <= kUnitItemSlots - 1) {
      ShowLabels(proc, ConvoyTakeLabelStep);
      ShowTicker(proc, kConvoyTickerTake);
      PlayInterfaceSound(kSoundConfirm);
      ProcGotoLabel(proc, kConvoyLabelTake);
    } else {
      PlayInterfaceSound(kSoundRefused);
    }
    return;
  } else if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kConvoyLabelLeave);
    return;
  } else if (pressed & kKeyR) {
    MenuHelp(s);
    s->helpState = kItemHelpOpen;
    return;
  }
  const uint16_t repeated = gKeyState->repeated;
  int cursor = s->menuCursor;
  if (repeated & kKeyUp) {
    if (cursor > 0) {
      --cursor;
    } else if (pressed & kKeyUp) {
      cursor = kConvoyMenuTake;
    }
  } else if (repeated & kKeyDown) {
    if (cursor < kConvoyMenuTake) {
      ++cursor;
    } else if (pressed & kKeyDown) {
      cursor = kConvoyMenuGive;
    }
  }
  if (cursor == s->menuCursor) return;
  s->menuCursor = static_cast<uint8_t>(cursor);
  PlayInterfaceSound(kSoundCursor);
  PlaceMenuHand(s);
  if (s->helpState == kItemHelpOpen) MenuHelp(s);
}

// --- Give -------------------------------------------------------------------------

void ConvoyEnterGiveList(Proc* proc) { PlaceGiveHand(StateOf(proc)); }

void ConvoyMoveGiveCursor(ConvoyProc* s) {
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  const int last = UnitItemCount(s->unit) - 1;
  int cursor = s->giveCursor;
  if (repeated & kKeyUp) {
    if (cursor > 0) {
      --cursor;
    } else if (pressed & kKeyUp) {
      cursor = last;
    }
  } else if (repeated & kKeyDown) {
    if (cursor < last) {
      ++cursor;
    } else if (pressed & kKeyDown) {
      cursor = 0;
    }
  }
  if (cursor < 0 || cursor == s->giveCursor) return;
  s->giveCursor = static_cast<uint8_t>(cursor);
  PlayInterfaceSound(kSoundCursor);
  PlaceGiveHand(s);
  if (s->helpState == kItemHelpOpen) {
    PopUpItemHelpBox(kConvoyGiveHandX, kConvoyGiveTop + kConvoyRowHeight * cursor, s->unit->items[cursor]);
  }
}

void ConvoyGiveItem(Proc* proc, ConvoyProc* s) {
  const int slot = s->giveCursor;
  const uint16_t item = s->unit->items[slot];
  s->unit->items[slot] = 0;
  CompactInventory(s->unit);
  s->tab = static_cast<uint8_t>(ItemListTabOf(item));
  AddToConvoy(item);
  BuildConvoyTab(s->tab);
  ClampCursor(s);
  FitScrollToCount(s);
  AfterTransfer(proc, s);
  const int left = UnitItemCount(s->unit);
  if (left > 0 && CountConvoyItems() < kConvoySize) {
    PlayInterfaceSound(kSoundConfirm);
    if (s->giveCursor > left - 1) s->giveCursor = static_cast<uint8_t>(left - 1);
    PlaceGiveHand(s);
  } else {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kConvoyLabelMenu);
  }
}

void ConvoyGiveInput(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if (s->helpState == kItemHelpOpen) {
    if (pressed & (kKeyB | kKeyR)) {
      CloseHelp(s);
      return;
    }
  } else if (pressed & kKeyR) {
    const int item = s->unit->items[s->giveCursor];
    if (item != 0) {
      PopUpItemHelpBox(kConvoyGiveHandX, kConvoyGiveTop + kConvoyRowHeight * s->giveCursor, item);
      s->helpState = kItemHelpOpen;
    }
    return;
  } else if (pressed & kKeyA) {
    if (CanGiveAwayItem(s->unit, s->giveCursor)) {
      ConvoyGiveItem(proc, s);
    } else {
      StartPrepNotice(-1, -1, kConvoyNoticeKeepsArmed, proc);
    }
    return;
  } else if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kConvoyLabelMenu);
    return;
  }
  ConvoyMoveGiveCursor(s);
}

// --- Take -------------------------------------------------------------------------

void ConvoyEnterTakeList(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  ConvoyFitScroll(s);
  SetListScroll(s, 0);
  DrawTabList(s);
  PlaceListHand(s);
}

void ConvoyScrollList(ConvoyProc* s, int step) {
  const ItemTabRows rows = TabRows();
  const int first = s->tabScrolls[s->tab] / kConvoyRowHeight;
  RefreshItemTabListIcons(ListMap(), first, &rows, PanelMap(), s->unit);
  RequestOneBgMapUpload(0);
  const int entering = step < 0 ? first - 1 : first + kConvoyListVisibleRows;
  DrawItemTabListRow(sConvoyText.rows, ListMap(), entering, s->unit, &rows);
  RequestOneBgMapUpload(2);
  s->tabScrolls[s->tab] = static_cast<int16_t>(s->tabScrolls[s->tab] + step);
  SetListScroll(s, 0);
}

void ConvoyTakeItem(Proc* proc, ConvoyProc* s) {
  const int count = TabCount();
  if (UnitItemCount(s->unit) >= kUnitItemSlots || count == 0) {
    PlayInterfaceSound(kSoundRefused);
    return;
  }
  s->helpState = kItemHelpClosed;
  DismissHelpBox();
  const int cursor = s->tabCursors[s->tab];
  s->unit->items[UnitItemCount(s->unit)] = gPartyItemList.entries[cursor].item;
  CompactInventory(s->unit);
  gPartyItemList.entries[cursor].item = 0;
  RebuildConvoyFromItemList();
  BuildConvoyTab(s->tab);
  ClampCursor(s);
  FitScrollToCount(s);
  AfterTransfer(proc, s);
  if (UnitItemCount(s->unit) >= kUnitItemSlots) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kConvoyLabelMenu);
  } else {
    PlayInterfaceSound(kSoundConfirm);
    PlaceListHand(s);
  }
}

void StartSlide(Proc* proc, ConvoyProc* s, uint16_t label, int arrow);
void ConvoySlideToPrevTab(Proc* proc);
void ConvoySlideToNextTab(Proc* proc);

void ConvoyTakeInput(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  int16_t& scroll = s->tabScrolls[s->tab];
  if (scroll % kConvoyRowHeight != 0) {
    // The glide goes on by its step alone: the row that enters was drawn
    // when it began, and drawing "the row that enters" again from a scroll
    // already part way would draw the row after it into the text line of
    // the row at the other end of the view.
    const int y = ListHandY(s);
    if (y <= kConvoyListTopEdgeY) {
      scroll = static_cast<int16_t>(scroll - s->scrollStep);
    } else if (y >= kConvoyListBottomEdgeY) {
      scroll = static_cast<int16_t>(scroll + s->scrollStep);
    }
    SetListScroll(s, 0);
    if (scroll % kConvoyRowHeight == 0) PlaceListHand(s);
    return;
  }
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  const uint16_t held = gKeyState->held;
  const int count = TabCount();
  if (s->helpState == kItemHelpOpen && (pressed & (kKeyB | kKeyR))) {
    CloseHelp(s);
    return;
  }
  if (s->helpState != kItemHelpOpen) {
    if (pressed & kKeyR) {
      if (count > 0) {
        OpenListHelp(s);
      } else {
        PlayInterfaceSound(kSoundRefused);
      }
      return;
    }
    if (pressed & kKeyA) {
      ConvoyTakeItem(proc, s);
      return;
    }
    if (pressed & kKeyB) {
      PlayInterfaceSound(kSoundCancel);
      s->helpState = kItemHelpClosed;
      ProcGotoLabel(proc, kConvoyLabelMenu);
      return;
    }
  }
  if (repeated & kKeyLeft) {
    StartSlide(proc, s, kConvoyLabelSlidePrev, 0);
    ConvoySlideToPrevTab(proc);
    return;
  }
  if (repeated & kKeyRight) {
    StartSlide(proc, s, kConvoyLabelSlideNext, 1);
    ConvoySlideToNextTab(proc);
    return;
  }
  s->scrollStep = (held & kKeyL) ? kConvoyStepFast : kConvoyStepSlow;
  const bool fast = (held & kKeyL) != 0;
  int16_t& cursor = s->tabCursors[s->tab];
  const int before = cursor;
  if (((repeated & kKeyUp) || (fast && (held & kKeyUp))) && cursor > 0) {
    --cursor;
  } else if (((repeated & kKeyDown) || (fast && (held & kKeyDown))) && cursor < count - 1) {
    ++cursor;
  }
  if (cursor == before) return;
  PlayInterfaceSound(kSoundCursor);
  const int y = kConvoyRowHeight * cursor - scroll;
  // The help box goes where the hand comes to rest: a row further down or
  // up than it stands while the list glides.
  int restY = y + kConvoyListTop;
  if (y <= 15 && cursor != 0) {
    ConvoyScrollList(s, -s->scrollStep);
    restY += kConvoyRowHeight;
  } else if (y >= 81 && cursor != count - 1) {
    ConvoyScrollList(s, s->scrollStep);
    restY -= kConvoyRowHeight;
  } else {
    PlaceListHand(s);
  }
  if (s->helpState == kItemHelpOpen) PopUpItemHelpBox(kConvoyListHandX, restY, CursorItem(s));
}

// --- Tab slide ----------------------------------------------------------------------

void StartSlide(Proc* proc, ConvoyProc* s, uint16_t label, int arrow) {
  NudgeScrollArrow(arrow);
  PlayInterfaceSound(kConvoySoundTabChange);
  ProcGotoLabel(proc, label);
  s->slideCounter = 0;
}

void ConvoyRedrawTab(ConvoyProc* s) {
  ResetIconSlots();
  BuildConvoyTab(s->tab);
  DrawTabList(s);
  DrawUnitItemIcons(PanelMap(), s->unit);
  RequestOneBgMapUpload(0);
  PlaceListHand(s);
  if (s->helpState == kItemHelpClosed) return;
  if (TabCount() > 0) {
    OpenListHelp(s);
  } else {
    DismissHelpBox();
    s->helpState = kItemHelpSuspended;
  }
}

void SlideStep(Proc* proc, bool toNextTab) {
  ConvoyProc* s = StateOf(proc);
  const int c = ++s->slideCounter;
  if (c == kItemTabSwitchFrame) {
    s->tab = static_cast<uint8_t>(NextItemTab(s->tab, toNextTab ? 1 : -1));
    ConvoyRedrawTab(s);
  }
  SetListScroll(s, ConvoySlideOffset(c, toNextTab));
  if (c >= kConvoySlideFrames) ProcGotoLabel(proc, kConvoyLabelTake);
}

void ConvoySlideToPrevTab(Proc* proc) { SlideStep(proc, false); }
void ConvoySlideToNextTab(Proc* proc) { SlideStep(proc, true); }

// --- Leaving ------------------------------------------------------------------------

void ConvoyScreenExit(Proc* proc) {
  ConvoyProc* s = StateOf(proc);
  WriteRememberedTab(s->mode, s->tab);
  EndChildProcs(proc);
  EndDefaultBackdrop();
  SetHBlankHookA(nullptr);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
}

}  // namespace

const ProcCommand kConvoyMapScript[] = {
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(LockMapAnimationsStep),
    ProcCmdLabel(kConvoyLabelSetup),
    ProcCmdCall(ConvoyPrepareMapUnit),
    ProcCmdCall(ConvoyScreenEnter),
    ProcCmdCall(ResetConvoyScreen),
    ProcCmdYield(),
    ProcCmdCall(ConvoyScreenInit),
    ProcCmdCall(FadeInStep),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdLabel(kConvoyLabelMenu),
    ProcCmdCall(ConvoyShowMenu),
    ProcCmdLabel(kConvoyLabelMenuInput),
    ProcCmdSetRoutine(ConvoyMenuInput),
    ProcCmdGoto(kConvoyLabelLeave),
    ProcCmdLabel(kConvoyLabelTake),
    ProcCmdCall(ConvoyEnterTakeList),
    ProcCmdSetRoutine(ConvoyTakeInput),
    ProcCmdGoto(kConvoyLabelLeave),
    ProcCmdLabel(kConvoyLabelSlidePrev),
    ProcCmdSetRoutine(ConvoySlideToPrevTab),
    ProcCmdGoto(kConvoyLabelTake),
    ProcCmdLabel(kConvoyLabelSlideNext),
    ProcCmdSetRoutine(ConvoySlideToNextTab),
    ProcCmdGoto(kConvoyLabelTake),
    ProcCmdLabel(kConvoyLabelGive),
    ProcCmdCall(ConvoyEnterGiveList),
    ProcCmdSetRoutine(ConvoyGiveInput),
    ProcCmdGoto(kConvoyLabelMenu),
    ProcCmdLabel(kConvoyLabelLeave),
    ProcCmdCall(FadeOutStep),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdLabel(kConvoyLabelExit),
    ProcCmdCall(ConvoyScreenExit),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdCall(ConvoyRestoreMapUnit),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdYield(),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

const ProcCommand kConvoyPrepScript[] = {
    ProcCmdYield(),
    ProcCmdLabel(kConvoyLabelSetup),
    ProcCmdCall(ConvoyScreenEnter),
    ProcCmdCall(ResetConvoyScreen),
    ProcCmdYield(),
    ProcCmdCall(ConvoyScreenInit),
    ProcCmdCall(FadeInStep),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdLabel(kConvoyLabelMenu),
    ProcCmdCall(ConvoyShowMenu),
    ProcCmdLabel(kConvoyLabelMenuInput),
    ProcCmdSetRoutine(ConvoyMenuInput),
    ProcCmdGoto(kConvoyLabelLeave),
    ProcCmdLabel(kConvoyLabelTake),
    ProcCmdCall(ConvoyEnterTakeList),
    ProcCmdSetRoutine(ConvoyTakeInput),
    ProcCmdGoto(kConvoyLabelLeave),
    ProcCmdLabel(kConvoyLabelSlidePrev),
    ProcCmdSetRoutine(ConvoySlideToPrevTab),
    ProcCmdGoto(kConvoyLabelTake),
    ProcCmdLabel(kConvoyLabelSlideNext),
    ProcCmdSetRoutine(ConvoySlideToNextTab),
    ProcCmdGoto(kConvoyLabelTake),
    ProcCmdLabel(kConvoyLabelGive),
    ProcCmdCall(ConvoyEnterGiveList),
    ProcCmdSetRoutine(ConvoyGiveInput),
    ProcCmdGoto(kConvoyLabelMenu),
    ProcCmdLabel(kConvoyLabelLeave),
    ProcCmdCall(FadeOutStep),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdLabel(kConvoyLabelExit),
    ProcCmdCall(ConvoyScreenExit),
    ProcCmdEnd(),
};

namespace {

Proc* StartConvoy(const ProcCommand* script, MapUnit* unit, uint8_t mode, Proc* parent) {
  Proc* proc = parent ? ProcSpawnBlocking(script, parent) : ProcSpawn(script, 3);
  if (proc == nullptr) return nullptr;
  ConvoyProc* s = StateOf(proc);
  s->unit = unit;
  s->mode = mode;
  return proc;
}

}  // namespace

Proc* StartConvoyFromPrep(MapUnit* unit, Proc* parent) {
  return StartConvoy(kConvoyPrepScript, unit, kConvoyModePrep, parent);
}

Proc* StartConvoyScreen(MapUnit* unit) {
  return StartConvoy(kConvoyMapScript, unit, kConvoyModeUnitMenu, nullptr);
}

Proc* StartConvoyOnMap(MapUnit* unit, uint8_t mode) {
  return StartConvoy(kConvoyMapScript, unit, mode, nullptr);
}

int ConvoySlideOffset(int frame, bool toNextTab) { return ItemTabSlideOffset(frame, toNextTab ? 1 : -1); }

void BuildConvoyLineHook(LineHookTable* table) {
  table->count = 2;
  table->registers[0] = kRegBlendControl;
  table->registers[1] = kRegBlendBrightness;
  for (int line = 0; line < kLineHookLines; ++line) {
    const bool dark = line >= kConvoyDarkenFirstLine && line <= kConvoyDarkenLastLine;
    table->values[0][line] = dark ? kConvoyDarkenBg3 : 0;
    table->values[1][line] = dark ? kConvoyDarkenLevel : 0;
  }
}

void ConvoyScanlineDarken() { RunLineHook(&gConvoyLineHook, Reg16(kRegLineCounter)); }

uint16_t* ConvoyBg0At(int row, int column) { return BgMapBuffer(0) + row * kConvoyMapStride + column; }

void DrawConvoyCountWindow() {
  // The image's tiles lie apart from the icon slots, so that a tab change,
  // which hands the slots to the new tab's items, leaves it whole.
  LoadFaceToBg(kConvoyCountImage, ConvoyBg0At(kConvoyCountImageRow, kConvoyCountImageColumn),
               kConvoyCountImageTileBase, kConvoyCountImagePalette, 0);
  TextLine* title = &sConvoyText.countTitle;
  ClearTextLine(title);
  DrawTextString(title, GetMessageText(kConvoyCountTitle));
  PutTextLineOnMap(title, ConvoyBg0At(kConvoyCountTitleRow, kConvoyCountTitleColumn));
  TextLine* caption = &sConvoyText.countCaption;
  ClearTextLine(caption);
  DrawTextString(caption, GetMessageText(kConvoyCountCaption));
  PutTextLineOnMap(caption, ConvoyBg0At(kConvoyCountCaptionRow, kConvoyCountCaptionColumn));
  const int count = CountConvoyItems();
  uint16_t* numbers = ConvoyBg0At(kConvoyCountDigitsRow, kConvoyCountDigitsColumn);
  // The count is right-aligned: a shorter one leaves no digit of the last.
  for (int row = 0; row < 2; ++row) FillU16(numbers + row * kConvoyMapStride, 3, 0);
  PrintNumber(numbers + 2, count >= kConvoySize ? 4 : 2, count);
  PutSpecialGlyph(numbers + 3, 2, kSlashGlyph);
  PrintNumber(numbers + 6, 2, kConvoySize);
  RequestOneBgMapUpload(0);
}
