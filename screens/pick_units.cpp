#include "screens/pick_units.h"

#include <algorithm>
#include <array>

#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/deployment.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "screens/kit/item_rows.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/notice_box.h"
#include "screens/party_item_list.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "screens/status_screen.h"
#include "screens/unit_list.h"

namespace {

constexpr int kPickUnitsStepSound = 101;

constexpr int kPickUnitsLastRowOffset = kPickUnitsVisibleRows - 1;  // rows below the top one
constexpr int kPickUnitsScrollSlow = 4;
constexpr int kPickUnitsScrollFast = 8;
constexpr int kPickUnitsListTop = 24;  // screen y of the list's first row
constexpr int kPickUnitsLeftX = 112;   // even indexes
constexpr int kPickUnitsRightX = 168;  // odd indexes
constexpr int kPickUnitsSpriteTopY = -15;
constexpr int kPickUnitsSpriteBottomY = 80;

// Text lines.
constexpr int kPickUnitsNameLines = 14;  // seven rows of two
constexpr int kPickUnitsNameLineTiles = 5;
constexpr int kPickUnitsItemLines = 6;
constexpr int kPickUnitsItemLineTiles = 7;
constexpr int kPickUnitsCountLineTiles = 12;
constexpr int kPickUnitsCountFirstTiles = 9;
constexpr int kPickUnitsCountSecondTiles = 8;

// The list's tile places on background 2.
constexpr int kPickUnitsLeftColumn = 16;
constexpr int kPickUnitsRightColumn = 23;
constexpr int kPickUnitsTileRingRows = 16;

// The unit panel on the left, on background 0. Its layout is ours: the key
// legends take the picture from line 129 down, so the count, the name, the
// level and five items (a 16-pixel row each) must end above them. The count
// line comes first; the name and the level stand beside the portrait's
// window below it; then the items. The deployed count and the cap end the
// count's row at the screen's right, above the list.
//
// The count's row lies where the figures of a row that scrolls in or out
// pass (each in its cell). Its words keep to the places no figure reaches:
// left of the left column's figures (from x 112) and right of the right
// column's (to x 183). The count's line
// therefore starts at the panel's left edge, so that its twelve tiles end
// in the panel's last column.
constexpr int kPickUnitsCountRow = 0;
constexpr int kPickUnitsCountColumn = 0;
constexpr int kPickUnitsNumbersColumn = 23;  // the cap ends at column 28, clear of the right column's figures
// In text languages 1-3 the remaining number stands between two messages,
// the line after it placed by the language at column 16, 17 or 18 of one
// row: wherever that row lies, its words meet the right column's figures
// (over the list) or the list key and the Start legend (at the foot, in
// columns 16-19). The sentence takes two rows of its own at the picture's
// foot right of the legends instead, its words before the number on the
// first and the number leading the words after it on the second; the
// deployed count and the cap stay at the count row's end, where every
// language shows them.
constexpr int kPickUnitsSplitColumn = 21;
constexpr int kPickUnitsSplitFirstRow = 16;
constexpr int kPickUnitsSplitSecondRow = 18;
constexpr int kPickUnitsNameRow = 2;
constexpr int kPickUnitsNameColumn = 5;
constexpr int kPickUnitsLevelRow = 4;
constexpr int kPickUnitsLevelColumn = 5;
constexpr int kPickUnitsItemsRow = 6;
constexpr int kPickUnitsItemsColumn = 1;
// The panel's frame (the ROM's map) ends in a border at column 12, where
// the list's panel begins: every figure ends by column 11.
constexpr int kPickUnitsPanelLastColumn = 11;
static_assert(kPickUnitsLevelColumn + 6 <= kPickUnitsPanelLastColumn, "the experience ends inside the panel");
// The highlighted unit's name has the row up to the panel's border, and its
// line no more: a longer name ends on a whole letter inside the panel, and
// no cell of its line lies over the border.
constexpr int kPickUnitsUnitNameTiles = kPickUnitsPanelLastColumn + 1 - kPickUnitsNameColumn;
constexpr int kPickUnitsPanelNameWidth = 8 * kPickUnitsUnitNameTiles;
static_assert(8 * (kPickUnitsItemsRow + 2 * kUnitItemSlots) <= 129, "the items end above the key legends");
static_assert(kPickUnitsCountColumn + kPickUnitsCountLineTiles <= kPickUnitsPanelLastColumn + 1,
              "the count's line ends inside the panel");
static_assert(kPickUnitsSplitColumn + kPickUnitsCountFirstTiles <= 30 &&
                  kPickUnitsSplitColumn + kPickUnitsCountSecondTiles <= 30,
              "the split count's lines end on the picture");

// Colours of the list's names.
constexpr int kPickUnitsColorDeployed = 0;
constexpr int kPickUnitsColorUndeployed = 1;
constexpr int kPickUnitsColorFixed = 4;
constexpr int kPickUnitsColorNumber = 2;
constexpr int kPickUnitsColorLabel = 3;
constexpr int kPickUnitsLevelGlyphs = 36;  // and 37
constexpr int kPickUnitsExpGlyph = 29;
constexpr int kPickUnitsSeparatorGlyph = 22;  // between the deployed count and the cap

// A chosen layout: the highlighted unit's portrait shows through a window
// cut into the panel's frame left of the name and the level (tiles 1-4,
// rows 2-5), drawn behind the frame so that the panel hides the rest of it
// and no word lies over it; the face's eyes and mouth fall in the window.
constexpr int kPickUnitsFaceSlot = 0;
constexpr int kPickUnitsFaceX = 24;
constexpr int kPickUnitsFaceY = -6;
constexpr uint32_t kPickUnitsFaceBits = 3 | 0x200;  // behind the frame: priority 3
constexpr int kPickUnitsFaceWindowColumn = 1;
constexpr int kPickUnitsFaceWindowRow = 2;
constexpr int kPickUnitsFaceWindowTiles = 4;

// Messages around the remaining count.
constexpr int kPickUnitsCountBefore = 1411;
constexpr int kPickUnitsCountAfter = 1412;
constexpr int kPickUnitsCountBeforeSplit = 1441;
constexpr int kPickUnitsCountAfterSplit = 1442;
constexpr int kPickUnitsCountNumberColumn = 4;  // a one-digit remaining number's, in the count's line
constexpr int kPickUnitsCountSpace = 4;         // pixels between the number's column and its word

// Graphics.
constexpr uint32_t kPickUnitsFrameTiles = 0x08AE4B84;  // compressed
constexpr uint32_t kPickUnitsFrameMap = 0x08AE4C1C;    // compressed tile block
constexpr uint32_t kPickUnitsFrameTilesOffset = 0x440;
constexpr int kPickUnitsTitleObjOffset = 0x6000;
constexpr int kPickUnitsTitlePalette = 8;
constexpr int kPickUnitsWindowVramOffset = 0x6000;
// The window-coloured tiles lie where the default layout keeps the first two
// maps: those maps go above the backdrop's tiles (640 tiles from 0x8000)
// instead, so that no map upload lands on the tiles. The list and the
// backdrop keep their usual maps.
constexpr BgLayoutEntry kPickUnitsBgLayout[] = {
    {0x0000, 0xE000, 0},
    {0x0000, 0xE800, 0},
    {0x0000, 0x7000, 0},
    {0x8000, 0x7800, 0},
};
constexpr int kPickUnitsWindowPalette = 15;
constexpr int kPickUnitsLanguageObjOffset = 0x800;
constexpr int kPickUnitsLanguagePalette = 9;
constexpr size_t kPickUnitsLanguageGfxCapacity = 0x1800;
constexpr int kPickUnitsIconPalette = 4;
constexpr int kPickUnitsBlackSpritePalette = 11;
constexpr int kPickUnitsPointerGfxOffset = 1536;
constexpr int kPickUnitsPointerPalette = 1;
// A design choice: the highlight bar is shorter than the preparations'
// menus' (7 pieces after the first), so that it ends with the unit's cell,
// where the next figure or the scroll bar begins, instead of under the
// lower half of the next unit's figure. It starts at the hand's place.
constexpr int kPickUnitsPointerBar = 6;
// A design choice: the hand pointing at a right-column unit stands 10
// pixels right of the list's place for it (168), over the left part of
// the unit's own figure. A row holds the left name's line (to x 168), the
// hand (its box 14 pixels before its place, and 5 past it as it wobbles)
// and the right figure (from 168) in 56 pixels: at 168 the hand stood over
// the last letter of a left name that fills its line. From 178 its box
// reaches 4 pixels into the end of that line, where a last letter's ink
// rarely lies, and ends as it wobbles where the right name begins; the
// left name keeps its whole line wherever the hand is.
constexpr int kPickUnitsRightHandX = kPickUnitsRightX + 10;
constexpr int kPickUnitsRightPointerBar = 4;
constexpr int kPickUnitsPointerBarTile = 2048;
constexpr int kPickUnitsScrollBarX = 224;
constexpr int kPickUnitsScrollBarY = 32;
constexpr int kPickUnitsScrollBarGfxOffset = 512;
constexpr int kPickUnitsScrollBarPalette = 2;
constexpr int kPickUnitsScrollBarHeight = 10;
constexpr int kPickUnitsHintX = 32;
constexpr int kPickUnitsHintY = 143;
constexpr int kPickUnitsHintPalette = 9;
// The key legends from the shared legend sheet, in its palette: the key
// row's three pictures side by side, the list key, and the Start legend,
// shown while someone is deployed and blinking once Start is accepted.
constexpr int kPickUnitsLegendLayer = 4;
// The list's figures go behind the hand (layer 2): the hand pointing at the
// right column stands over the left part of the figure it chooses, and a
// figure in front would hide the hand's tip. They stand in front of the
// highlight bar (layer 4), which runs under the unit's figure and name.
constexpr int kPickUnitsFigureLayer = 3;
constexpr int kPickUnitsLegendTiles =
    kPickUnitsLanguagePalette << 12 | (kPickUnitsLanguageObjOffset / static_cast<int>(kObjTileBytes));
constexpr int16_t kPickUnitsKeyRowX[] = {4, 36, 68};
constexpr int16_t kPickUnitsKeyRowY = 129;
constexpr int kPickUnitsKeyRowPieceTiles = 4;
constexpr int16_t kPickUnitsListKeyX = 128;
constexpr int16_t kPickUnitsListKeyY = 143;
constexpr int16_t kPickUnitsStartLegendX = 128;
constexpr int16_t kPickUnitsStartLegendY = 130;
static_assert(8 * (kPickUnitsLeftColumn + kPickUnitsNameLineTiles) == kPickUnitsRightX &&
                  8 * (kPickUnitsRightColumn + kPickUnitsNameLineTiles) == kPickUnitsScrollBarX,
              "a name's line ends where the next figure or the scroll bar begins");
static_assert(kPickUnitsLeftX + 8 * (kPickUnitsPointerBar + 1) == kPickUnitsRightX &&
                  kPickUnitsRightHandX + 8 * (kPickUnitsRightPointerBar + 1) <= kPickUnitsScrollBarX,
              "the highlight bar ends with its cell");
static_assert(8 * kPickUnitsSplitColumn > kPickUnitsStartLegendX + 32,
              "the split count stands clear of the Start legend");
constexpr int kPickUnitsStartBlinkBit = 4;  // bit 2 of the blink counter
constexpr int kPickUnitsHelpBoxObjOffset = 0x4800;
constexpr int kPickUnitsHelpBoxPalette = 5;

// Windows 0 and 1 keep the list out of the top and bottom bands while it
// scrolls between rows.
constexpr uint16_t kPickUnitsTopBand = (0 << 8) | 25;
constexpr uint16_t kPickUnitsBottomBand = (120 << 8) | 159;
constexpr uint16_t kPickUnitsWindowsOn = 0x6000;
constexpr uint16_t kPickUnitsAllButBg2 = 0x3B;

struct PickUnitsText {
  TextLine names[kPickUnitsNameLines];
  TextLine items[kPickUnitsItemLines];
  TextLine unitName;
  TextLine count;
  TextLine countSplit[2];
};

void PlaySound(int id) {
  if (!SoundEffectsOff()) StartSong(id);
}

}  // namespace

