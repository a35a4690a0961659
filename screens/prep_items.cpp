// The preparations Items screen.
#include "screens/prep_items.h"

#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/convoy.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/convoy.h"
#include "screens/kit/item_rows.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/notice_box.h"
#include "screens/party_item_list.h"
#include "screens/prep_item_use.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_trade.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "screens/preparations.h"
#include "screens/sell_screen.h"
#include "screens/shops.h"
#include "screens/status_screen.h"

namespace {

constexpr int kItemsStepSound = 101;
constexpr int kItemsGreyColor = 1;
constexpr int kItemsGreySpritePalette = 15;
constexpr int kItemsVisibleRows = 4;
constexpr int kItemsScrollSlow = 4;
constexpr int kItemsScrollFast = 8;
// A grid entry: the unit's map sprite at x = 64 x column + 24 with its name
// line of five tiles right after it, 8 pixels short of the next column's
// sprite. A hand beside a figure needs 20 pixels before it (its box from 14
// before its x, its wobble 4 past), which the 8 pixels between a name's
// line and the next figure cannot give: before the figure its box would lie
// over the end of the name beside it, and the name would lose letters
// whenever the hand came. The design chosen: a name owns its whole line
// whatever the hand does, and the hand stands over the left part of the
// figure it chooses, its box from a pixel after the name line before it
// ends, so that it stays clear of the line when its glide stops a pixel
// short (the chosen marker, reaching 12 before the same x, within it).
constexpr int kItemsGridX = 24;
constexpr int kItemsColumnWidth = 64;
constexpr int kItemsNameColumnAfterSprite = 2;  // tiles: the 16-pixel sprite
constexpr int kItemsNameTiles = 5;
constexpr int kItemsNameLineEnd = 8 * (kItemsNameColumnAfterSprite + kItemsNameTiles);
constexpr int kItemsHandGlideShort = 1;
constexpr int kItemsHandIntoSprite =
    kPointingHandReach - (kItemsColumnWidth - kItemsNameLineEnd) + kItemsHandGlideShort;
static_assert(kItemsHandIntoSprite - kPointingHandReach - kItemsHandGlideShort >=
                  kItemsNameLineEnd - kItemsColumnWidth,
              "the hand's box clear of the name line before its figure");
constexpr int kItemsGridTop = 4;
// The bottom of the grid's band: its four visible rows.
constexpr int kItemsBandBottom = kItemsGridTop + kPrepItemsRowHeight * kItemsVisibleRows;
constexpr int kItemsLeaveNotice = 2158;
constexpr uint32_t kItemsTakesPart = 0x8;  // state bit of a unit the link arena leaves out

// The commands stand in two columns and three rows. A word starts past its
// hand at every phase of the hand's wobble (kPointingHandClearance), and
// the right column's hand, resting a pixel short of its place when it
// glides in from the left, starts after the left column's room (four
// tiles): the left words from column 18, the right ones from column 25, the
// command box reaching to the screen's edge to hold them.
constexpr int kItemsCommandColumns[2] = {18, 25};
constexpr int kItemsCommandTiles = 4;
constexpr int kItemsCommandY = 84;
static_assert(8 * kItemsCommandColumns[1] - kPointingHandClearance - kPointingHandReach - 1 >=
                  8 * (kItemsCommandColumns[0] + kItemsCommandTiles),
              "the right column's hand clear of the left column's words");
constexpr int kItemsCommandNames[2][kPrepItemsCommandCount] = {
    {1398, 1399, 1400, 1404, 1402, 1403},  // preparations
    {1398, 1399, 1400, 1404, 1402, 1401},  // world map
};
constexpr int PrepItemsCommandHelp[2][kPrepItemsCommandCount] = {
    {1425, 1429, 1426, 1431, 1427, 1428},
    {1425, 1429, 1426, 1431, 1427, 1430},
};
constexpr int kItemsHeaderLines[] = {1381, 1382};
constexpr int kItemsWorldMapHeader = 1620;

constexpr int kItemsScrollBarX = 224;
constexpr int kItemsScrollBarY = 11;
constexpr int kItemsScrollBarGfxOffset = 512;
constexpr int kItemsScrollBarPalette = 2;
// The band under the command box (y 137-151, x 104-231, the panel's last
// column 28) holds, left to right, the help hint (40 pixels), the gold
// indicator (32), the gold (up to six digits: 999,999) and its icon, each
// clear of the next: hint x 104-143, indicator 144-175, digits 176-223,
// icon 224-231. The indicator stands a pixel below the command box's last
// row (y 136); the hint stays right of the fifth item row's uses (to x 103).
constexpr int kItemsGoldX = 144;
constexpr int kItemsGoldY = 137;
constexpr int kItemsGoldPalette = 11;
constexpr int kItemsGoldRow = 17;
constexpr int kItemsGoldColumn = 27;  // the last digit; the icon after it
constexpr int kItemsGoldIcon = 30;
// The gold's text line (six tiles) under the digits, right of the indicator.
constexpr int kItemsGoldLineColumn = kItemsGoldColumn - 5;
constexpr int kItemsHintX = 104;
constexpr int kItemsHintY = 140;
constexpr int kItemsHintPalette = 9;
constexpr int kItemsChosenMarker = 0;
constexpr int kItemsMarkerClipRight = 208;
constexpr int kItemsMarkerClipBottom = 60;
constexpr int kItemsMarkerPanelTop = 28;  // pixels below the top of the view
constexpr int kItemsFaceY = 76;
constexpr int kItemsFaceX[2] = {60, 180};
// The faces stand before the frame, grid and backdrop layers and behind the
// text layer only: each face's 64 x 80 box (x +-32, y 76-155) is the lower
// half of the screen, behind its unit's item panel, and the rows of the
// panel (from y 76, 16 pixels each) read over it.
constexpr uint32_t kItemsFaceBits[2] = {0x83, 0x82};

// The chosen unit's panel: its name centred in 40 pixels, then its level and
// experience, above its items.
// The name and the level stand above line 72, where the line scroll moves
// the panel's lower part (its items) 4 pixels: a row across it would be cut.
// Above that line the scroll shows background 0 8 pixels lower than its map,
// and the letters stand low in their 16-pixel line: a line on tile rows 4-5
// shows its letters at y 46-52, one on rows 6-7 down to y 68, across the grid
// frame's lower edge (the frame's inside ends where the grid's band does),
// and rows 3-4 would put them 4 pixels under the names of the grid's second
// row, which the panel leaves shown. The level and experience stand on the
// name's line, right of it: the name in the panel's columns 3-7, the level
// from column 9, the experience's last digit in column 15 (x 128-135), left
// of the grid's last column, whose figures stand in their cells from x 152,
// which the panel leaves shown.
// A decoration of the frame sprites stands over the panel's corner while
// the panel is shown, a 32 x 16 sprite at (0,31) drawn from the sheet's
// picture past the boxes' fourteen pieces (its tile 16, and 48 on the row
// below), in front of the layers. It covers the panel's first four columns
// of the name's rows, left of the name.
constexpr int kItemsPanelNameRow = 4;
constexpr int kItemsPanelNameColumn = 3;
constexpr int kItemsPanelLevelRow = kItemsPanelNameRow;
constexpr int kItemsPanelLevelColumn = kItemsPanelNameColumn + 6;
constexpr int kItemsPanelFigureTiles = 7;  // the level's and experience's
constexpr int kItemsPanelColumn = 1;
constexpr int kItemsPanelNameWidth = 40;
constexpr int kItemsPanelNameTiles = 5;
constexpr int kItemsPanelLevelGlyphs = 36;  // and 37
constexpr int kItemsPanelExpGlyph = 29;
// The frame sprites' two tile rows lie between the help box's graphics
// (0x3000-0x47FF) and the face slots' sheets (from 0x5000), which the
// partner choice fills while the boxes' pieces are kept.
constexpr int kItemsFrameSpriteObjOffset = 0x4800;
constexpr int kItemsFrameSpritePalette = 10;
constexpr int kItemsFrameSpriteTile = kItemsFrameSpriteObjOffset / 32;
constexpr int kItemsPanelDecorationX = 0;
constexpr int kItemsPanelDecorationY = 31;
constexpr int kItemsPanelDecorationSheetTile = 16;
constexpr int kItemsPanelDecorationLayer = 4;
// The boxes are drawn from the frame sprites where this screen loads them
// (sprite tile 0x240; tile 0x40 holds the map interface's pieces), in their
// palette, the header box at priority 1 and the command box at 2.
constexpr int kItemsHeaderBoxTiles = kItemsFrameSpritePalette << 12 | 1 << 10 | kItemsFrameSpriteTile;
constexpr int kItemsCommandBoxTiles = kItemsFrameSpritePalette << 12 | 2 << 10 | kItemsFrameSpriteTile;
// The window tiles where the convoy keeps them, in the bank the frames'
// entries name once their base is added; the two frames go onto background
// 1 from its top left, the second over the first, as the convoy places its
// own. Their place is this screen's choice.
constexpr int kItemsWindowTilesVram = 0x5000;
constexpr int kItemsWindowPalette = 5;
constexpr uint32_t kItemsGridFrameMap = 0x08AE4D0C;
constexpr uint32_t kItemsPanelFrameMap = 0x08AE4DE4;
constexpr int kItemsFrameMapBase = 0x1000;
constexpr size_t kItemsFrameMapCapacity = 0x800;
// Window colour 0's palette, kept in background palette 2 for the screens
// that draw in it.
constexpr int kItemsPlainWindowPalette = 2;

// Text lines and their places.
constexpr int kItemsNameLines = 15;  // five rows of three
constexpr int kItemsTileRingRows = 16;
constexpr int kItemsItemTiles = 7;

struct PrepItemsText {
  TextLine names[kItemsNameLines];
  TextLine items[2][kUnitItemSlots];
  TextLine commands[kPrepItemsCommandCount];
  TextLine header[3];
  TextLine gold;
  TextLine panelName;
};
EWRAM_DATA PrepItemsText sPrepItemsText;

PrepItemsProc* StateOf(Proc* proc) { return ProcUserArea<PrepItemsProc>(proc); }

bool OnWorldMap() { return (GetWorldMapState().flags & kWorldMapActive) != 0; }
int Count() { return CountPrepListUnits(); }
int LastRow() { return Count() > 0 ? (Count() - 1) / kPrepItemsColumns : 0; }
int RowOf(int index) { return index / kPrepItemsColumns; }
int ColumnOf(int index) { return index % kPrepItemsColumns; }
int UnitX(int index) { return kItemsColumnWidth * ColumnOf(index) + kItemsGridX; }
int HandX(int index) { return UnitX(index) + kItemsHandIntoSprite; }
int UnitY(const PrepItemsProc* s, int index) {
  return kPrepItemsRowHeight * RowOf(index) - s->scroll + kItemsGridTop;
}
MapUnit* UnitAt(int index) { return index >= 0 && index < Count() ? GetPrepListUnit(index) : nullptr; }
MapUnit* ChosenUnit(const PrepItemsProc* s) {
  return s->chosen == kPrepItemsNone ? nullptr : UnitAt(s->chosen);
}
int CommandX(int command) { return 8 * kItemsCommandColumns[command % 2] - kPointingHandClearance; }
int CommandY(int command) { return kItemsCommandY + 16 * (command / 2); }

void PlaySound(int id) { PlayInterfaceSound(id); }

// The secret shop's picker greys the units that could not enter it.
bool GreyedInPicker(const MapUnit* unit) {
  return OnWorldMap() && GetGmapBaseMenuChoice() == kGmapBaseSecretShop &&
         !UnitCarriesItem(unit, kPrepItemsSecretShopItem);
}

// --- Drawing ----------------------------------------------------------------------

uint16_t* GridMap(int row) { return BgMapBuffer(2) + 2 * (row % kItemsTileRingRows) * 32; }

// Whether a unit's map sprite is drawn: only while its row lies wholly in
// the grid's window (sprites are not cut by the windows: the frame above
// the window and the panel under it, which holds the first item row, would
// show a leaving row's figures), and not where the chosen unit's panel
// covers the grid's lower left.
bool FigureDrawn(const PrepItemsProc* s, int index) {
  if (index >= Count()) return false;
  const int y = UnitY(s, index);
  if (y < kItemsGridTop || y + kPrepItemsRowHeight > kItemsBandBottom) return false;
  return !(s->commandWindow && ColumnOf(index) < 2 && y - kItemsGridTop > 31);
}

int SlotOf(int index) { return (RowOf(index) % 5) * kPrepItemsColumns + ColumnOf(index); }

// A name has its whole line of five tiles, which ends a gap before the next
// column's figure, whatever the hand does and whichever figures stand
// beside it: every figure keeps to its 16 x 16 cell, a larger one drawn
// whole at half its size there, since at its own size a 32 x 32 figure
// would stand over the end of the name before it and a taller one over the
// row above.
void DrawNameRow(int row) {
  if (row < 0 || row > LastRow()) return;
  for (int column = 0; column < kPrepItemsColumns; ++column) {
    const int index = row * kPrepItemsColumns + column;
    if (index >= Count()) break;
    const MapUnit* unit = GetPrepListUnit(index);
    const int slot = SlotOf(index);
    TextLine* line = &sPrepItemsText.names[slot];
    ClearTextLine(line);
    SetTextColor(line, GreyedInPicker(unit) ? kItemsGreyColor : 0);
    const char* name = GetMessageText(unit->character ? unit->character->nameTextId : 0);
    DrawTextWithin(line, name, 8 * kItemsNameTiles);
    PutTextLineOnMap(line, GridMap(row) + kItemsGridX / 8 + 8 * column + kItemsNameColumnAfterSprite);
  }
  RequestBgMapUpload(1 << 2);
}

void DrawVisibleNameRows(const PrepItemsProc* s) {
  const int top = s->scroll / kPrepItemsRowHeight;
  for (int row = top; row < top + kItemsVisibleRows + 1; ++row) DrawNameRow(row);
}

uint16_t* ItemPanelMap(int side) { return BgMapBuffer(0) + 9 * 32 + (side ? 16 : 1); }

// The unit's items: icon, name and uses; names grey where the unit may not
// use the item.
void DrawUnitItemPanel(int side, const MapUnit* unit) {
  uint16_t* map = ItemPanelMap(side);
  for (int row = 0; row < 2 * kUnitItemSlots; ++row)
    for (int x = 0; x < 14; ++x) map[row * 32 + x] = 0;
  if (unit) DrawUnitItemRows(map, sPrepItemsText.items[side], unit, false);
  RequestOneBgMapUpload(0);
}

// The panels as they now stand: the left one for `left` and, where the
// partner choice shows two, the right one for `right`. Every cursor move
// draws a panel, and the icon slots were never given back: after some
// thirty distinct icons the panels showed blank ones, and the last slots'
// tiles lie where the frames' window tiles are loaded. The slots are given
// back first and the icons of every panel shown drawn again; a panel's
// names stay where only the other changed.
void ShowItemPanels(const MapUnit* left, bool leftChanged, const MapUnit* right, bool twoPanels) {
  ResetIconSlots();
  if (leftChanged)
    DrawUnitItemPanel(0, left);
  else
    DrawUnitItemIcons(ItemPanelMap(0), left);
  if (twoPanels) DrawUnitItemPanel(1, right);
  RequestOneBgMapUpload(0);
}

// The header's lines and the command names take turns in one place of
// background 0: columns 18 to 28, tile rows 10 to 16. Each clears the whole
// place before drawing, so nothing of the other shows through.
constexpr int kItemsWindowColumn = 18;
constexpr int kItemsWindowColumns = 11;
static_assert(kItemsCommandColumns[1] + kItemsCommandTiles <= kItemsWindowColumn + kItemsWindowColumns);
// The command box's frame, from x 136, closes after the right column's words.
constexpr int kItemsCommandBoxWidth = kItemsCommandColumns[1] + kItemsCommandTiles - 17;
constexpr int kItemsWindowFirstRow = 10;
constexpr int kItemsWindowLastRow = 16;
// The header's box and lines, in preparations and on the world map. The
// line scroll shows these rows 4 lines below their map places, and a line's
// letters stand from its sixth row to its last: two lines (three on the
// world map) need one tile row more inside the box than the box of five
// tile rows at (136, 89) (seven at (136, 81)) holds, and the last line's
// letters stood on the box's bottom row. The boxes keep their top left and
// grow by a row downwards, into the band the gold and the help hint take
// only while the commands show; the lines start on rows 11 (y 92) and 10
// (y 84), their letters inside the frame.
constexpr int kItemsHeaderBoxRows[2] = {5, 7};
constexpr int kItemsHeaderFirstRow[2] = {11, 10};
static_assert(kItemsHeaderFirstRow[1] + 2 * 3 - 1 <= kItemsWindowLastRow,
              "the world map's lines in the place");

void ClearItemsWindowText() {
  for (int row = kItemsWindowFirstRow; row <= kItemsWindowLastRow; ++row)
    for (int x = 0; x < kItemsWindowColumns; ++x) BgMapBuffer(0)[row * 32 + kItemsWindowColumn + x] = 0;
}

void DrawCommands(Proc* screen) {
  const int table = OnWorldMap() ? 1 : 0;
  ClearItemsWindowText();
  uint16_t* map = BgMapBuffer(0) + kItemsWindowFirstRow * 32;
  for (int i = 0; i < kPrepItemsCommandCount; ++i) {
    TextLine* line = &sPrepItemsText.commands[i];
    ClearTextLine(line);
    SetTextColor(line, IsPrepItemsCommandGreyed(screen, i) ? kItemsGreyColor : 0);
    DrawTextString(line, GetMessageText(kItemsCommandNames[table][i]));
    PutTextLineOnMap(line, map + (i / 2) * 64 + kItemsCommandColumns[i % 2]);
  }
  RequestOneBgMapUpload(0);
}

void DrawHeader() {
  const bool worldMap = OnWorldMap();
  const int firstRow = kItemsHeaderFirstRow[worldMap ? 1 : 0];
  int lines = 0;
  ClearItemsWindowText();
  if (worldMap) {
    const int choice = GetGmapBaseMenuChoice();
    TextLine* line = &sPrepItemsText.header[lines++];
    ClearTextLine(line);
    DrawTextString(line, GetMessageText(kItemsWorldMapHeader + (choice >= 1 && choice <= 3 ? choice : 0)));
    PutTextLineOnMap(line, BgMapBuffer(0) + firstRow * 32 + kItemsWindowColumn);
  }
  for (int id : kItemsHeaderLines) {
    TextLine* line = &sPrepItemsText.header[lines];
    ClearTextLine(line);
    DrawTextString(line, GetMessageText(id));
    PutTextLineOnMap(line, BgMapBuffer(0) + (firstRow + 2 * lines) * 32 + kItemsWindowColumn);
    ++lines;
  }
  RequestOneBgMapUpload(0);
}

void ShowPrepItemsGold(Proc* screen) {
  TextLine* line = &sPrepItemsText.gold;
  ClearTextLine(line);
  PutTextLineOnMap(line, BgMapBuffer(0) + kItemsGoldRow * 32 + kItemsGoldLineColumn);
  PrintNumber(BgMapBuffer(0) + kItemsGoldRow * 32 + kItemsGoldColumn, kTextColorValue, GetPartyGold());
  PutIcon(BgMapBuffer(0) + kItemsGoldRow * 32 + kItemsGoldColumn + 1, kTextColorLabel, kItemsGoldIcon);
  RequestOneBgMapUpload(0);
  StartPrepGoldIndicator(screen, kItemsGoldX, kItemsGoldY, kItemsGoldPalette);
}

void HidePrepItemsGold() {
  ClearTextLineFromMap(&sPrepItemsText.gold, BgMapBuffer(0) + kItemsGoldRow * 32 + kItemsGoldLineColumn);
  // The digits and the icon stand two tile rows tall.
  for (int row = kItemsGoldRow; row <= kItemsGoldRow + 1; ++row)
    for (int x = 21; x < 30; ++x) BgMapBuffer(0)[row * 32 + x] = 0;
  RequestOneBgMapUpload(0);
  EndPrepGoldIndicator();
}

uint16_t* PanelAt(int row, int column) { return BgMapBuffer(0) + row * 32 + kItemsPanelColumn + column; }

void ClearChosenPanel() {
  ClearTextLineFromMap(&sPrepItemsText.panelName, PanelAt(kItemsPanelNameRow, kItemsPanelNameColumn));
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < kItemsPanelFigureTiles; ++x)
      PanelAt(kItemsPanelLevelRow + row, kItemsPanelLevelColumn + x)[0] = 0;
  RequestOneBgMapUpload(0);
}