EWRAM_DATA static PickUnitsText sPickUnitsText;

namespace {

PickUnitsState* StateOf(Proc* proc) { return ProcUserArea<PickUnitsState>(proc); }

int Count() { return CountPrepListUnits(); }
int LastRow() { return (Count() - 1) / 2; }
int PointerX(int cursor) { return (cursor & 1) ? kPickUnitsRightX : kPickUnitsLeftX; }
int HandX(int cursor) { return (cursor & 1) ? kPickUnitsRightHandX : kPickUnitsLeftX; }
static_assert(kPickUnitsRightHandX + kPointingHandTip < 8 * kPickUnitsRightColumn,
              "the wobbling hand ends before the right name");
int PointerY(const PickUnitsState* s) {
  return s->cursor / 2 * kPickUnitsRowHeight - s->scroll + kPickUnitsListTop;
}

MapUnit* HighlightedUnit(const PickUnitsState* s) {
  return s->cursor < Count() ? GetPrepListUnit(s->cursor) : nullptr;
}

bool IsDeployed(const MapUnit* unit) { return !(unit->state & kUnitUndeployed); }

// --- Drawing ------------------------------------------------------------------------

int NameColor(const MapUnit* unit) {
  if (!IsLinkArenaMode() && IsCharacterFixedInPrep(UnitCharacterNumber(unit))) return kPickUnitsColorFixed;
  return IsDeployed(unit) ? kPickUnitsColorDeployed : kPickUnitsColorUndeployed;
}

// A unit's map sprite is drawn while its row lies in the list's band.
bool FigureDrawn(const PickUnitsState* s, int index) {
  if (index >= Count()) return false;
  const int y = index / 2 * kPickUnitsRowHeight - s->scroll;
  return y >= kPickUnitsSpriteTopY && y <= kPickUnitsSpriteBottomY;
}

// A name has its whole line, which ends where the next figure or the scroll
// bar begins, whatever the hand does: every figure stands inside its cell.
void DrawRow(int row) {
  if (row < 0) return;
  uint16_t* map = BgMapBuffer(2) + 2 * (row % kPickUnitsTileRingRows) * 32;
  for (int side = 0; side < 2; ++side) {
    const int index = 2 * row + side;
    if (index >= Count()) break;
    const MapUnit* unit = GetPrepListUnit(index);
    const int slot = (row % 7) * 2 + side;
    TextLine* line = &sPickUnitsText.names[slot];
    ClearTextLine(line);
    SetTextColor(line, NameColor(unit));
    DrawTextWithin(line, GetMessageText(unit->character->nameTextId), 8 * kPickUnitsNameLineTiles);
    PutTextLineOnMap(line, map + (side ? kPickUnitsRightColumn : kPickUnitsLeftColumn));
  }
  RequestBgMapUpload(1 << 2);
}

void ClearRow(int row) {
  if (row < 0) return;
  uint16_t* map = BgMapBuffer(2) + 2 * (row % kPickUnitsTileRingRows) * 32;
  for (int y = 0; y < 2; ++y)
    for (int x = kPickUnitsLeftColumn; x < kPickUnitsRightColumn + kPickUnitsNameLineTiles; ++x)
      map[y * 32 + x] = 0;
  RequestBgMapUpload(1 << 2);
}

void DrawItemsPanel(const PickUnitsState* s) {
  ResetIconSlots();
  const MapUnit* unit = HighlightedUnit(s);
  if (!unit) return;
  // The standard item rows with the uses a column short, so that they end
  // in the panel's last column.
  ItemRowsDesc rows = kUnitItemRowsDesc;
  rows.usesColumn = static_cast<int8_t>(kPickUnitsPanelLastColumn - kPickUnitsItemsColumn - rows.nameColumn);
  uint16_t* map = BgMapBuffer(0) + kPickUnitsItemsRow * 32 + kPickUnitsItemsColumn;
  FillTileBlock(map, kPickUnitsPanelLastColumn - kPickUnitsItemsColumn, 2 * kUnitItemSlots - 1, 0);
  DrawUnitItemRowsWith(&rows, sPickUnitsText.items, map, unit);
  RequestBgMapUpload(1 << 0);
}

void DrawPortraitPanel(Proc* screen) {
  const MapUnit* unit = HighlightedUnit(StateOf(screen));
  EndFaceSlot(kPickUnitsFaceSlot);
  if (!unit) return;
  StartFaceNoAnim(kPickUnitsFaceSlot, UnitPortraitId(unit), kPickUnitsFaceX, kPickUnitsFaceY,
                  kPickUnitsFaceBits);
  TextLine* line = &sPickUnitsText.unitName;
  ClearTextLine(line);
  const char* name = GetMessageText(unit->character->nameTextId);
  DrawTextInRoom(line, 0, kPickUnitsPanelNameWidth, 0, name);
  PutTextLineOnMap(line, BgMapBuffer(0) + kPickUnitsNameRow * 32 + kPickUnitsNameColumn);
  // The level's two digits, the experience icon and its two digits fill
  // the row to the panel's last column.
  uint16_t* level = BgMapBuffer(0) + kPickUnitsLevelRow * 32 + kPickUnitsLevelColumn;
  PrintSpecialGlyphPair(level, kPickUnitsColorLabel, kPickUnitsLevelGlyphs, kPickUnitsLevelGlyphs + 1);
  for (int place = 2; place <= 6; ++place)
    PutSpecialGlyph(level + place, 0, kNoSpecialGlyph);  // the last unit's
  PrintNumberOrDashes(level + 3, kPickUnitsColorNumber, unit->level);
  PutSpecialGlyph(level + 4, kPickUnitsColorLabel, kPickUnitsExpGlyph);
  PrintNumberOrDashes(level + 6, kPickUnitsColorNumber, unit->exp);
  RequestBgMapUpload(1 << 0);
}

void DrawCountPanel(PickUnitsState* s) {
  const int remaining = s->cap - s->deployedCount;
  const bool full = s->deployedCount == s->cap;
  const int language = TextLanguage();
  const bool twoDigits = remaining >= 10;
  uint16_t* map = BgMapBuffer(0) + kPickUnitsCountRow * 32 + kPickUnitsCountColumn;
  uint16_t* number;  // where the remaining number's last digit goes
  const bool widthChanged = s->lastRemaining == 255 || (s->lastRemaining >= 10) != twoDigits;
  if (language >= 1 && language <= 3) {
    // The number stands right before message 1442, which its line starts
    // 11 pixels in for one digit and 19 for two: the digits take the
    // line's first column or two.
    uint16_t* first = BgMapBuffer(0) + kPickUnitsSplitFirstRow * 32 + kPickUnitsSplitColumn;
    uint16_t* second = BgMapBuffer(0) + kPickUnitsSplitSecondRow * 32 + kPickUnitsSplitColumn;
    if (widthChanged) {
      TextLine* before = &sPickUnitsText.countSplit[0];
      TextLine* after = &sPickUnitsText.countSplit[1];
      ClearTextLine(before);
      DrawTextString(before, GetMessageText(kPickUnitsCountBeforeSplit));
      PutTextLineOnMap(before, first);
      ClearTextLine(after);
      SetTextCursorX(after, twoDigits ? 19 : 11);
      DrawTextString(after, GetMessageText(kPickUnitsCountAfterSplit));
      PutTextLineOnMap(after, second);
    }
    number = second + (twoDigits ? 1 : 0);
  } else {
    // Between message 1411 (6 pixels in) and 1412. A design choice: one
    // digit ends in the line's fifth column and two in its sixth, and 1412
    // starts a space after the number's last column, rather than 41 pixels
    // in, one pixel past a one-digit number and on a two-digit one: the
    // number and its words read apart. The line is drawn again when the
    // number gains or loses a digit.
    TextLine* line = &sPickUnitsText.count;
    const int numberColumn = kPickUnitsCountNumberColumn + (twoDigits ? 1 : 0);
    if (widthChanged) {
      ClearTextLine(line);
      DrawTextAt(line, 6, 0, GetMessageText(kPickUnitsCountBefore));
      DrawTextAt(line, 8 * (numberColumn + 1) + kPickUnitsCountSpace, 0,
                 GetMessageText(kPickUnitsCountAfter));
    }
    // The line's own tiles back under the number, so that a digit lost
    // (10 to 9) does not stay.
    PutTextLineOnMap(line, map);
    number = map + numberColumn;
  }
  PrintNumberOrDashes(number, full ? 1 : kPickUnitsColorNumber, remaining);
  uint16_t* numbers = BgMapBuffer(0) + kPickUnitsCountRow * 32 + kPickUnitsNumbersColumn;
  const int color = full ? 4 : kPickUnitsColorNumber;
  // The last count's digits go first: a count that loses one leaves none.
  for (int place = 1; place <= 5; ++place) PutSpecialGlyph(numbers + place, 0, kNoSpecialGlyph);
  PrintNumberOrDashes(numbers + 2, color, s->deployedCount);
  PutSpecialGlyph(numbers + 3, color, kPickUnitsSeparatorGlyph);
  PrintNumberOrDashes(numbers + 5, color, s->cap);
  s->lastRemaining = static_cast<uint8_t>(remaining);
  RequestBgMapUpload(1 << 0);
}

void PlacePointer(const PickUnitsState* s) {
  PlaceMenuPointer(HandX(s->cursor), PointerY(s),
                   (s->cursor & 1) ? kPickUnitsRightPointerBar : kPickUnitsPointerBar,
                   kPickUnitsPointerBarTile);
}

void UpdateScrollBar(const PickUnitsState* s) {
  SetBgScroll(2, 0, s->scroll - kPickUnitsListTop);
  MenuScrollBarSetRange(kPickUnitsScrollBarHeight, s->scroll, LastRow() + 1, kPickUnitsVisibleRows);
}

void ShowScrollArrows(const PickUnitsState* s) {
  const int top = s->scroll / kPickUnitsRowHeight;
  int bits = s->scroll > 15 ? 1 : 0;
  if (top + kPickUnitsLastRowOffset < LastRow()) bits |= 2;
  SetScrollArrowsShown(bits);
}

void QueueLegends(const PickUnitsState* s) {
  const uint16_t* piece = SpritePieceList(kPiece32x16, kFlipNone);
  for (int i = 0; i < static_cast<int>(std::size(kPickUnitsKeyRowX)); ++i) {
    QueueSprite(kPickUnitsLegendLayer, kPickUnitsKeyRowX[i], kPickUnitsKeyRowY, piece,
                kPickUnitsLegendTiles + kPrepLegendKeyRow + kPickUnitsKeyRowPieceTiles * i);
  }
  QueueSprite(kPickUnitsLegendLayer, kPickUnitsListKeyX, kPickUnitsListKeyY, piece,
              kPickUnitsLegendTiles + kPrepLegendListKey);
  if (s->deployedCount != 0 && !(s->blink & kPickUnitsStartBlinkBit)) {
    const int start = IsLinkArenaMode() ? kPrepLegendStartLinkArena : kPrepLegendStart;
    QueueSprite(kPickUnitsLegendLayer, kPickUnitsStartLegendX, kPickUnitsStartLegendY, piece,
                kPickUnitsLegendTiles + start);
  }
}

// Every frame: the map sprites of the rows on screen, the bands while the
// list is between rows, the blink after Start.
// A frame callback hands its routine the proc that started it: the screen.
void PickUnitsSprites(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  for (int i = 0; i < Count(); ++i) {
    if (!FigureDrawn(s, i)) continue;
    const int y = i / 2 * kPickUnitsRowHeight - s->scroll + kPickUnitsListTop;
    PutUnitCellFigure(kPickUnitsFigureLayer, PointerX(i), y, GetPrepListUnit(i));
  }
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  // The bands hide the list's layer outside the list from the frame the
  // row that scrolls in is drawn, which is the frame before the scroll
  // moves: the row would show above or below the frame for that frame.
  if (s->scroll % kPickUnitsRowHeight != 0 || s->previousCursor != s->cursor) {
    d.windowV[0] = kPickUnitsTopBand;
    d.windowV[1] = kPickUnitsBottomBand;
    d.windowH[0] = d.windowH[1] = 240;
    d.windowIn = kPickUnitsAllButBg2 | (kPickUnitsAllButBg2 << 8);
    d.windowOut = 0x3F;
    d.displayControl |= kPickUnitsWindowsOn;
  } else {
    d.displayControl &= static_cast<uint16_t>(~kPickUnitsWindowsOn);
  }
  if (s->blink) ++s->blink;
  QueueLegends(s);
  UpdateMapSpriteAnimFrame();
}

// --- Screen set-up ---------------------------------------------------------------------

void LoadPickUnitsGraphics() {
  ResetIconSlots();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  LoadIconPalettes(kPickUnitsIconPalette);
  DrawPrepChapterTitle(kPickUnitsTitleObjOffset, kPickUnitsTitlePalette);
  LoadPrepWindowGraphics(kPickUnitsWindowVramOffset, kPickUnitsWindowPalette);
  if (const void* tiles = RomData(kPickUnitsFrameTiles, 4))
    DecompressBounded(tiles, ConsoleAddress<uint8_t>(kVramBase + kPickUnitsFrameTilesOffset), 0x2000);
  CopyRomTileBlock(kPickUnitsFrameMap, BgMapBuffer(1), 0, SharedWorkBuffer(), kSharedWorkBufferSize);
  for (int row = 0; row < kPickUnitsFaceWindowTiles; ++row)
    for (int column = 0; column < kPickUnitsFaceWindowTiles; ++column)
      BgMapBuffer(1)[(kPickUnitsFaceWindowRow + row) * 32 + kPickUnitsFaceWindowColumn + column] = 0;
  if (const void* data = RomAddressTableData(kPrepLanguageGfxTable, TextLanguage(), 4, "Pick Units graphics"))
    DecompressBounded(data, ConsoleAddress<uint8_t>(kObjVramBase + kPickUnitsLanguageObjOffset),
                      kPickUnitsLanguageGfxCapacity);
  if (const void* palette = RomData(kInterfaceSpritePalette, kPaletteBytes))
    LoadPaletteData(palette, (kFirstSpritePalette + kPickUnitsLanguagePalette) * kPaletteBytes,
                    kPaletteBytes);
  RequestBgMapUpload(0x7);
  ClearBlendEffect();
  ApplyMapSpritePalettes();
  SetPaletteBlack(kFirstSpritePalette + kPickUnitsBlackSpritePalette);
}

void InitPickUnitsScreen(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  ConfigureBackgrounds(kPickUnitsBgLayout);
  HideAllLayers();
  s->scroll = static_cast<uint16_t>(PickUnitsAdjustScroll(s->cursor, s->scroll, Count()));
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  SetBgPriority(0, 0);
  SetBgPriority(1, 2);
  SetBgPriority(2, 1);
  SetBgPriority(3, 3);
  SetBgScroll(2, 0, s->scroll - kPickUnitsListTop);

  // The font's palette too: the fade that brought the screen in keeps only
  // the colours loaded before it, and the menu's fade-out left this one black.
  InitDefaultFont();
  for (TextLine& line : sPickUnitsText.names) InitTextLine(&line, kPickUnitsNameLineTiles);
  for (TextLine& line : sPickUnitsText.items) InitTextLine(&line, kPickUnitsItemLineTiles);
  InitTextLine(&sPickUnitsText.unitName, kPickUnitsUnitNameTiles);
  const int language = TextLanguage();
  if (language >= 1 && language <= 3) {
    InitTextLine(&sPickUnitsText.countSplit[0], kPickUnitsCountFirstTiles);
    InitTextLine(&sPickUnitsText.countSplit[1], kPickUnitsCountSecondTiles);
  } else {
    InitTextLine(&sPickUnitsText.count, kPickUnitsCountLineTiles);
  }
  LoadPickUnitsGraphics();

  BuildPrepUnitList();
  if (Proc* menu = FindAtMenu()) {
    AtMenuState* m = AtMenuStateOf(menu);
    int length = 0;
    int deployed = 0;
    m->cap = static_cast<uint8_t>(ApplyPrepDeployCap(m->cap, &length, &deployed));
    m->listLength = static_cast<uint8_t>(length);
    m->deployedCount = static_cast<uint8_t>(deployed);
  }
  RefreshPrepListSprites();
  StartFrameCallback(PickUnitsSprites, screen);

  StartMenuPointer(screen);
  LoadMenuPointerGfx(kPickUnitsPointerGfxOffset, kPickUnitsPointerPalette);
  PlacePointer(s);
  StartMenuScrollBarAt(screen, kPickUnitsScrollBarX, kPickUnitsScrollBarY, kPickUnitsScrollBarGfxOffset,
                       kPickUnitsScrollBarPalette);
  UpdateScrollBar(s);
  // No scroll-arrow process here: the scroll bar carries the list's arrows,
  // and a process without graphics would show sprite tiles 0-11 at (0, 0).

  ShowHelpHintIcon(kPickUnitsHintX, kPickUnitsHintY, kPickUnitsHintPalette, screen);
  DrawItemsPanel(s);
  DrawPortraitPanel(screen);
  const int top = s->scroll / kPickUnitsRowHeight;
  for (int row = top; row <= top + kPickUnitsLastRowOffset; ++row) DrawRow(row);
  s->lastRemaining = 255;
  DrawCountPanel(s);
  StartTextColorCycle(screen);
  LoadHelpBoxGfx(ConsoleAddress<void>(kObjVramBase + kPickUnitsHelpBoxObjOffset), kPickUnitsHelpBoxPalette);
  StartDefaultBackdrop();
}

// The pieces the sub-screens replace.
void EndScreenPieces(Proc* screen) {
  EndMenuScrollBar();
  EndChildProcs(screen);
  EndMenuFrameSprites();
  EndMenuPointer();
  HideHelpHintIcon();
  EndScrollArrows();
  EndDefaultBackdrop();
  EndFaceSlot(kPickUnitsFaceSlot);
}

// --- Input ---------------------------------------------------------------------------------

void ContinueScroll(PickUnitsState* s) {
  const int before = s->scroll / kPickUnitsRowHeight;
  if (s->cursor < s->previousCursor) {
    s->scroll = static_cast<uint16_t>(s->scroll - s->scrollSpeed);
  } else {
    s->scroll = static_cast<uint16_t>(s->scroll + s->scrollSpeed);
  }
  if (s->scroll % kPickUnitsRowHeight == 0) {
    // The row that left the view.
    const int top = s->scroll / kPickUnitsRowHeight;
    if (top > before) {
      ClearRow(before);
    } else {
      ClearRow(top + kPickUnitsVisibleRows);
    }
    ShowScrollArrows(s);
    s->previousCursor = s->cursor;
    PlacePointer(s);
  }
}

void PickUnitsInput(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  if (s->previousCursor != s->cursor) {
    ContinueScroll(s);
    UpdateScrollBar(s);
    return;
  }
  const uint16_t keys = gKeyState->newPresses;
  if (keys & kKeyStart) {
    if (s->deployedCount != 0) {
      PlaySound(kSoundConfirm);
      ProcGotoLabel(screen, kPickUnitsLabelBegin);
    } else {
      PlaySound(kSoundRefused);
    }
    return;
  }
  if (keys & kKeySelect) {
    PlaySound(kSoundConfirm);
    ProcGotoLabel(screen, kPickUnitsLabelUnitList);
    return;
  }
  if (keys & kKeyR) {
    ProcGotoLabel(screen, kPickUnitsLabelStatus);
    return;
  }
  if (keys & kKeyA) {
    const uint8_t before = s->deployedCount;
    TogglePickUnitsEntry(screen);
    if (s->deployedCount != before) DrawCountPanel(s);
    return;
  }
  if (keys & kKeyB) {
    PlaySound(kSoundCancel);
    ProcGotoLabel(screen, kPickUnitsLabelBack);
    return;
  }
  const bool fast = (gKeyState->held & kKeyL) != 0;
  const uint16_t moving = fast ? gKeyState->held : gKeyState->repeated;
  s->scrollSpeed = static_cast<uint8_t>(fast ? kPickUnitsScrollFast : kPickUnitsScrollSlow);
  const int cursor = PickUnitsMoveCursor(s->cursor, Count(), moving);
  if (cursor == s->cursor) {
    UpdateScrollBar(s);
    return;
  }
  s->cursor = static_cast<uint16_t>(cursor);
  DrawItemsPanel(s);
  StartTimedCallback(DrawPortraitPanel, 1, screen);
  PlaySound(kPickUnitsStepSound);
  const int row = cursor / 2;
  const int top = s->scroll / kPickUnitsRowHeight;
  if (row <= top && s->scroll >= kPickUnitsRowHeight) {
    DrawRow(top - 1);
    SetMenuPointerX(HandX(cursor));
  } else if (row >= top + kPickUnitsLastRowOffset && top + kPickUnitsLastRowOffset < LastRow()) {
    DrawRow(top + kPickUnitsVisibleRows);
    SetMenuPointerX(HandX(cursor));
  } else {
    s->previousCursor = s->cursor;
    PlacePointer(s);
  }
  UpdateScrollBar(s);
}

// --- Script steps ----------------------------------------------------------------------

void PickUnitsBegin(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  *s = {};
  s->lastRemaining = 255;
  s->scrollSpeed = kPickUnitsScrollSlow;
  BuildPrepUnitList();
  s->cursor = s->previousCursor =
      static_cast<uint16_t>(FindPrepListIndexByCharacter(GetRememberedPrepCharacter()));
  if (Proc* menu = FindAtMenu()) {
    const AtMenuState* m = AtMenuStateOf(menu);
    s->cap = m->cap;
    s->deployedCount = m->deployedCount;
    s->scroll = m->pickUnitsScroll;
  } else {
    s->cap = static_cast<uint8_t>(IsLinkArenaMode() ? kArenaTeamSize : CountChapterPlayerUnits());
  }
  InitPickUnitsScreen(screen);
}

void PickUnitsEnd(Proc* screen) {
  const PickUnitsState* s = StateOf(screen);
  if (Proc* menu = FindAtMenu()) {
    AtMenuState* m = AtMenuStateOf(menu);
    m->pickUnitsScroll = s->scroll;
    m->deployedCount = s->deployedCount;
  }
  if (const MapUnit* unit = HighlightedUnit(s)) SetRememberedPrepCharacter(UnitCharacterNumber(unit));
  EndDefaultBackdrop();
  EndFaceSlot(kPickUnitsFaceSlot);
}

void FadeIn16(Proc*) { StartBrightnessFadeIn(16); }
void FadeOut8(Proc*) { StartBrightnessFadeOut(8); }
void FadeOut16(Proc*) { StartBrightnessFadeOut(16); }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
void HideLayers(Proc*) { HideAllLayers(); }
void ShowLayers(Proc*) { ShowAllLayers(); }

void ToUnitList(Proc* screen) {
  EndScreenPieces(screen);
  OpenUnitListFromPickUnits(screen);
}

void BackFromUnitList(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  BuildPrepUnitList();
  s->cursor = s->previousCursor = static_cast<uint16_t>(FindPrepListIndexOfRemembered());
  int deployed = 0;
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & (kUnitDead | kUnitUndeployed | kUnitGone))) ++deployed;
  }
  s->deployedCount = static_cast<uint8_t>(deployed);
  InitPickUnitsScreen(screen);
}

void ToStatus(Proc* screen) {
  EndScreenPieces(screen);
  OpenStatusFromPickUnits(screen);
}

void BackFromStatus(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  BuildPrepUnitList();
  s->cursor = s->previousCursor = static_cast<uint16_t>(FindPrepListIndexOfStatusUnit());
  InitPickUnitsScreen(screen);
}

void BeginChapter(Proc* screen) {
  if (Proc* menu = FindAtMenu()) {
    AtMenuStateOf(menu)->beginFlag = 1;
    ProcGotoLabel(menu, kAtMenuLabelEnd);
  }
  StateOf(screen)->blink = 1;
}

// The peek: the list slides down to show what lies under it.
void PeekStart(Proc* screen) {
  StateOf(screen)->peekFrames = 0;
  PlaceMenuPointer(208, 104, kPickUnitsPointerBar, kPickUnitsPointerBarTile);
}

void PeekSlide(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  if (s->peekFrames < 8) {
    ++s->peekFrames;
    SetBgScroll(2, 0, s->scroll - kPickUnitsListTop - 4 * s->peekFrames);
    return;
  }
  const uint16_t keys = gKeyState->newPresses;
  if (keys & kKeyA) PlaySound(kSoundRefused);
  if (keys & kKeyUp) {
    PlaySound(kPickUnitsStepSound);
    SetBgScroll(2, 0, s->scroll - kPickUnitsListTop);
    PlacePointer(s);
    ProcGotoLabel(screen, kPickUnitsLabelInput);
  }
}

}  // namespace