void DrawChosenPanel(const MapUnit* unit) {
  ClearChosenPanel();
  TextLine* line = &sPrepItemsText.panelName;
  ClearTextLine(line);
  const char* name = GetMessageText(unit->character ? unit->character->nameTextId : 0);
  DrawTextInRoom(line, 0, kItemsPanelNameWidth, 0, name);
  PutTextLineOnMap(line, PanelAt(kItemsPanelNameRow, kItemsPanelNameColumn));
  uint16_t* level = PanelAt(kItemsPanelLevelRow, kItemsPanelLevelColumn);
  PrintSpecialGlyphPair(level, kTextColorLabel, kItemsPanelLevelGlyphs, kItemsPanelLevelGlyphs + 1);
  PrintNumber(level + 3, kTextColorValue, unit->level);
  // The experience's mark right after the level's digits, its last digit
  // well left of the grid's last column. The mark's colour parts the two
  // figures.
  PutIcon(level + 4, kTextColorLabel, kItemsPanelExpGlyph);
  PrintNumberOrDashes(level + 6, kTextColorValue, unit->exp);
  RequestOneBgMapUpload(0);
}

void ShowFace(PrepItemsProc* s, int slot, const MapUnit* unit) {
  s->faces[slot] = {unit, static_cast<int16_t>(kItemsFaceX[slot]), kItemsFaceY, kItemsFaceBits[slot]};
  EndFaceSlot(slot);
  if (unit) StartFaceNoAnim(slot, UnitPortraitId(unit), kItemsFaceX[slot], kItemsFaceY, kItemsFaceBits[slot]);
}