const ProcCommand kPickUnitsScript[] = {
    ProcCmdName("Pick Units"),
    ProcCmdSetOnEnd(PickUnitsEnd),
    ProcCmdLabel(kPickUnitsLabelStart),
    ProcCmdCall(PickUnitsBegin),
    ProcCmdCall(FadeIn16),
    ProcCmdRepeatWhile(FadeInRunning),

    ProcCmdLabel(kPickUnitsLabelInput),
    ProcCmdSetRoutine(PickUnitsInput),

    ProcCmdLabel(kPickUnitsLabelPeek),
    ProcCmdCall(PeekStart),
    ProcCmdSetRoutine(PeekSlide),

    ProcCmdLabel(kPickUnitsLabelUnitList),
    ProcCmdCall(FadeOut16),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(ToUnitList),
    ProcCmdYield(),
    ProcCmdCall(BackFromUnitList),
    ProcCmdYield(),
    ProcCmdCall(FadeIn16),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdGoto(kPickUnitsLabelInput),

    ProcCmdLabel(kPickUnitsLabelStatus),
    ProcCmdCall(HideLayers),
    ProcCmdSleep(2),
    ProcCmdCall(ToStatus),
    ProcCmdYield(),
    ProcCmdCall(BackFromStatus),
    ProcCmdSleep(2),
    ProcCmdCall(ShowLayers),
    ProcCmdGoto(kPickUnitsLabelInput),

    ProcCmdLabel(kPickUnitsLabelBegin),
    ProcCmdCall(BeginChapter),
    ProcCmdSleep(30),
    ProcCmdCall(FadeOut8),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdGoto(kPickUnitsLabelEnd),

    ProcCmdLabel(kPickUnitsLabelBack),
    ProcCmdCall(FadeOut16),
    ProcCmdRepeatWhile(FadeOutRunning),

    // Labels are looked for up to the first end command: the only one.
    ProcCmdLabel(kPickUnitsLabelEnd),
    ProcCmdEnd(),
};

Proc* StartPickUnits(Proc* atMenu) { return ProcSpawnBlocking(kPickUnitsScript, atMenu); }

int PickUnitsAdjustScroll(int cursor, int scroll, int count) {
  const int row = cursor / 2;
  const int last = (count - 1) / 2;
  const int top = scroll / kPickUnitsRowHeight;
  if (scroll >= kPickUnitsRowHeight && top >= row) return cursor < 2 ? 0 : (row - 1) * kPickUnitsRowHeight;
  if (top + kPickUnitsLastRowOffset < last && row >= top + kPickUnitsLastRowOffset)
    return (row == last ? row - kPickUnitsLastRowOffset : row - (kPickUnitsLastRowOffset - 1)) *
           kPickUnitsRowHeight;
  return scroll;
}

int PickUnitsMoveCursor(int cursor, int count, uint16_t keys) {
  if ((keys & kKeyLeft) && (cursor & 1)) return cursor - 1;
  if ((keys & kKeyRight) && !(cursor & 1) && cursor < count - 1) return cursor + 1;
  if ((keys & kKeyUp) && cursor > 1) return cursor - 2;
  if ((keys & kKeyDown) && cursor + 2 <= count - 1) return cursor + 2;
  return cursor;
}

int TogglePickUnitsEntry(Proc* screen) {
  PickUnitsState* s = StateOf(screen);
  MapUnit* unit = HighlightedUnit(s);
  if (!unit) return 0;
  const int x = PointerX(s->cursor);
  const int y = PointerY(s);
  if (unit->state & kUnitDeployLocked) {
    StartPrepNotice(x, y, kNoticeLocked, screen);
    return kNoticeLocked;
  }
  const int character = UnitCharacterNumber(unit);
  if (IsDeployed(unit)) {
    if (IsCharacterFixedInPrep(character)) {
      PlaySound(kSoundRefused);
      return kSoundRefused;
    }
    --s->deployedCount;
    unit->state |= kUnitActed | kUnitUndeployed;
    RemoveArenaTeamMember(character);
    PlaySound(kSoundCancel);
    DrawRow(s->cursor / 2);
    return kSoundCancel;
  }
  if (IsLinkArenaMode()) {
    if (!IsCharacterLinkArenaEligible(unit)) {
      StartPrepNotice(x, y, kNoticeNotEligible, screen);
      return kNoticeNotEligible;
    }
    if (!CanUnitFightInLinkArena(unit)) {
      StartPrepNotice(x, y, kNoticeCannotFight, screen);
      return kNoticeCannotFight;
    }
  }
  if (s->deployedCount >= s->cap) {
    PlaySound(kSoundRefused);
    return kSoundRefused;
  }
  ++s->deployedCount;
  unit->state &= ~(kUnitActed | kUnitUndeployed);
  AppendArenaTeamMember(character);
  PlaySound(kSoundConfirm);
  DrawRow(s->cursor / 2);
  return kSoundConfirm;
}

void OpenUnitListFromPickUnits(Proc* screen) {
  if (const MapUnit* unit = HighlightedUnit(StateOf(screen)))
    SetRememberedPrepCharacter(UnitCharacterNumber(unit));
  StartUnitListFromPrep(screen);
}

void OpenStatusFromPickUnits(Proc* screen) {
  SetStatusScreenUnitFilter(kStatusFilterPickUnits);
  if (MapUnit* unit = HighlightedUnit(StateOf(screen))) OpenUnitStatusScreen(unit, screen);
}