void ClearFace(PrepItemsProc* s, int slot) {
  s->faces[slot] = {};
  EndFaceSlot(slot);
}

void PlacePointerOnUnit(const PrepItemsProc* s) {
  PlaceMenuPointer(HandX(s->cursor), UnitY(s, s->cursor), 0, 0);
}

// While the command window is open the chosen unit's panel covers the
// grid's lower left; the marker shows only where the panel leaves it seen.
bool ChosenMarkerClearOfPanel(const PrepItemsProc* s) {
  return !s->commandWindow || ColumnOf(s->chosen) == kPrepItemsColumns - 1 ||
         kPrepItemsRowHeight * RowOf(s->chosen) - s->scroll < kItemsMarkerPanelTop;
}

void PlaceChosenMarker(const PrepItemsProc* s) {
  if (s->chosen == kPrepItemsNone || !ChosenMarkerClearOfPanel(s)) {
    MenuCursorSpritesDisable(kItemsChosenMarker);
    return;
  }
  MenuCursorSpritesSetPosition(kItemsChosenMarker, HandX(s->chosen), UnitY(s, s->chosen), 2);
}

// The grid's window: its four visible rows (y 4-67). The grid draws a row
// more below them for the scroll (and the ring holds rows of a longer list
// there), which would stand over the unit panel's first item row; the
// frames on background 1 need not hide what lies behind them, so windows
// keep the grid's names inside their band: window 1 is the band, where every layer
// shows, and outside it every layer but the grid's. While the chosen unit's
// panel covers the grid's lower left (columns 0 and 1 from the view's third
// row, where the panel's name and level stand), window 0 keeps the names
// out of it as well, as the map sprites there are left undrawn.
constexpr int kItemsPanelCoverRight = kItemsGridX + 2 * kItemsColumnWidth;  // column 2's sprite
constexpr int kItemsPanelCoverTop = kItemsGridTop + 32;
constexpr uint16_t kItemsAllLayers = 0x3F;
constexpr uint16_t kItemsAllButGrid = 0x3B;

void KeepGridInItsWindow(const PrepItemsProc* s) {
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = 0 << 8 | kItemsPanelCoverRight;
  d.windowV[0] = static_cast<uint16_t>(kItemsPanelCoverTop << 8 | kItemsBandBottom);
  d.windowH[1] = 0 << 8 | 240;
  d.windowV[1] = static_cast<uint16_t>(kItemsGridTop << 8 | kItemsBandBottom);
  d.windowIn = static_cast<uint16_t>(kItemsAllButGrid | kItemsAllLayers << 8);
  d.windowOut = kItemsAllButGrid;
  d.displayControl |= kDisplayWindow1;
  if (s->commandWindow)
    d.displayControl |= kDisplayWindow0;
  else
    d.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
}

void UpdateScrollBar(const PrepItemsProc* s) {
  SetBgScroll(2, 0, s->scroll - kItemsGridTop);
  MenuScrollBarSetRange(kItemsVisibleRows * 2, s->scroll, LastRow() + 1, kItemsVisibleRows);
}

// Every frame: the map sprites of the visible units and the boxes. A frame
// callback hands its routine the proc that started it: the Items screen.
// The grid's figures go behind the hand (layer 2) and the pinned hand
// (layer 3): the hand stands over the left part of the figure it chooses,
// and a figure in front would hide its tip.
constexpr int kItemsFigureLayer = 4;

void PrepItemsSprites(Proc* screen) {
  const PrepItemsProc* s = StateOf(screen);
  for (int i = 0; i < Count(); ++i) {
    if (!FigureDrawn(s, i)) continue;
    const int y = UnitY(s, i);
    const MapUnit* unit = GetPrepListUnit(i);
    if (GreyedInPicker(unit)) {
      // The grey sprite palette in place of the army's.
      PutUnitCellFigureGrey(kItemsFigureLayer, UnitX(i), y,
                            0x800 + ((kItemsGreySpritePalette - FactionMapPaletteIndex(unit)) << 12), unit);
    } else {
      PutUnitCellFigure(kItemsFigureLayer, UnitX(i), y, unit);
    }
  }
  // The partner choice draws neither box: the partner's items lie there.
  if (s->chosen == kPrepItemsNone) {
    if (OnWorldMap())
      DrawSpriteWindowBox(136, 81, 9, kItemsHeaderBoxRows[1], kItemsHeaderBoxTiles);
    else
      DrawSpriteWindowBox(136, 89, 9, kItemsHeaderBoxRows[0], kItemsHeaderBoxTiles);
  } else if (s->commandWindow) {
    DrawSpriteWindowBox(136, 81, kItemsCommandBoxWidth, 6, kItemsCommandBoxTiles);
  }
  if (s->commandWindow) {
    QueueSprite(kItemsPanelDecorationLayer, kItemsPanelDecorationX, kItemsPanelDecorationY,
                SpritePieceList(kPiece32x16, kFlipNone),
                kItemsFrameSpritePalette << 12 | (kItemsFrameSpriteTile + kItemsPanelDecorationSheetTile));
  }
  KeepGridInItsWindow(s);
  UpdateMapSpriteAnimFrame();
}

// --- Set-up and tear-down -----------------------------------------------------------

void PrepItemsInit(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  BuildPrepUnitList();
  s->cursor = static_cast<uint8_t>(FindPrepListIndexOfRemembered());
  if (s->cursor >= Count()) s->cursor = 0;
  s->scroll = static_cast<int16_t>(ScrollPrepItemsToCursor(s->cursor, s->scroll, Count()));
  ConfigureBackgrounds(nullptr);
  // Text before the panel frames, the frames before the grid, the backdrop
  // behind all; the sprites go between them.
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, bg);
  // The screen fades by its palettes: a child that left the picture darkened
  // to black (the armory does) must not keep it dark.
  SetBlendEffect(kBlendNone, 0, 0, 0);
  for (int bg = 0; bg <= 2; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  SetHBlankHookA(PrepItemsHBlankScroll);
  // The faces at their default places, clear of the hand, the hint and the
  // frame sprites: a child screen (a promotion's level-up box) may have
  // moved face slot 0 onto the first sprite tiles.
  SetFaceSlotLayout(nullptr);
  ResetIconSlots();
  LoadIconPalettes(4);
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  ApplyMapSpritePalettes();
  LoadPrepWindowGraphics(kItemsWindowTilesVram, kItemsWindowPalette);
  LoadPrepFrameSprites(kItemsFrameSpriteObjOffset, kItemsFrameSpritePalette);
  // The starter faded the picture out through its palettes: the help box
  // the commands open needs its colours again.
  LoadHelpBoxGfx(nullptr, -1);
  if (const void* colors = RomData(kWindowColorPalettes[0], kPaletteBytes))
    LoadPaletteData(colors, kItemsPlainWindowPalette * kPaletteBytes, kPaletteBytes);
  uint8_t scratch[kItemsFrameMapCapacity];
  for (const uint32_t map : {kItemsGridFrameMap, kItemsPanelFrameMap})
    CopyRomTileBlock(map, BgMapBuffer(1), kItemsFrameMapBase, scratch, sizeof scratch);
  InitDefaultFont();
  for (TextLine& line : sPrepItemsText.names) InitTextLine(&line, kItemsNameTiles);
  for (auto& side : sPrepItemsText.items)
    for (TextLine& line : side) InitTextLine(&line, kItemsItemTiles);
  for (TextLine& line : sPrepItemsText.commands) InitTextLine(&line, kItemsCommandTiles);
  for (TextLine& line : sPrepItemsText.header) InitTextLine(&line, 10);
  InitTextLine(&sPrepItemsText.gold, 6);
  InitTextLine(&sPrepItemsText.panelName, kItemsPanelNameTiles);
  RefreshPrepListSprites();
  StartFrameCallback(PrepItemsSprites, screen);
  StartMenuPointer(screen);
  MenuCursorSpritesStart(screen);
  SetMenuCursorSpriteClip(kItemsChosenMarker, 0, 0, kItemsMarkerClipRight, kItemsMarkerClipBottom);
  StartDefaultBackdrop();
  StartMenuScrollBarAt(screen, kItemsScrollBarX, kItemsScrollBarY, kItemsScrollBarGfxOffset,
                       kItemsScrollBarPalette);
  UpdateScrollBar(s);
  PlaceChosenMarker(s);
  if (MapUnit* chosen = ChosenUnit(s)) ShowFace(s, 0, chosen);
  RequestBgMapUpload(0x7);
}

// The grid as it stands: names, pointer, the highlighted unit's face and items.
void RedrawPrepItems(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  DrawVisibleNameRows(s);
  DrawHeader();
  PlacePointerOnUnit(s);
  s->commandWindow = 0;
  ClearChosenPanel();
  if (MapUnit* unit = UnitAt(s->cursor)) {
    ShowFace(s, 0, unit);
    ShowItemPanels(unit, true, nullptr, false);
  }
}

void TearDownPrepItems(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  const MapUnit* unit = UnitAt(s->cursor);
  SetRememberedPrepCharacter(unit ? UnitCharacterNumber(unit) : 0);
  EndMenuScrollBar();
  EndPrepGoldIndicator();
  EndChildProcs(screen);
  EndMenuPointer();
  EndMenuCursorSprites();
  EndFaceSlot(0);
  EndFaceSlot(1);
  EndDefaultBackdrop();
  HideHelpHintIcon();
  SetHBlankHookA(nullptr);
  // The child screens lay out their own windows, or none.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~(kDisplayWindow0 | kDisplayWindow1));
}

void LeavePrepItems(Proc* screen) {
  if (OnWorldMap() && (StateOf(screen)->exitFlags & kPrepItemsLeftWithB)) SetGmapBaseMenuCharacter(0);
}

void ResetPrepItemsState(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  *s = {};
  s->chosen = kPrepItemsNone;
  s->help = kPrepItemsNone;
  s->scrollStep = kItemsScrollSlow;
  s->convoyReachable = CanAccessConvoy() ? 1 : 0;
}

void PrepItemsBegin(Proc* screen) {
  ResetPrepItemsState(screen);
  PrepItemsInit(screen);
  RedrawPrepItems(screen);
}

// --- Grid --------------------------------------------------------------------------

// Moves the cursor, scrolling the view when it reaches its edges.
bool MoveGridCursor(Proc* screen, bool partner) {
  PrepItemsProc* s = StateOf(screen);
  const bool fast = (gKeyState->held & kKeyL) != 0;
  const uint16_t keys = fast ? gKeyState->held : gKeyState->repeated;
  s->scrollStep = static_cast<uint8_t>(fast ? kItemsScrollFast : kItemsScrollSlow);
  const int cursor = partner ? MovePrepItemsPartnerIndex(s->cursor, s->chosen, Count(), keys)
                             : MovePrepItemsCursorIndex(s->cursor, Count(), keys);
  if (cursor == s->cursor) return false;
  s->cursor = static_cast<uint8_t>(cursor);
  const int d = kPrepItemsRowHeight * RowOf(cursor) - s->scroll;
  if (d > 32 && s->scroll + 48 < kPrepItemsRowHeight * LastRow()) {
    DrawNameRow(s->scroll / kPrepItemsRowHeight + kItemsVisibleRows);
    SetMenuPointerX(HandX(cursor));
  } else if (d <= 15 && s->scroll != 0) {
    DrawNameRow(s->scroll / kPrepItemsRowHeight - 1);
    SetMenuPointerX(HandX(cursor));
  } else {
    PlacePointerOnUnit(s);
  }
  PlaySound(kItemsStepSound);
  MapUnit* unit = UnitAt(cursor);
  ShowFace(s, partner ? 1 : 0, unit);
  if (partner)
    ShowItemPanels(ChosenUnit(s), false, unit, true);
  else
    ShowItemPanels(unit, true, nullptr, false);
  return true;
}

// The view follows the cursor; answers whether the view is at rest.
bool PrepItemsScrollStep(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  const int d = kPrepItemsRowHeight * RowOf(s->cursor) - s->scroll;
  if (d > 32 && s->scroll + 48 < kPrepItemsRowHeight * LastRow()) {
    s->scroll = static_cast<int16_t>(s->scroll + s->scrollStep);
  } else if (d <= 15 && s->scroll != 0) {
    s->scroll = static_cast<int16_t>(s->scroll - s->scrollStep);
  }
  UpdateScrollBar(s);
  PlaceChosenMarker(s);
  if (s->scroll % kPrepItemsRowHeight != 0) return false;
  PlacePointerOnUnit(s);
  return true;
}

void PrepItemsUnitListInput(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  if (!PrepItemsScrollStep(screen)) return;
  const uint16_t keys = gKeyState->newPresses;
  if (keys & kKeyA) {
    MapUnit* unit = UnitAt(s->cursor);
    if (!unit) return;
    if (OnWorldMap()) {
      const int choice = GetGmapBaseMenuChoice();
      if (choice == kGmapBaseSecretShop) {
        if (UnitCarriesItem(unit, kPrepItemsSecretShopItem)) {
          PlaySound(kSoundConfirm);
          ProcGotoLabel(screen, kPrepItemsLabelLeave);
        } else {
          PlaySound(kSoundRefused);
        }
        return;
      }
      if (choice == kGmapBaseArmory || choice == kGmapBaseVendor) {
        ProcGotoLabel(screen, kPrepItemsLabelLeave);
        PlaySound(kSoundConfirm);
        return;
      }
    }
    s->chosen = s->cursor;
    s->cursor = static_cast<uint8_t>(PrepItemsPartnerCandidate(s->cursor, Count()));
    PlaceChosenMarker(s);
    ProcGotoLabel(screen, kPrepItemsLabelCommandPanel);
    PlaySound(kSoundConfirm);
    return;
  }
  if (keys & kKeyB) {
    if (OnWorldMap()) s->exitFlags |= kPrepItemsLeftWithB;
    ProcGotoLabel(screen, kPrepItemsLabelLeave);
    PlaySound(kSoundCancel);
    return;
  }
  if (keys & kKeyR) {
    ProcGotoLabel(screen, kPrepItemsLabelGridStatus);
    return;
  }
  MoveGridCursor(screen, false);
}

// --- Command menu ------------------------------------------------------------------

void ShowCommandPanel(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  MapUnit* chosen = ChosenUnit(s);
  s->commandWindow = 1;
  PlaceChosenMarker(s);
  if (chosen) {
    ShowFace(s, 0, chosen);
    DrawChosenPanel(chosen);
    ShowItemPanels(chosen, true, nullptr, false);
  }
  ShowPrepItemsGold(screen);
}

void ShowCommandWindow(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  DrawCommands(screen);
  PlaceMenuPointer(CommandX(s->command), CommandY(s->command), 0, 0);
  ShowHelpHintIcon(kItemsHintX, kItemsHintY, kItemsHintPalette, screen);
}

int HelpOf(int command) { return PrepItemsCommandHelp[OnWorldMap() ? 1 : 0][command]; }

int StepCommand(int command, uint16_t repeated, uint16_t pressed) {
  const int column = command % 2;
  const int row = command / 2;
  if (repeated & kKeyLeft) {
    if (column == 1) return command - 1;
    if (pressed & kKeyLeft) return command + 1;
  }
  if (repeated & kKeyRight) {
    if (column == 0) return command + 1;
    if (pressed & kKeyRight) return command - 1;
  }
  if (repeated & kKeyUp) {
    if (row > 0) return command - 2;
    if (pressed & kKeyUp) return command + 4;
  }
  if (repeated & kKeyDown) {
    if (row < 2) return command + 2;
    if (pressed & kKeyDown) return command - 4;
  }
  return command;
}

void PrepItemsCommandInput(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  const uint16_t keys = gKeyState->newPresses;
  if (s->help == kPrepItemsNone) {
    if (keys & kKeyR) {
      s->help = s->command;
      PopUpHelpBox(CommandX(s->command), CommandY(s->command), HelpOf(s->command));
      return;
    }
    if (keys & kKeyA) {
      RunPrepItemsCommand(screen, s->command);
      return;
    }
    if (keys & kKeyB) {
      s->cursor = s->chosen;
      s->chosen = kPrepItemsNone;
      MenuCursorSpritesDisable(kItemsChosenMarker);
      HidePrepItemsGold();
      HideHelpHintIcon();
      ProcGotoLabel(screen, kPrepItemsLabelRedraw);
      PlaySound(kSoundCancel);
      return;
    }
  } else if (keys & (kKeyB | kKeyR)) {
    s->help = kPrepItemsNone;
    DismissHelpBox();
    return;
  }
  const int command = StepCommand(s->command, gKeyState->repeated, keys);
  if (command == s->command) return;
  s->command = static_cast<uint8_t>(command);
  PlaySound(kItemsStepSound);
  PlaceMenuPointer(CommandX(command), CommandY(command), 0, 0);
  if (s->help != kPrepItemsNone) {
    s->help = s->command;
    PopUpHelpBox(CommandX(command), CommandY(command), HelpOf(command));
  }
}

// --- Partner choice ----------------------------------------------------------------

void EnterPartnerChoice(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  HidePrepItemsGold();
  HideHelpHintIcon();
  ShowFace(s, 0, ChosenUnit(s));
  ShowFace(s, 1, UnitAt(s->cursor));
  PlacePointerOnUnit(s);
  s->commandWindow = 0;
  PlaceChosenMarker(s);
  ClearChosenPanel();
  // The command box is no longer drawn from this frame on: its words go
  // with it, not a frame later under the partner's items.
  ClearItemsWindowText();
  RequestOneBgMapUpload(0);
}

void DrawPartnerPanels(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  ShowItemPanels(ChosenUnit(s), true, UnitAt(s->cursor), true);
}

// Back from a screen that hid the picture: the choice and its panels at once.
void ShowPartnerChoice(Proc* screen) {
  EnterPartnerChoice(screen);
  DrawPartnerPanels(screen);
}

void PrepItemsPartnerInput(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  if (!PrepItemsScrollStep(screen)) return;
  const uint16_t keys = gKeyState->newPresses;
  if (keys & kKeyA) {
    const MapUnit* chosen = ChosenUnit(s);
    const MapUnit* partner = UnitAt(s->cursor);
    if (s->cursor == s->chosen || !chosen || !partner ||
        (UnitItemCount(chosen) == 0 && UnitItemCount(partner) == 0)) {
      PlaySound(kSoundRefused);
      return;
    }
    ProcGotoLabel(screen, kPrepItemsLabelTrade);
    PlaySound(kSoundConfirm);
    return;
  }
  if (keys & kKeyB) {
    ClearFace(s, 1);
    DrawUnitItemPanel(1, nullptr);
    ProcGotoLabel(screen, kPrepItemsLabelCommandPanel);
    PlaySound(kSoundCancel);
    return;
  }
  if (keys & kKeyR) {
    ProcGotoLabel(screen, kPrepItemsLabelPartnerStatus);
    return;
  }
  MoveGridCursor(screen, true);
}

// --- Children ------------------------------------------------------------------------

void FadeIn16(Proc*) { StartBrightnessFadeIn(16); }
void FadeOut16(Proc*) { StartBrightnessFadeOut(16); }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
void HideLayers(Proc*) { HideAllLayers(); }
void ShowLayers(Proc*) { ShowAllLayers(); }

void ToStatus(Proc* screen) {
  TearDownPrepItems(screen);
  SetStatusScreenUnitFilter(kStatusFilterPrepItems);
  if (MapUnit* unit = UnitAt(StateOf(screen)->cursor)) OpenUnitStatusScreen(unit, screen);
}

void BackFromStatus(Proc* screen) {
  PrepItemsInit(screen);
  PrepItemsProc* s = StateOf(screen);
  BuildPrepUnitList();
  s->cursor = static_cast<uint8_t>(FindPrepListIndexOfStatusUnit());
  s->scroll = static_cast<int16_t>(ScrollPrepItemsToCursor(s->cursor, s->scroll, Count()));
  UpdateScrollBar(s);
  RedrawPrepItems(screen);
}

// The status screen may have been left on the chosen unit, which is no
// partner: the hand goes to the first candidate beside it.
void BackFromPartnerStatus(Proc* screen) {
  BackFromStatus(screen);
  PrepItemsProc* s = StateOf(screen);
  if (s->cursor == s->chosen) {
    s->cursor = static_cast<uint8_t>(PrepItemsPartnerCandidate(s->chosen, Count()));
    s->scroll = static_cast<int16_t>(ScrollPrepItemsToCursor(s->cursor, s->scroll, Count()));
    UpdateScrollBar(s);
    DrawVisibleNameRows(s);
    PlacePointerOnUnit(s);
  }
  ShowPartnerChoice(screen);
}

void StartTradeChild(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  MapUnit* chosen = ChosenUnit(s);
  MapUnit* partner = UnitAt(s->cursor);
  TearDownPrepItems(screen);
  if (chosen && partner) StartPrepTrade(chosen, partner, screen);
}

void BackFromTrade(Proc* screen) {
  PrepItemsInit(screen);
  DrawVisibleNameRows(StateOf(screen));
  ShowPartnerChoice(screen);
}

void StartChildScreen(Proc* screen) {
  PrepItemsProc* s = StateOf(screen);
  MapUnit* chosen = ChosenUnit(s);
  TearDownPrepItems(screen);
  if (!chosen) return;
  switch (s->child) {
    case kPrepItemsLabelList: StartPartyItemList(chosen, screen); break;
    case kPrepItemsLabelUse: StartPrepItemUse(chosen, screen); break;
    case kPrepItemsLabelSupply: StartConvoyFromPrep(chosen, screen); break;
    case kPrepItemsLabelSell: StartSellScreen(chosen, screen); break;
    case kPrepItemsLabelArmory: OpenArmoryShopBlocking(chosen, PrepItemsArmoryList, screen); break;
    default: break;
  }
}

void BackFromChild(Proc* screen) {
  PrepItemsInit(screen);
  PlayPrepMusic();
  DrawVisibleNameRows(StateOf(screen));
  PlacePointerOnUnit(StateOf(screen));
  ShowCommandPanel(screen);
  ShowCommandWindow(screen);
}

template <uint8_t kChild>
void OpenChild(Proc* screen) {
  StateOf(screen)->child = kChild;
  ProcGotoLabel(screen, kPrepItemsLabelChild);
}

void LeaveStep(Proc* screen) {
  TearDownPrepItems(screen);
  LeavePrepItems(screen);
}

}  // namespace

const ProcCommand kPrepItemsScript[] = {
    ProcCmdName("Prep Items"),
    ProcCmdYield(),
    ProcCmdCall(PrepItemsBegin),
    ProcCmdCall(FadeIn16),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdYield(),
    ProcCmdGoto(kPrepItemsLabelGrid),

    ProcCmdLabel(kPrepItemsLabelRedraw),
    ProcCmdCall(RedrawPrepItems),

    ProcCmdLabel(kPrepItemsLabelGrid),
    ProcCmdSetRoutine(PrepItemsUnitListInput),

    ProcCmdLabel(kPrepItemsLabelGridStatus),
    ProcCmdCall(HideLayers),
    ProcCmdYield(),
    ProcCmdCall(ToStatus),
    ProcCmdYield(),
    ProcCmdCall(BackFromStatus),
    ProcCmdCall(ShowLayers),
    ProcCmdGoto(kPrepItemsLabelGrid),

    ProcCmdLabel(kPrepItemsLabelCommandPanel),
    ProcCmdCall(ShowCommandPanel),
    ProcCmdYield(),
    ProcCmdCall(ShowCommandWindow),

    ProcCmdLabel(kPrepItemsLabelCommands),
    ProcCmdSetRoutine(PrepItemsCommandInput),

    ProcCmdLabel(kPrepItemsLabelPartnerSetUp),
    ProcCmdCall(EnterPartnerChoice),
    ProcCmdYield(),
    ProcCmdCall(DrawPartnerPanels),

    ProcCmdLabel(kPrepItemsLabelPartner),
    ProcCmdSetRoutine(PrepItemsPartnerInput),

    ProcCmdLabel(kPrepItemsLabelPartnerStatus),
    ProcCmdCall(HideLayers),
    ProcCmdYield(),
    ProcCmdCall(ToStatus),
    ProcCmdYield(),
    ProcCmdCall(BackFromPartnerStatus),
    ProcCmdCall(ShowLayers),
    ProcCmdGoto(kPrepItemsLabelPartner),

    ProcCmdLabel(kPrepItemsLabelTrade),
    ProcCmdCall(FadeOut16),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(StartTradeChild),
    ProcCmdYield(),
    ProcCmdCall(BackFromTrade),
    ProcCmdCall(FadeIn16),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdGoto(kPrepItemsLabelPartner),

    ProcCmdLabel(kPrepItemsLabelList),
    ProcCmdCall(OpenChild<kPrepItemsLabelList>),
    ProcCmdLabel(kPrepItemsLabelUse),
    ProcCmdCall(OpenChild<kPrepItemsLabelUse>),
    ProcCmdLabel(kPrepItemsLabelSupply),
    ProcCmdCall(OpenChild<kPrepItemsLabelSupply>),
    ProcCmdLabel(kPrepItemsLabelSell),
    ProcCmdCall(OpenChild<kPrepItemsLabelSell>),
    ProcCmdLabel(kPrepItemsLabelArmory),
    ProcCmdCall(OpenChild<kPrepItemsLabelArmory>),

    ProcCmdLabel(kPrepItemsLabelChild),
    ProcCmdCall(FadeOut16),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(StartChildScreen),
    ProcCmdYield(),
    ProcCmdCall(BackFromChild),
    ProcCmdCall(FadeIn16),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdGoto(kPrepItemsLabelCommands),

    ProcCmdLabel(kPrepItemsLabelLeave),
    ProcCmdCall(FadeOut16),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(LeaveStep),
    ProcCmdEnd(),
};

Proc* StartPrepItems(Proc* parent) { return ProcSpawnBlockingOrTree3(kPrepItemsScript, parent); }

bool GiveAllItemsToConvoy(MapUnit* unit) {
  const int count = UnitItemCount(unit);
  if (count == 0 || CountConvoyItems() >= kConvoySize) return false;
  for (int moved = 0; moved < count && CountConvoyItems() < kConvoySize; ++moved) {
    AddToConvoy(unit->items[0]);
    TakeItemFromSlot(unit, 0);
  }
  return true;
}

int MovePrepItemsCursorIndex(int cursor, int count, uint16_t keys) {
  if ((keys & kKeyUp) && cursor >= kPrepItemsColumns) cursor -= kPrepItemsColumns;
  if ((keys & kKeyDown) && cursor + kPrepItemsColumns < count) cursor += kPrepItemsColumns;
  if ((keys & kKeyLeft) && cursor % kPrepItemsColumns != 0) cursor -= 1;
  if ((keys & kKeyRight) && cursor % kPrepItemsColumns != 2 && cursor + 1 < count) cursor += 1;
  return cursor;
}

// A step onto the chosen unit goes on to the unit beyond it in its row, or,
// where the row ends there, to one beside it across the move (below or
// above it for Left and Right, after or before it in its row for Up and
// Down), so that no unit is cut off behind it; where there is none the hand
// stays. Every step changes the row by one at most: the grid draws the one
// name row that scrolls in.
int MovePrepItemsPartnerIndex(int cursor, int chosen, int count, uint16_t keys) {
  for (const uint16_t key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) {
    if (!(keys & key)) continue;
    const int next = MovePrepItemsCursorIndex(cursor, count, key);
    if (next != chosen) {
      cursor = next;
      continue;
    }
    const bool vertical = key == kKeyUp || key == kKeyDown;
    const uint16_t ways[3] = {vertical ? uint16_t{0} : key, vertical ? kKeyRight : kKeyDown,
                              vertical ? kKeyLeft : kKeyUp};
    for (const uint16_t way : ways) {
      const int beside = way ? MovePrepItemsCursorIndex(chosen, count, way) : chosen;
      if (beside != chosen) {
        cursor = beside;
        break;
      }
    }
  }
  return cursor;
}

int PrepItemsPartnerCandidate(int index, int count) {
  if (index % kPrepItemsColumns == 2) return index - 1;
  if (index + 1 < count) return index + 1;
  if (index - 1 >= 0) return index - 1;
  return index;
}

int ScrollPrepItemsToCursor(int cursor, int scroll, int count) {
  const int d = kPrepItemsRowHeight * (cursor / kPrepItemsColumns);
  const int lastRow = count > 0 ? (count - 1) / kPrepItemsColumns : 0;
  if (d - scroll > 32) return cursor / kPrepItemsColumns == lastRow ? d - 48 : d - 32;
  if (d - scroll <= 15) return cursor >= kPrepItemsColumns ? d - 16 : 0;
  return scroll;
}

bool IsPrepItemsCommandGreyed(Proc* screen, int command) {
  const PrepItemsProc* s = StateOf(screen);
  const MapUnit* chosen = ChosenUnit(s);
  switch (command) {
    case kPrepItemsTrade:
    case kPrepItemsList: return Count() < 2;
    case kPrepItemsUse: return !chosen || !UnitHasPrepUsableItem(chosen);
    case kPrepItemsGiveAll:
    case kPrepItemsSupply: return !s->convoyReachable;
    case kPrepItemsShop:
      if (!OnWorldMap()) return IsLinkArenaMode();
      return !s->convoyReachable || !chosen || UnitItemCount(chosen) == 0 || IsLinkArenaMode();
    default: return true;
  }
}

void RunPrepItemsCommand(Proc* screen, int command) {
  PrepItemsProc* s = StateOf(screen);
  MapUnit* chosen = ChosenUnit(s);
  if (command == kPrepItemsGiveAll) {
    if (IsLinkArenaMode() && chosen && !(chosen->state & kItemsTakesPart)) {
      StartPrepNotice(-1, -1, kItemsLeaveNotice, screen);
      return;
    }
    if (!s->convoyReachable || !chosen || !GiveAllItemsToConvoy(chosen)) {
      PlaySound(kSoundRefused);
      return;
    }
    DrawCommands(screen);
    ShowItemPanels(chosen, true, nullptr, false);
    PlaySound(kSoundConfirm);
    return;
  }
  static constexpr uint16_t kLabels[kPrepItemsCommandCount] = {
      kPrepItemsLabelPartnerSetUp, kPrepItemsLabelList,   kPrepItemsLabelUse, 0,
      kPrepItemsLabelSupply,       kPrepItemsLabelArmory,
  };
  if (command < 0 || command >= kPrepItemsCommandCount || IsPrepItemsCommandGreyed(screen, command)) {
    PlaySound(kSoundRefused);
    return;
  }
  const uint16_t label =
      command == kPrepItemsShop && OnWorldMap() ? uint16_t{kPrepItemsLabelSell} : kLabels[command];
  ProcGotoLabel(screen, static_cast<int16_t>(label));
  PlaySound(kSoundConfirm);
}
