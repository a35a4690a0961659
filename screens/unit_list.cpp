#include "screens/unit_list.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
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
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_setup.h"
#include "rules/battle_unit.h"
#include "rules/deployment.h"
#include "rules/items.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/supports.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/kit/page_arrow_spin.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/notice_box.h"
#include "screens/party_item_list.h"
#include "screens/prep_unit_list.h"
#include "screens/shop_helpers.h"
#include "screens/status_screen.h"

namespace {

// Per page and language, a signed adjustment of each column's x.
constexpr uint32_t kColumnAdjustTable = 0x0841132C;
constexpr int kColumnAdjustPageBytes = 45;

constexpr int kSoundPageTurn = 111;
constexpr uint8_t kUnitListTag = 8;
constexpr int kLinkArenaDeployLimit = 5;
constexpr int kHeadingY = 40;
// The hand in the heading row stands on the line above the headings, at
// its column's x, its finger reaching over the heading's first pixels as
// it wobbles. Beside a heading on its own line it would need 20 pixels
// before each heading (its box reaches 14 before its x and wobbles 4
// past), and the stats page's headings stand about 22 apart with words
// about 18 wide: a hand there would lie on the previous heading's words.
// Its box (two pixels below the y it is drawn at, 16 tall) ends on the
// line above y 40, where nothing else stands.
constexpr int kHeadingHandY = kHeadingY - 16 - 2;
constexpr int kListRowsMapRows = 32;
constexpr int kRowTextSlots = 7;
constexpr int kSavedPageShift = 4;
constexpr uint8_t kSavedPageLow = 0x0F;
constexpr int kSavedPageFirstByte = 16;      // bits 4-7 hold a page from here on
constexpr int kSavedPageSupportsByte = 112;  // page 7 and up: reopens on the first supports page
constexpr uint8_t kSortDirectionBit = 0x80;
constexpr int kRowsScrollBase = 200;  // the rows layer shows entry 0 at screen line 58
constexpr int kSlideEnd = 20;         // columns a page slides
constexpr uint8_t kSlideOut[] = {5, 4, 4, 3, 3, 2};
constexpr uint8_t kSlideIn[] = {5, 4, 3, 2, 2, 2, 1, 1, 1};
constexpr int kSlideFirstColumn = 8;
constexpr int kSlideColumns = 20;
// The top band. The page's heading sprite stands at (16, 8), the sort arrow
// at x 226, y 7-9, the help and the page arrows at y 40; the words' places
// are this screen's own: the headings' line stands at y 40 with the page
// arrows; the sort title stands at the band's right, left of the sort
// arrow; the page number stands beside the page's heading sprite, as its
// page of the count, leaving the line between the band and the headings to
// the hand.
constexpr int kHeadingTileRow = 5;  // the headings' tile rows on background 2
constexpr int kTitleColumn = 20;
constexpr int kTopBandRow = 1;
constexpr int kPageNumberRow = kTopBandRow;
// The page, a tile past the heading sprite; the separator and the count follow.
constexpr int kPageNumberColumn = 7;
// The headings' line runs from column 2 past the last column the page turn
// moves (27): columns stand as far right as x 196, past 20 tiles, and the
// last heading's glyphs are drawn into the column after the one their ink
// ends in, which would otherwise be the sort title's first.
constexpr int kHeadingLineTiles = 27;
constexpr int kNoWeaponMessage = 1305;
constexpr int kNoneMessage = 1304;
constexpr int kBattleDisplayMapMessage = 228;
constexpr int kBattleDisplaySceneMessage = 229;
constexpr int kBattleDisplayTerrainMessage = 230;
constexpr int kGlyphSeparator = 22;
constexpr int kGlyphNone = 20;
constexpr uint8_t kRankGlyphs[] = {20, 29, 28, 27, 26, 25, 24};
constexpr int kRankTop = 6;
constexpr int kLuckMaximum = 30;
constexpr int kListColorGrey = 1;
constexpr int kListColorNormal = 2;
constexpr int kListColorMarked = 4;
constexpr int kSupportsPerPage = 3;
constexpr int kSupportPlaceStride = 6;   // a partner's 5-tile line and a blank tile
constexpr int kWeaponNameTiles = 2;      // a weapon's name, right of its icon
constexpr int kLineRoom = kScreenWidth;  // no bound but the line's own end
// The list's graphics in the ROM.
constexpr uint32_t kListSpriteGraphics = 0x08AE61BC;  // compressed, to sprite VRAM 0x4800
constexpr uint32_t kListSpriteGraphicsVram = kObjVramBase + 0x4800;
constexpr uint32_t kListHeadingTables[2] = {0x08ADC4C4, 0x08ADC4B0};  // page 0; pages 1 and up; per language
constexpr uint32_t kListHeadingVram = kObjVramBase + 0x5800;
constexpr uint32_t kListFrameMap = 0x08AE5D08;  // compressed block for background 1
constexpr int kListFrameBase = 0x1000;
constexpr int kListFramePalette = 15;
constexpr int kListBelowFrameRow = 20;
constexpr int kListMapStride = 32;
// The row bar's and the marks' sprite palettes, 9 and 10, from one 64-byte block.
constexpr int kListSpritePalettesFirst = 16 + 9;
constexpr int kListSpritePalettesBytes = 64;
// The small arrow tiles the view places at sprite tile 20.
constexpr uint32_t kListSmallTilesVram = kObjVramBase + 0x280;
constexpr size_t kListSmallTilesBytes = 0x400;
// The rows over the backdrop, the headings over the frame.
constexpr int kListBgPriorities[4] = {0, 2, 1, 3};
// The scroll bar beside the rows (its place is this screen's choice: seven
// pixels into the rows area, as the other lists of six rows have it).
constexpr int kListScrollBarX = 224;
constexpr int kListScrollBarY = 65;
constexpr int kListScrollBarGraphics = 0x7200;
constexpr int kListScrollBarPalette = 1;
constexpr int kListScrollBarHeight = 10;
constexpr size_t kListGraphicsBytes = 0x1000;
constexpr uint16_t kListWindow0Enable = 0x2000;
constexpr uint16_t kListWindow1Enable = 0x4000;
constexpr uint16_t kListViewWindowX = 0 << 8 | 240;
constexpr uint16_t kListViewWindowRowsY = 58 << 8 | 152;
constexpr uint16_t kListViewWindowTopY = 0 << 8 | 32;
constexpr uint16_t kListSetupWindowX = 16 << 8 | 224;
// Inside window 0 (the rows area) every layer; inside window 1 (the top,
// added while the rows scroll) every layer but the rows.
constexpr uint16_t kListWindowInside = 0x3E3F;
constexpr uint16_t kListWindowOutsideNoRows = 0x3E;
constexpr int kListHighlightFrames = 4;
constexpr int kListHighlightScrollStep = 8;
constexpr int kListHighlightColorIndex = (16 + 9) * 16 + 14;  // sprite palette 9, colour 14
constexpr int kListUnitSpriteLayer = 4;
// A unit's figure in its 16 x 16 cell before its name at column 3, a larger
// one drawn whole at half its size there: at its own size a 32 x 32 figure
// would run past the picture's left edge and a taller one stand on the row
// above's figure (on the top row, on the headings).
constexpr int kListUnitSpriteX = 8;
// Both icon palettes sit from bank 4: the items' and affinities' icons in
// bank 4, the weapon kinds' icons (the ranks page's headings) in bank 5.
constexpr int kListIconPaletteBits = 4 << 12;
constexpr int kListKindIconPaletteBits = 5 << 12;

// The list's text lines: per row slot a name, a double-buffered figures
// line and two more, then the page's headings and the sort title.
struct UnitListText {
  TextLine names[kRowTextSlots];
  TextLine figures[kRowTextSlots];
  TextLine wide[kRowTextSlots];
  TextLine narrow[kRowTextSlots];
  TextLine fixedLabel;  // kept unused: quick saves keep this area's layout
  TextLine headings;
  TextLine title;
};

EWRAM_DATA UnitListEntry sUnitListEntries[kUnitListCapacity];
EWRAM_DATA UnitListEntry* sUnitList[kUnitListCapacity];
EWRAM_DATA int32_t sUnitListCount;
EWRAM_DATA UnitListText sUnitListText;
// The rows and headings of a page drawn off screen for the slide.
EWRAM_DATA uint16_t sUnitListSlideRows[kListRowsMapRows * 32];
EWRAM_DATA uint16_t sUnitListSlideHeadings[2 * 32];

// The mode and deploy limit a starter hands its list: a script runs its
// first commands as it starts, before the starter could write them.
EWRAM_DATA uint8_t sUnitListStartMode;
EWRAM_DATA uint8_t sUnitListStartLimit;

UnitListState* StateOf(Proc* proc) { return ProcUserArea<UnitListState>(proc); }

void UnitListInitState(Proc* list) {
  UnitListState* s = StateOf(list);
  std::memset(s, 0, sizeof *s);
  s->listMode = sUnitListStartMode;
  s->deployLimit = sUnitListStartLimit;
  s->deployedCount = 0;
}

void Sound(int id) { PlayInterfaceSound(id); }

// --- Sorting.

// The value a key compares; keys 1 and 14 add a second order of their own.
int32_t SortValue(const UnitListEntry* e, int key) {
  MapUnit* unit = e->unit;
  switch (key) {
    case 1: return unit->character ? unit->character->orderByte : 0;
    case 2: return unit->unitClass ? unit->unitClass->orderByte : 0;
    case 3: return unit->level;
    case 4: return unit->exp;
    case 5: return UnitHp(unit);
    case 6: return UnitMaxHp(unit);
    case 7: return UnitPower(unit);
    case 8: return UnitSkill(unit);
    case 9: return UnitSpeed(unit);
    case 10: return UnitLuck(unit);
    case 11: return UnitDefense(unit);
    case 12: return UnitResistance(unit);
    case 13: return GetAffinityIcon(unit->character);
    case 14: {
      const int weapon = UnitActiveWeapon(unit);
      return weapon ? ItemIndexOf(weapon) << 16 | weapon : 0;
    }
    case 15: return e->attack;
    case 16: return e->hit;
    case 17: return e->avoid;
    case 18: return (unit->unitClass ? unit->unitClass->movement : 0) + unit->moveBonus;
    case 19: return UnitConstitution(unit);
    case 20: return UnitAid(unit);
    case 21: return UnitStatusKind(unit);
    case 22: return (unit->state & kUnitCarrying) ? 1 : 0;
    case 31: return e->supportCount;
    case 32: return static_cast<int32_t>((unit->state & kUnitBattleDisplayMask) >> kUnitBattleDisplayShift);
    default: return unit->weaponExp[key - 23];  // 23-30
  }
}

bool NaturallyAscending(int key) { return key == 1 || key == 2 || key == 13; }

// One full bubble sort: n - 1 passes, a pair swapped only when strictly out
// of order, so equal values keep their order. True when anything moved.
bool BubbleSort(int key, bool descending, bool actedPass) {
  bool moved = false;
  for (int pass = 0; pass + 1 < sUnitListCount; ++pass) {
    for (int i = 0; i + 1 < sUnitListCount - pass; ++i) {
      const int32_t a =
          actedPass ? (sUnitList[i]->unit->state & kUnitActed ? 1 : 0) : SortValue(sUnitList[i], key);
      const int32_t b =
          actedPass ? (sUnitList[i + 1]->unit->state & kUnitActed ? 1 : 0) : SortValue(sUnitList[i + 1], key);
      if (descending ? a < b : a > b) {
        UnitListEntry* swap = sUnitList[i];
        sUnitList[i] = sUnitList[i + 1];
        sUnitList[i + 1] = swap;
        moved = true;
      }
    }
  }
  return moved;
}

// --- Drawing.

int ColumnTile(int page, int column) { return GetLanguageTableByte(page, column) / 8; }

uint16_t* RowsMap() { return BgMapBuffer(0); }
uint16_t* RowAt(uint16_t* map, int index, int column) {
  return map + (index * 2 % kListRowsMapRows) * 32 + column;
}

bool Deployed(const MapUnit* unit) { return !(unit->state & kUnitUndeployed); }

// The message's whole letters within `room` pixels from `x` (and within the
// line), put on the map at `at`.
void DrawMessageInLine(TextLine* line, uint16_t* at, int x, int color, int messageId, int room = kLineRoom) {
  ClearTextLine(line);
  SetTextCursorAndColor(line, x, color);
  DrawTextWithin(line, GetMessageText(messageId), room);
  PutTextLineOnMap(line, at);
}

// The room of a text drawn `x` pixels into column `from` up to a figure
// from column `to` on, or up to words from column `to` on, for the lines
// that reach past the next column's start: a text as wide as its line would
// otherwise run on under that column's figure or words. It ends on a whole
// letter and a gap before them. A figure's digits stand apart from their
// column's edge; words start at it, so they keep a space of the font after
// the text.
int RoomBeforeFigure(int from, int x, int to) { return NameRoomBeforeFigure(to - from) - x; }
int WordsGap() { return std::max(kNameFigureGap, TextWidth(" ")); }
int RoomBeforeWords(int from, int x, int to) { return 8 * (to - from) - x - WordsGap(); }

// The first place of a figure drawn leftwards from column `last` (dashes
// for none take two places).
int FigureFirstColumn(int last, int n) { return last - NumberOrDashesPlaces(n) + 1; }

// The column of the last digit of the figures under a page's column: a
// figure of two places starts on the tile nearest the column's x, under its
// heading. From the tile that holds the x it would start up to 7 pixels
// before its column, in the room of the column before (a weapon's name
// there ends early); and a language's nudge of a heading by a few pixels,
// across a tile's edge, would move the figure a whole tile against the
// figure before it. The columns' places stand a tile apart between their
// widest figures on the nearest tiles.
int FigureLastTile(int page, int column) { return (GetLanguageTableByte(page, column) + 4) / 8 + 1; }

// A unit's name owns its 5-tile line on every page, whatever stands after
// it: what follows starts clear of the line. Where a page's first column
// starts at the line's end (page 0's class at x 64, the statistics' power at
// 64), the design places it past the line, as page 1's class stands 4 pixels
// into its column: words from kAfterNameX, a figure's first place from the
// tile after the line's gap.
constexpr int kNameX = 8 * 3;
constexpr int kNameLineTiles = 5;
constexpr int kNameRoom = 8 * kNameLineTiles;
constexpr int kAfterNameX = kNameX + kNameRoom + kNameFigureGap;
constexpr int kFirstFigureTileAfterName = (kAfterNameX + 7) / 8;

// Where the words of a page's first column start: its own x, but never on
// the name's line or its gap.
int WordsAfterNameX(int page) {
  return std::max(static_cast<int>(GetLanguageTableByte(page, 1)), kAfterNameX);
}

// The statistics page's figures. The design shifts them a tile right of the
// nearest tile: power's column starts where the name's line ends, and its
// two places from there would stand against the name's last letter. Each
// figure still stands under its heading, a tile apart from the next, and
// the affinity mark stands at its icon's place a tile past resistance's.
int StatFigureLastTile(int column) {
  return std::max(FigureLastTile(2, column) + 1, kFirstFigureTileAfterName + 1);
}
int AffinityTile() { return std::max(ColumnTile(2, 7), StatFigureLastTile(6) + 1); }
// The mark for no affinity, a dash, stands in the icon's place's second
// tile: in its first it would read as a minus after resistance's digits.
int NoAffinityTile() { return AffinityTile() + 1; }

// The name of entry `index`: its whole line on every page.
void DrawRowName(const UnitListState* s, uint16_t* map, int index) {
  MapUnit* unit = sUnitList[index]->unit;
  int color = Deployed(unit) ? kListColorNormal : kListColorGrey;
  if (s->listMode == kUnitListModePrep && !IsLinkArenaMode() &&
      IsCharacterFixedInPrep(UnitCharacterNumber(unit)))
    color = kListColorMarked;
  DrawMessageInLine(&sUnitListText.names[index % kRowTextSlots], RowAt(map, index, 3), 0, color,
                    unit->character->nameTextId, kNameRoom);
}

// The equipped weapon's icon at `column` and its name two tiles right,
// within the room up to the figure or words from column `next` on.
void DrawWeapon(uint16_t* map, int index, int column, int color, int next, bool nextIsFigure) {
  const MapUnit* unit = sUnitList[index]->unit;
  TextLine* line = &sUnitListText.wide[index % kRowTextSlots];
  const int weapon = UnitActiveWeapon(unit);
  uint16_t* at = RowAt(map, index, column);
  const int room = nextIsFigure ? RoomBeforeFigure(column + kWeaponNameTiles, 0, next)
                                : RoomBeforeWords(column + kWeaponNameTiles, 0, next);
  if (!weapon) {
    DrawMessageInLine(line, at + kWeaponNameTiles, 0, color, kNoWeaponMessage, room);
    DrawIcon(at, -1, 0);
    return;
  }
  const ItemSheet* sheet = ItemSheetOf(weapon);
  DrawMessageInLine(line, at + kWeaponNameTiles, 0, color, sheet ? sheet->nameTextId : 0, room);
  DrawIcon(at, ItemIconId(weapon), kListIconPaletteBits);
}

// The row of entry `index` on the page; the name too when asked.
void DrawUnitListRow(const UnitListState* s, uint16_t* map, int index, bool withName) {
  if (index < 0 || index >= sUnitListCount) return;
  MapUnit* unit = sUnitList[index]->unit;
  const UnitListEntry* e = sUnitList[index];
  const int slot = index % kRowTextSlots;
  const int page = s->currentPage;
  const int numbers = Deployed(unit) ? kListColorNormal : kListColorGrey;
  // The row's columns after the name are cleared first.
  for (int c = 8; c < 30; ++c) RowAt(map, index, c)[0] = RowAt(map, index, c)[32] = 0;
  if (withName) DrawRowName(s, map, index);
  TextLine* figures = &sUnitListText.figures[slot];
  TextLine* narrow = &sUnitListText.narrow[slot];
  switch (page) {
    case 0: {
      const int classX = WordsAfterNameX(0);
      DrawMessageInLine(figures, RowAt(map, index, classX / 8), classX % 8, numbers,
                        unit->unitClass ? unit->unitClass->nameTextId : 0);
      DrawWeapon(map, index, ColumnTile(0, 2), numbers, ColumnTile(0, 3), false);
      const uint32_t display = unit->state & kUnitBattleDisplayMask;
      uint16_t* at = RowAt(map, index, ColumnTile(0, 3));
      if (display == 0) DrawMessageInLine(narrow, at, 0, kListColorGrey, kBattleDisplayMapMessage);
      if (display == 1u << kUnitBattleDisplayShift)
        DrawMessageInLine(narrow, at, 0, kListColorMarked, kBattleDisplaySceneMessage);
      if (display == 2u << kUnitBattleDisplayShift)
        DrawMessageInLine(narrow, at, 0, kListColorMarked, kBattleDisplayTerrainMessage);
      break;
    }
    case 1: {
      // From the column's own x, as its heading, a gap past a name as wide
      // as its line; the class ends before the level's first digit.
      const int classX = WordsAfterNameX(1);
      DrawMessageInLine(
          figures, RowAt(map, index, classX / 8), classX % 8, numbers,
          unit->unitClass ? unit->unitClass->nameTextId : 0,
          RoomBeforeFigure(classX / 8, classX % 8, FigureFirstColumn(FigureLastTile(1, 2), unit->level)));
      PrintNumber(RowAt(map, index, FigureLastTile(1, 2)), numbers, unit->level);
      PrintNumberOrDashes(RowAt(map, index, FigureLastTile(1, 3)), numbers, unit->exp);
      PrintNumber(RowAt(map, index, FigureLastTile(1, 4)), numbers, UnitHp(unit));
      PutSpecialGlyph(RowAt(map, index, FigureLastTile(1, 4) + 1), numbers, kGlyphSeparator);
      PrintNumber(RowAt(map, index, ColumnTile(1, 5) + 2), numbers, UnitMaxHp(unit));
      break;
    }
    case 2: {
      const int totals[] = {UnitPower(unit), UnitSkill(unit),   UnitSpeed(unit),
                            UnitLuck(unit),  UnitDefense(unit), UnitResistance(unit)};
      const ClassSheet* cls = unit->unitClass;
      const int own[] = {unit->power, unit->skill, unit->speed, unit->luck, unit->defense, unit->resistance};
      const int caps[] = {cls ? cls->maxPower : 0,   cls ? cls->maxSkill : 0,
                          cls ? cls->maxSpeed : 0,   kLuckMaximum,
                          cls ? cls->maxDefense : 0, cls ? cls->maxResistance : 0};
      for (int n = 0; n < 6; ++n) {
        PrintNumber(RowAt(map, index, StatFigureLastTile(n + 1)),
                    own[n] == caps[n] ? kListColorMarked : kListColorNormal, totals[n]);
      }
      const int affinity = GetAffinityIcon(unit->character);
      if (affinity < 0) {
        PutSpecialGlyph(RowAt(map, index, NoAffinityTile()), kListColorNormal, kGlyphNone);
      } else {
        DrawIcon(RowAt(map, index, AffinityTile()), affinity, kListIconPaletteBits);
      }
      break;
    }
    case 3:
      DrawWeapon(map, index, ColumnTile(3, 1), numbers, FigureFirstColumn(FigureLastTile(3, 2), e->attack),
                 true);
      PrintNumberOrDashes(RowAt(map, index, FigureLastTile(3, 2)), numbers, e->attack);
      PrintNumberOrDashes(RowAt(map, index, FigureLastTile(3, 3)), numbers, e->hit);
      PrintNumberOrDashes(RowAt(map, index, FigureLastTile(3, 4)), numbers, e->avoid);
      break;
    case 4: {
      PrintNumber(RowAt(map, index, FigureLastTile(4, 1)), numbers,
                  (unit->unitClass ? unit->unitClass->movement : 0) + unit->moveBonus);
      PrintNumber(RowAt(map, index, FigureLastTile(4, 2)), numbers, UnitConstitution(unit));
      PrintNumber(RowAt(map, index, FigureLastTile(4, 3)), numbers, UnitAid(unit));
      const MapUnit* carried = (unit->state & kUnitCarrying) ? UnitInUse(unit->rescue) : nullptr;
      // From the column's own x, as its heading: from the tile that holds it
      // the words would touch the aid figure before them.
      const int rescueX = GetLanguageTableByte(4, 4) % 8;
      DrawMessageInLine(figures, RowAt(map, index, ColumnTile(4, 4)), rescueX, numbers,
                        carried ? carried->character->nameTextId : kNoneMessage,
                        RoomBeforeWords(ColumnTile(4, 4), rescueX, ColumnTile(4, 5)));
      ClearTextLine(narrow);
      SetTextCursorAndColor(narrow, 0, numbers);
      DrawTextWithin(narrow, UnitStatusNameText(unit), kLineRoom);
      PutTextLineOnMap(narrow, RowAt(map, index, ColumnTile(4, 5)));
      break;
    }
    case 5:
      for (int kind = 0; kind < kWeaponTypeCount && kind < 8; ++kind) {
        const int rank = WeaponRankFromExp(unit->weaponExp[kind]);
        const int glyph = kRankGlyphs[rank >= 0 && rank <= kRankTop ? rank : 0];
        PutSpecialGlyph(RowAt(map, index, ColumnTile(5, kind + 1)),
                        rank == kRankTop ? kListColorMarked : kListColorNormal, glyph);
      }
      break;
    default: {
      // Supports: three partners a page, after those of the earlier pages.
      // Each partner has a text line of its own (one line is too narrow for
      // three names) and, as a name has everywhere on the list, its whole
      // line of 5 tiles. The layout places only the column, so the places
      // are this screen's choice: a tile apart, so that names as wide as
      // their lines keep a word's gap between them and do not read as one.
      TextLine* places[kSupportsPerPage] = {figures, &sUnitListText.wide[slot], narrow};
      const auto drawPlace = [&](int place, int color, int textId) {
        const int column = ColumnTile(page, 1) + kSupportPlaceStride * place;
        DrawMessageInLine(places[place], RowAt(map, index, column), 0, color, textId, kNameRoom);
      };
      int skip = kSupportsPerPage * (page - kUnitListFirstSupportsPage);
      int shown = 0;
      for (int slot2 = 0; slot2 < GetSupportPartnerCount(unit) && shown < kSupportsPerPage; ++slot2) {
        if (GetSupportGrowthRate(unit, slot2) == 0) continue;
        const MapUnit* partner = GetSupportPartnerUnit(unit, slot2);
        if (!partner || !partner->character) continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        const int color = Deployed(unit) && Deployed(partner) ? kListColorNormal : kListColorGrey;
        drawPlace(shown, color, partner->character->nameTextId);
        ++shown;
      }
      for (; shown < kSupportsPerPage; ++shown) drawPlace(shown, kListColorGrey, kNoneMessage);
      break;
    }
  }
}

void DrawVisibleRows(const UnitListState* s, uint16_t* map, bool withNames) {
  const int first = s->scrollY / kUnitListRowHeight;
  for (int i = first; i < first + kUnitListVisibleRows && i < sUnitListCount; ++i) {
    DrawUnitListRow(s, map, i, withNames);
  }
  RequestBgMapUpload(1);
}

// Where a column's heading stands, and the hand and help that go with it:
// the column's x, but the names' heading over the names themselves, from
// the names' first pixel, not 4 pixels into the figures' column (x 8-23).
int HeadingX(int page, int column) {
  const int x = GetLanguageTableByte(page, column);
  return column == 0 ? std::max(x, kNameX) : x;
}

void DrawHeadings(const UnitListState* s, uint16_t* map) {
  const int page = s->currentPage;
  ClearTextLine(&sUnitListText.headings);
  for (int c = 0; c < kUnitListPageColumns; ++c) {
    const UnitListPageColumn& column = kUnitListColumns[page][c];
    if (column.sortKey == 0) continue;
    const int x = HeadingX(page, c);
    if (column.headingTextId != 0)
      DrawTextAt(&sUnitListText.headings, x - 16, kListColorNormal,
                 GetMessageText(static_cast<int>(column.headingTextId)));
  }
  PutTextLineOnMap(&sUnitListText.headings, map + 2);
  // The icons go over the heading line, which covers the whole row, each at
  // its column's x as a heading's words are.
  for (int c = 0; c < kUnitListPageColumns; ++c) {
    const UnitListPageColumn& column = kUnitListColumns[page][c];
    if (column.sortKey != 0 && column.headingTextId == 0)
      DrawIcon(map + GetLanguageTableByte(page, c) / 8, kWeaponTypeIconBase + c - 1,
               kListKindIconPaletteBits);
  }
}

void DrawPageNumber(const UnitListState* s) {
  if (s->currentPage == 0) return;
  uint16_t* map = BgMapBuffer(2) + kPageNumberRow * 32 + kPageNumberColumn;
  PrintNumber(map, kListColorNormal, s->currentPage);
  PutSpecialGlyph(map + 1, kListColorNormal, kGlyphSeparator);
  PrintNumber(map + 2, kListColorNormal, s->listPageCount);
  RequestBgMapUpload(4);
}

// --- The weapon-icon cache.

void ResetIconCache(UnitListState* s) {
  for (int16_t& icon : s->iconCache) icon = -1;
}

void AddCachedIcon(UnitListState* s, int icon) {
  if (icon < 0) return;
  for (int16_t cached : s->iconCache) {
    if (cached == icon) return;
  }
  for (int16_t& cached : s->iconCache) {
    if (cached < 0) {
      cached = static_cast<int16_t>(icon);
      return;
    }
  }
}

// The icons of the eight entries from one row above the view stay; any
// other cached icon is released.
void UpdateIconCache(UnitListState* s) {
  const int first = s->scrollY / kUnitListRowHeight - 1;
  int16_t keep[kUnitListIconCacheSlots];
  for (int n = 0; n < kUnitListIconCacheSlots; ++n) {
    const int index = first + n;
    keep[n] = -1;
    if (index < 0 || index >= sUnitListCount) continue;
    const int weapon = UnitActiveWeapon(sUnitList[index]->unit);
    keep[n] = static_cast<int16_t>(weapon ? ItemIconId(weapon) : -1);
  }
  for (int16_t& cached : s->iconCache) {
    if (cached < 0) continue;
    bool kept = false;
    for (int16_t k : keep) kept = kept || k == cached;
    if (!kept) {
      ReleaseIconSlot(cached);
      cached = -1;
    }
  }
  for (int16_t k : keep) AddCachedIcon(s, k);
}

// --- The list's own saved values.

void SaveSortAndPage(const UnitListState* s) {
  gPlayState.unitListState[1] = static_cast<uint8_t>(s->sortKey + (s->sortDirection ? kSortDirectionBit : 0));
  if (s->currentPage != 0) {
    gPlayState.unitListState[0] = static_cast<uint8_t>((gPlayState.unitListState[0] & kSavedPageLow) |
                                                       s->currentPage << kSavedPageShift);
  }
}

// --- Steps of the scripts.

void StopView(UnitListState* s) {
  ProcTerminateAllByScript(kUnitListViewScript);
  s->view = nullptr;
  if (s->scrollBar) ProcTerminate(s->scrollBar);
  s->scrollBar = nullptr;
  EndScrollingBackdrop();
}

void PauseLogicStep(Proc*) { PauseLogicProcs(); }
void ResumeLogicStep(Proc*) { ResumeLogicProcs(); }
void LockMapAnimationsStep(Proc*) { LockMapAnimations(); }
void UnlockMapAnimationsStep(Proc*) { UnlockMapAnimations(); }
void ReloadMapGraphicsStep(Proc*) { ReloadMapGraphics(); }
void EndMovingUnitsStep(Proc*) { MoveUnitClearSlots(); }
void FastFadeToBlackStep(Proc* list) { StartChildFastFadeToBlack(list); }
void FastFadeFromBlackStep(Proc* list) { StartChildFastFadeFromBlack(list); }
void FadeToBlackStep(Proc* list) { StartChildFadeToBlack(16, list); }
void FadeFromBlackStep(Proc* list) { StartChildFadeFromBlack(16, list); }
void BlendRowsStep(Proc*) {
  SetBlendEffect(1, 14, 3, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

void UnitListEnter(Proc* list) {
  UnitListState* s = StateOf(list);
  s->inputState = kUnitListRows;
  s->cursorRow = 0;
  s->selectedIndex = 0;
  s->scrollY = 0;
  s->sortedByUser = 0;
  s->helpOpen = 0;
  s->scrollSpeed = 1;
  s->currentPage = s->targetPage = s->listMode == kUnitListModeAnimations ? 0 : 1;
  s->sortKey = 1;
  s->nextSortDirection = 1;
  s->sortDirection = 0;
  s->sortColumn = 0;
  s->headerColumn = 0;
  s->turnFrame = 0;
  s->heldFrame = 0;
  s->view = nullptr;
  s->backdrop = nullptr;
  s->scrollBar = nullptr;
  ResetIconCache(s);
  SetupUnitListScreen(list);
}

// The exit step of every script.
void UnitListExit(Proc* list) {
  UnitListState* s = StateOf(list);
  if (s->listMode == kUnitListModePrep) {
    if (s->selectedIndex < sUnitListCount)
      SetRememberedPrepCharacter(UnitCharacterNumber(sUnitList[s->selectedIndex]->unit));
    // The units that can take part first, then the others, each in id order.
    BeginUnitReorder(reinterpret_cast<MapUnit*>(SharedWorkBuffer()));
    for (int pass = 0; pass < 2; ++pass) {
      for (int id = 1; id <= kSideLastSlot; ++id) {
        MapUnit* unit = UnitInUse(id);
        if (!unit) continue;
        if (IsPrepParticipant(unit) == (pass == 0)) AppendUnitToReorder(unit);
      }
    }
    CommitUnitReorder();
  }
  SaveSortAndPage(s);
  StopView(s);
  EndTextColorCycle();
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(7);
  gDisplayRegisterShadow.displayControl &=
      static_cast<uint16_t>(~(kListWindow0Enable | kListWindow1Enable | 0x8000));
  ResetFontTiles();
  ResetIconSlots();
}

// Back from the status screen: set up again with the layers off for a frame.
void AfterStatusStep(Proc* list) {
  SetupUnitListScreen(list);
  HideAllLayers();
}
void ShowLayersStep(Proc*) { ShowAllLayers(); }

void OpenStatusScreenStep(Proc* list) {
  UnitListState* s = StateOf(list);
  StopView(s);
  EndTextColorCycle();
  SetStatusScreenUnitFilter(s->listMode == kUnitListModePrep ? kStatusFilterPickUnits : kStatusFilterMap);
  SaveSortAndPage(s);
  s->inputState = kUnitListBackFromStatus;
  if (s->selectedIndex < sUnitListCount) OpenUnitStatusScreen(sUnitList[s->selectedIndex]->unit, list);
}

// --- Input.

void EndList(Proc* list) {
  Sound(kSoundCancel);
  SetStatusScreenLastUnit(0);
  ProcStopRoutine(list);
}

bool ColumnExists(int page, int column) {
  return column >= 0 && column < kUnitListPageColumns && kUnitListColumns[page][column].x != 0;
}

int LastColumnOf(int page) {
  for (int c = kUnitListPageColumns - 1; c >= 1; --c) {
    if (ColumnExists(page, c)) return c;
  }
  return 0;
}

void StartPageTurn(Proc* list, UnitListState* s, int direction) {
  s->targetPage = static_cast<uint8_t>(s->currentPage + direction);
  Sound(kSoundPageTurn);
  ProcGotoLabel(list, kUnitListLabelPageTurn);
}

// The help of the hand's column, on the page the hand is on or, while a
// page turns, the page it turns to.
void ShowColumnHelp(const UnitListState* s) {
  const UnitListPageColumn& column = kUnitListColumns[s->targetPage][s->headerColumn];
  // At the heading itself, not the hand above it: the box opens under the
  // headings' line, which stays in sight with the hand.
  PopUpHelpBox(HeadingX(s->targetPage, s->headerColumn), kHeadingY, static_cast<int>(column.helpTextId));
}

}  // namespace

// The heading row: column choice, sorting, help and page turns.
void HandleUnitListInput(Proc* list) {
  UnitListState* s = StateOf(list);
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  const bool turns = s->listMode != kUnitListModeAnimations;
  if (s->helpOpen && (pressed & (kKeyB | kKeyR))) {
    DismissHelpBox();
    s->helpOpen = 0;
    return;
  }
  if (!s->helpOpen && (pressed & kKeyB)) {
    EndList(list);
    return;
  }
  if (!s->helpOpen && (pressed & kKeyR)) {
    s->helpOpen = 1;
    ShowColumnHelp(s);
    return;
  }
  if (!s->helpOpen && (pressed & kKeyA)) {
    const UnitListPageColumn& column = kUnitListColumns[s->currentPage][s->headerColumn];
    const int key = static_cast<int>(column.sortKey);
    const bool keyChanged = key != s->sortKey;
    s->sortedByUser = 1;
    Sound(kSoundConfirm);
    s->sortKey = static_cast<uint8_t>(key);
    s->nextSortDirection ^= 1;
    if (SortUnitListByKey(key, s->nextSortDirection)) {
      DrawVisibleRows(s, RowsMap(), true);
      UpdateIconCache(s);
    }
    s->sortDirection = s->nextSortDirection;
    s->sortColumn = s->headerColumn;
    if (keyChanged) ShowUnitListPageTitle(key);
    return;
  }
  if (!s->helpOpen && (repeated & kKeyDown)) {
    Sound(kSoundCursor);
    s->inputState = kUnitListRows;
    s->nextSortDirection = 1;
    return;
  }
  const uint8_t column = s->headerColumn;
  if (repeated & kKeyLeft) {
    s->nextSortDirection = 1;
    if (s->headerColumn > 0) {
      --s->headerColumn;
      Sound(kSoundTargetChange);
    } else if (turns && s->currentPage != 1) {
      s->headerColumn = static_cast<uint8_t>(LastColumnOf(s->currentPage - 1));
      StartPageTurn(list, s, -1);
    }
  } else if (repeated & kKeyRight) {
    s->nextSortDirection = 1;
    if (ColumnExists(s->currentPage, s->headerColumn + 1)) {
      ++s->headerColumn;
      Sound(kSoundTargetChange);
    } else if (turns && s->currentPage < s->listPageCount) {
      s->headerColumn = 0;
      StartPageTurn(list, s, 1);
    }
  }
  if (s->helpOpen && (column != s->headerColumn || s->targetPage != s->currentPage)) ShowColumnHelp(s);
}

namespace {

void StepDown(UnitListState* s) {
  if (s->selectedIndex + 1 >= sUnitListCount) return;
  ++s->selectedIndex;
  Sound(kSoundCursor);
  if (s->cursorRow == 4 && s->selectedIndex != sUnitListCount - 1) {
    DrawUnitListRow(s, RowsMap(), s->scrollY / kUnitListRowHeight + kUnitListVisibleRows, true);
    RequestBgMapUpload(1);
    s->inputState = kUnitListScrollingDown;
  } else {
    ++s->cursorRow;
  }
}

void StepUp(UnitListState* s) {
  if (s->selectedIndex == 0) return;
  --s->selectedIndex;
  Sound(kSoundCursor);
  if (s->cursorRow <= 1 && s->scrollY >= kUnitListRowHeight) {
    DrawUnitListRow(s, RowsMap(), s->scrollY / kUnitListRowHeight - 1, true);
    RequestBgMapUpload(1);
    s->inputState = kUnitListScrollingUp;
    if (s->cursorRow == 0) {
      ++s->selectedIndex;
      s->cursorRow = 1;
    }
  } else if (s->cursorRow > 0) {
    --s->cursorRow;
  }
}

void ApplyAnimationModeKey(UnitListState* s, int step) {
  MapUnit* unit = sUnitList[s->selectedIndex]->unit;
  if (!CycleUnitBattleDisplay(unit, step)) {
    Sound(kSoundRefused);
    return;
  }
  DrawUnitListRow(s, RowsMap(), s->selectedIndex, false);
  RequestBgMapUpload(1);
  Sound(kSoundConfirm);
}

// A step never passes the row boundary it reaches, so that L taken or let
// go while the rows move still brings them to rest on the next row.
void ContinueScroll(UnitListState* s) {
  const int step = 4 * s->scrollSpeed;
  const int y = s->scrollY;
  const int offRow = y % kUnitListRowHeight;
  if (s->inputState == kUnitListScrollingDown) {
    const int boundary = y - offRow + kUnitListRowHeight;
    s->scrollY = static_cast<uint16_t>(y + step < boundary ? y + step : boundary);
  } else {
    const int boundary = offRow != 0 ? y - offRow : y - kUnitListRowHeight;
    s->scrollY = static_cast<uint16_t>(y - step > boundary ? y - step : boundary);
  }
  if (s->scrollY % kUnitListRowHeight == 0) {
    s->inputState = kUnitListRows;
    UpdateIconCache(s);
  }
}

// The list's routine, every frame.
void UnitListLoop(Proc* list) {
  UnitListState* s = StateOf(list);
  const KeyState* keys = gKeyState;
  s->scrollSpeed = (keys->held & kKeyL) ? 2 : 1;
  s->heldFrame ^= 1;
  if (s->inputState == kUnitListScrollingDown || s->inputState == kUnitListScrollingUp) {
    ContinueScroll(s);
    SetBgScroll(0, 0, (s->scrollY + kRowsScrollBase) & 0xFF);
    // B leaves in every state, a scroll included.
    if (keys->newPresses & kKeyB) EndList(list);
    return;
  }
  SetBgScroll(0, 0, (s->scrollY + kRowsScrollBase) & 0xFF);
  if (s->inputState == kUnitListHeading) {
    HandleUnitListInput(list);
    return;
  }
  if (s->inputState == kUnitListBackFromStatus) s->inputState = kUnitListRows;
  const uint16_t pressed = keys->newPresses;
  if (pressed & kKeyB) {
    EndList(list);
    return;
  }
  if (sUnitListCount == 0) return;
  if (pressed & kKeyR) {
    ProcGotoLabel(list, kUnitListLabelStatus);
    return;
  }
  if (s->listMode == kUnitListModeAnimations) {
    if (pressed & (kKeyA | kKeyRight)) {
      ApplyAnimationModeKey(s, 1);
      return;
    }
    if (pressed & kKeyLeft) {
      ApplyAnimationModeKey(s, 2);
      return;
    }
  } else if (pressed & kKeyA) {
    if (s->listMode == kUnitListModeMap) {
      SetStatusScreenLastUnit(sUnitList[s->selectedIndex]->unit->id);
      Sound(kSoundConfirm);
      ProcStopRoutine(list);
      return;
    }
    if (s->listMode == kUnitListModePrep) {
      ToggleUnitListDeployment(list, s);
      return;
    }
  }
  const bool fast = (keys->held & kKeyL) != 0;
  const uint16_t moves = keys->repeated | (fast && s->heldFrame ? keys->held : 0);
  if ((pressed & kKeyUp) && s->selectedIndex == 0) {
    Sound(kSoundCursor);
    s->inputState = kUnitListHeading;
    return;
  }
  if (moves & kKeyDown) {
    StepDown(s);
    return;
  }
  if (moves & kKeyUp) {
    StepUp(s);
    return;
  }
  if (s->listMode == kUnitListModeAnimations) return;
  if ((keys->repeated & kKeyRight) && s->currentPage < s->listPageCount) {
    s->headerColumn = 0;
    StartPageTurn(list, s, 1);
  } else if ((keys->repeated & kKeyLeft) && s->currentPage >= 2) {
    s->headerColumn = 0;
    StartPageTurn(list, s, -1);
  }
}

void StartInputLoop(Proc* list) { ProcSetRoutine(list, UnitListLoop); }

// --- The page turn.

void CopySlide(const UnitListState* s, bool incoming) {
  const int progress = s->turnProgress;
  const int direction = s->targetPage > s->turnOldPage ? 1 : -1;
  // Old page: leaves towards the turn; new page: comes from the other side.
  const int shift = incoming ? direction * (kSlideEnd - progress) : -direction * progress;
  uint16_t* rows = RowsMap();
  uint16_t* headings = BgMapBuffer(2) + kHeadingTileRow * 32;
  for (int r = 0; r < kListRowsMapRows; ++r) {
    for (int c = kSlideFirstColumn; c < kSlideFirstColumn + kSlideColumns; ++c) {
      const int from = c - shift;
      const bool inside = from >= kSlideFirstColumn && from < kSlideFirstColumn + kSlideColumns;
      rows[r * 32 + c] = inside ? sUnitListSlideRows[r * 32 + from] : 0;
      if (r < 2) headings[r * 32 + c] = inside ? sUnitListSlideHeadings[r * 32 + from] : 0;
    }
  }
  RequestBgMapUpload(5);
}

void DrawPageOffScreen(UnitListState* s) {
  std::memset(sUnitListSlideRows, 0, sizeof sUnitListSlideRows);
  std::memset(sUnitListSlideHeadings, 0, sizeof sUnitListSlideHeadings);
  std::memcpy(sUnitListSlideRows, RowsMap(), sizeof sUnitListSlideRows);
  DrawVisibleRows(s, sUnitListSlideRows, false);
  DrawHeadings(s, sUnitListSlideHeadings);
}

void PageTurnStart(Proc* list) {
  UnitListState* s = StateOf(list);
  s->turnOldPage = s->currentPage;
  s->turnProgress = 0;
  s->turnFrame = 0;
  s->turnIncoming = 0;
  DrawPageOffScreen(s);
}

void PageTurnStep(Proc* list) {
  UnitListState* s = StateOf(list);
  if (!s->turnIncoming) {
    s->turnProgress = static_cast<uint8_t>(s->turnProgress + kSlideOut[s->turnFrame++]);
    if (s->turnProgress > kSlideEnd || s->turnFrame >= std::size(kSlideOut)) s->turnProgress = kSlideEnd;
    CopySlide(s, false);
    if (s->turnProgress < kSlideEnd) return;
    s->currentPage = s->targetPage;
    ResetIconCache(s);
    ResetIconSlots();
    ShowUnitListPageTitle(s->sortKey);
    DrawPageOffScreen(s);
    DrawPageNumber(s);
    s->turnIncoming = 1;
    s->turnFrame = 0;
    s->turnProgress = 0;
    CopySlide(s, true);
    return;
  }
  s->turnProgress = static_cast<uint8_t>(s->turnProgress + kSlideIn[s->turnFrame++]);
  if (s->turnProgress > kSlideEnd || s->turnFrame >= std::size(kSlideIn)) s->turnProgress = kSlideEnd;
  CopySlide(s, true);
  if (s->turnProgress < kSlideEnd) return;
  UpdateIconCache(s);
  ProcStopRoutine(list);
}

// --- "bmview".

// The view's sprites are single objects of the list's graphics (sprite tile
// 0x240) and its page headings (0x2C0). The row cursor bar is a left end,
// middle pieces 16 pixels apart and a right end, in the palette whose colour
// 14 is the cycling highlight; it lies under the rows' text.
constexpr int kListObjTile = 0x240;
constexpr int kListHeadingObjTile = 0x2C0;
constexpr int kListBarPalette = 9;
constexpr int kListSpritePalette = 10;
constexpr int kListBarPriority = 1 << 10;
constexpr int kListBarLeftTile = kListObjTile;
constexpr int kListBarMiddleTile = kListObjTile + 2;
constexpr int kListBarRightTile = kListObjTile + 4;
constexpr int kListSortArrowTile = kListObjTile + 6;
constexpr int kListPageArrowTile = kListObjTile + 8;  // six spin frames
constexpr int kListBarX = 4;
constexpr int kListBarY = 64;
constexpr int kListBarMiddlePieces = 13;
constexpr int kListSortArrowX = 226;
constexpr int kListSortArrowY = 7;
constexpr int kListSortArrowBob[] = {0, 1, 2, 1};  // a step every 8 frames
constexpr int kListHeadingX = 16;
constexpr int kListHeadingY = 8;
constexpr int kListLastHeading = 6;  // pages 6 to 9 share one
constexpr int16_t kListArrowHomeX[2] = {7, 225};
constexpr int kListArrowJumpX[2] = {1, 231};
constexpr int kListArrowY = 40;

struct UnitListViewProc {
  PageArrowSpin arrows;
  uint16_t frames;
};

int ListSprite(int palette, int tile) { return palette << 12 | tile; }

void DrawRowCursorBar(int row) {
  const int y = kListBarY + kUnitListRowHeight * row;
  const uint16_t* piece = SpritePieceList(kPiece16x16, kFlipNone);
  QueueSprite(kListUnitSpriteLayer, kListBarX, y, piece,
              ListSprite(kListBarPalette, kListBarLeftTile) | kListBarPriority);
  for (int i = 1; i <= kListBarMiddlePieces; ++i) {
    QueueSprite(kListUnitSpriteLayer, kListBarX + 16 * i, y, piece,
                ListSprite(kListBarPalette, kListBarMiddleTile) | kListBarPriority);
  }
  QueueSprite(kListUnitSpriteLayer, kListBarX + 16 * (kListBarMiddlePieces + 1), y, piece,
              ListSprite(kListBarPalette, kListBarRightTile) | kListBarPriority);
}

// The sort arrow, the page's heading and the page arrows.
void DrawViewMarks(UnitListViewProc* view, UnitListState* s) {
  const int bob = kListSortArrowBob[view->frames / 8 % std::size(kListSortArrowBob)];
  QueueSprite(kListUnitSpriteLayer, kListSortArrowX, kListSortArrowY + bob,
              SpritePieceList(kPiece16x16, s->sortDirection ? kFlipV : kFlipNone),
              ListSprite(kListSpritePalette, kListSortArrowTile));
  const int heading = s->currentPage < kListLastHeading ? s->currentPage : kListLastHeading;
  QueueSprite(kListUnitSpriteLayer, kListHeadingX, kListHeadingY, SpritePieceList(kPiece32x16, kFlipNone),
              ListSprite(kListSpritePalette, kListHeadingObjTile + 4 * heading));
  if (s->listMode == kUnitListModeAnimations) return;
  // Any new left or right press kicks its arrow, whether it turns a page or
  // moves along the headings.
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyLeft) KickPageArrow(&view->arrows, 0, kListArrowJumpX[0]);
  if (pressed & kKeyRight) KickPageArrow(&view->arrows, 1, kListArrowJumpX[1]);
  int frames[2];
  StepPageArrowSpin(&view->arrows, kListArrowHomeX, frames);
  const bool shown[2] = {s->currentPage > 1, s->currentPage < s->listPageCount};
  for (int i = 0; i < 2; ++i) {
    if (!shown[i]) continue;
    QueueSprite(kListUnitSpriteLayer, view->arrows.x[i], kListArrowY,
                SpritePieceList(kPiece8x16, i == 0 ? kFlipNone : kFlipH),
                ListSprite(kListSpritePalette, kListPageArrowTile + 2 * frames[i]));
  }
}

void UnitListViewStart(Proc* view) {
  UnitListViewProc* v = ProcUserArea<UnitListViewProc>(view);
  *v = {};
  DecompressBounded(ConsoleAddress<const uint8_t>(kSmallArrowTiles),
                    ConsoleAddress<uint8_t>(kListSmallTilesVram), kListSmallTilesBytes);
  ResetPageArrowSpin(&v->arrows, kListArrowHomeX);
}

void UnitListViewStep(Proc* view) {
  Proc* list = view->parent;
  if (ProcIsTree(list)) return;
  UnitListState* s = StateOf(list);
  UnitListViewProc* v = ProcUserArea<UnitListViewProc>(view);
  ++v->frames;
  if (s->scrollBar) {
    MenuScrollBarState* bar = ProcUserArea<MenuScrollBarState>(s->scrollBar);
    bar->height = kListScrollBarHeight;
    bar->offset = s->scrollY;
    bar->totalRows = static_cast<uint16_t>(sUnitListCount);
    bar->visibleRows = kUnitListVisibleRows;
  }
  if (s->inputState == kUnitListHeading) {
    // The hand's column is on the page being turned to: a left turn puts it
    // on that page's last column, which the page still shown may not have.
    DrawPointingHand(HeadingX(s->targetPage, s->headerColumn), kHeadingHandY);
  } else {
    DrawRowCursorBar(s->cursorRow);
  }
  DrawViewMarks(v, s);
  // Background 0 stays clipped to the rows area; while the rows scroll a
  // second window covers the top of the screen beside it.
  const bool scrolling = s->inputState == kUnitListScrollingDown || s->inputState == kUnitListScrollingUp;
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = kListViewWindowX;
  d.windowV[0] = kListViewWindowRowsY;
  d.windowH[1] = kListViewWindowX;
  d.windowV[1] = kListViewWindowTopY;
  d.displayControl = static_cast<uint16_t>((d.displayControl & ~kListWindow1Enable) | kListWindow0Enable |
                                           (scrolling ? kListWindow1Enable : 0));
  // The highlight steps through the window colour's ramp while the rows
  // are still, and holds its ninth colour while they scroll.
  if (scrolling) {
    s->highlightStep = kListHighlightScrollStep * kListHighlightFrames;
  } else {
    s->highlightStep =
        static_cast<uint8_t>((s->highlightStep + 1) % (kHighlightRampColors * kListHighlightFrames));
  }
  gPaletteBuffer[kListHighlightColorIndex] = gHighlightColorRamp[s->highlightStep / kListHighlightFrames];
  RequestPaletteUpload();
  // The map sprites of the visible units, one more while the rows scroll.
  const int first = s->scrollY / kUnitListRowHeight;
  const int shown = kUnitListVisibleRows + (scrolling ? 1 : 0);
  for (int i = first; i < first + shown && i < sUnitListCount; ++i) {
    PutUnitCellFigure(kListUnitSpriteLayer, kListUnitSpriteX,
                      56 + kUnitListRowHeight * (i - first) - s->scrollY % 16, sUnitList[i]->unit);
  }
  // The map's own animation is held while the list shows, so the list
  // moves its sprites' idle frames itself.
  UpdateMapSpriteAnimFrame();
}

void EndViewStep(Proc*) {}

}  // namespace

const ProcCommand kUnitListViewScript[] = {
    ProcCmdName("bmview"),
    ProcCmdSetOnEnd(EndViewStep),
    ProcCmdCall(UnitListViewStart),
    ProcCmdSetRoutine(UnitListViewStep),
    ProcCmdEnd(),
};

// Labels are found from the start up to the first end command, so the
// leaving part, which ends, comes last in each script.

// The map script: from the map menu.
const ProcCommand kUnitListMapScript[] = {
    ProcCmdName("bmenu"),
    ProcCmdCall(UnitListInitState),
    ProcCmdSetTag(kUnitListTag),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(LockMapAnimationsStep),
    ProcCmdCall(UnitListEnter),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdLabel(kUnitListLabelInput),
    ProcCmdCall(BlendRowsStep),
    ProcCmdCall(StartInputLoop),
    ProcCmdYield(),
    ProcCmdGoto(kUnitListLabelLeave),
    ProcCmdLabel(kUnitListLabelPageTurn),
    ProcCmdCall(PageTurnStart),
    ProcCmdSetRoutine(PageTurnStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelStatus),
    ProcCmdCall(OpenStatusScreenStep),
    ProcCmdYield(),
    ProcCmdCall(AfterStatusStep),
    ProcCmdYield(),
    ProcCmdCall(ShowLayersStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelLeave),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(UnitListExit),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdCall(EndMovingUnitsStep),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

// The preparations script, also the link arena's.
const ProcCommand kUnitListPrepScript[] = {
    ProcCmdName("bmenu"),
    ProcCmdCall(UnitListInitState),
    ProcCmdYield(),
    ProcCmdCall(UnitListEnter),
    ProcCmdCall(FadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdLabel(kUnitListLabelInput),
    ProcCmdCall(BlendRowsStep),
    ProcCmdCall(StartInputLoop),
    ProcCmdYield(),
    ProcCmdGoto(kUnitListLabelLeave),
    ProcCmdLabel(kUnitListLabelPageTurn),
    ProcCmdCall(PageTurnStart),
    ProcCmdSetRoutine(PageTurnStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelStatus),
    ProcCmdCall(OpenStatusScreenStep),
    ProcCmdYield(),
    ProcCmdCall(AfterStatusStep),
    ProcCmdYield(),
    ProcCmdCall(ShowLayersStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelLeave),
    ProcCmdCall(FadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(UnitListExit),
    ProcCmdEnd(),
};

// The animation script of the options' per-unit battle display: no pages.
const ProcCommand kUnitListAnimationScript[] = {
    ProcCmdCall(UnitListInitState),
    ProcCmdYield(),
    ProcCmdCall(UnitListEnter),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdLabel(kUnitListLabelInput),
    ProcCmdCall(BlendRowsStep),
    ProcCmdCall(StartInputLoop),
    ProcCmdYield(),
    ProcCmdGoto(kUnitListLabelLeave),
    ProcCmdLabel(kUnitListLabelStatus),
    ProcCmdCall(OpenStatusScreenStep),
    ProcCmdYield(),
    ProcCmdCall(AfterStatusStep),
    ProcCmdYield(),
    ProcCmdCall(ShowLayersStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelLeave),
    ProcCmdCall(UnitListExit),
    ProcCmdEnd(),
};

const ProcCommand kUnitListWorldMapScript[] = {
    ProcCmdName("bmenu"),
    ProcCmdCall(UnitListInitState),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(UnitListEnter),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdLabel(kUnitListLabelInput),
    ProcCmdCall(BlendRowsStep),
    ProcCmdCall(StartInputLoop),
    ProcCmdYield(),
    ProcCmdGoto(kUnitListLabelLeave),
    ProcCmdLabel(kUnitListLabelPageTurn),
    ProcCmdCall(PageTurnStart),
    ProcCmdSetRoutine(PageTurnStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelStatus),
    ProcCmdCall(OpenStatusScreenStep),
    ProcCmdYield(),
    ProcCmdCall(AfterStatusStep),
    ProcCmdYield(),
    ProcCmdCall(ShowLayersStep),
    ProcCmdGoto(kUnitListLabelInput),
    ProcCmdLabel(kUnitListLabelLeave),
    ProcCmdCall(UnitListExit),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

// --- The link arena's team.

EWRAM_DATA uint8_t gArenaTeamMemberList[kArenaTeamSize];

void AppendArenaTeamMember(int character) {
  for (uint8_t& member : gArenaTeamMemberList) {
    if (member == 0) {
      member = static_cast<uint8_t>(character);
      return;
    }
  }
}

void RemoveArenaTeamMember(int character) {
  for (int n = 0; n < kArenaTeamSize; ++n) {
    if (gArenaTeamMemberList[n] != character) continue;
    for (int m = n; m + 1 < kArenaTeamSize; ++m) gArenaTeamMemberList[m] = gArenaTeamMemberList[m + 1];
    gArenaTeamMemberList[kArenaTeamSize - 1] = 0;
    return;
  }
}

void ClearArenaTeamMemberList() { std::memset(gArenaTeamMemberList, 0, sizeof gArenaTeamMemberList); }

// --- Public routines.

int GetLanguageTableByte(int page, int column) {
  const uint32_t at =
      kColumnAdjustTable +
      static_cast<uint32_t>(kColumnAdjustPageBytes * page + kUnitListPageColumns * TextLanguage() + column);
  const auto adjust = static_cast<int8_t>(*ConsoleAddress<const uint8_t>(at));
  return adjust + static_cast<int>(kUnitListColumns[page][column].x);
}

// The leader is the route's lord unless that lord is away from the field on
// a chapter of the world map's nodes; then the first player unit present
// leads.
int GetPartyLeaderCharacter() {
  const int lord = gPlayState.route == 3 ? 15 : 1;
  if (gPlayState.chapter == 5) return 15;
  if (GetChapterNodeKind() == kStoryNode) return lord;
  const MapUnit* lordUnit = FindUnitByCharacter(lord);
  if (lordUnit && !(lordUnit->state & kUnitUndeployed)) return lord;
  for (int id = 1; id < kSideOther; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & kUnitsAbsentMask)) return UnitCharacterNumber(unit);
  }
  return lord;
}

namespace {

Proc* StartList(const ProcCommand* script, Proc* parent, uint8_t mode) {
  sUnitListStartMode = mode;
  sUnitListStartLimit = static_cast<uint8_t>(mode != kUnitListModePrep ? 0
                                             : IsLinkArenaMode()       ? kLinkArenaDeployLimit
                                                                       : CountChapterPlayerUnits());
  return ProcSpawnBlockingOrTree3(script, parent);
}

}  // namespace

void StartUnitListScreen() { StartList(kUnitListMapScript, nullptr, kUnitListModeMap); }

void StartUnitListFromPrep(Proc* parent) {
  Proc* list = StartList(kUnitListPrepScript, parent, kUnitListModePrep);
  UnitListState* s = StateOf(list);
  s->deployLimit =
      static_cast<uint8_t>(IsLinkArenaMode() ? kLinkArenaDeployLimit : CountChapterPlayerUnits());
  s->deployedCount = 0;
}

void StartUnitListForAnimations(Proc* parent) {
  StartList(kUnitListAnimationScript, parent, kUnitListModeAnimations);
}

void StartUnitListFromLinkArena(Proc* parent) {
  StartList(kUnitListPrepScript, parent, kUnitListModeLinkArena);
}

void StartUnitListFromWorldMap(Proc* parent) {
  ResetMapSpriteCache();
  StartList(kUnitListWorldMapScript, parent, kUnitListModeWorldMap);
}

void BuildUnitList(UnitListState* s) {
  sUnitListCount = 0;
  s->deployedCount = 0;
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    if (s->listMode == kUnitListModePrep) {
      if (!IsPrepParticipant(unit)) continue;
    } else if (unit->state & (kUnitDead | kUnitUndeployed | kUnitGone)) {
      continue;
    }
    UnitListEntry* e = &sUnitListEntries[sUnitListCount];
    e->unit = unit;
    ComputeBattleStatsForDisplay(unit, -1);
    // Kept: each figure keeps only its low byte; 255 reads as "none".
    const auto low = [](int value) {
      return static_cast<int16_t>((value & 0xFF) == 0xFF ? -1 : value & 0xFF);
    };
    e->attack = low(gBattleActor.attack);
    e->hit = low(gBattleActor.hit);
    e->avoid = low(gBattleActor.avoid);
    int supports = 0;
    for (int slot = 0; slot < GetSupportPartnerCount(unit) && slot < kSupportSlots; ++slot) {
      if (GetSupportGrowthRate(unit, slot) != 0) ++supports;
    }
    e->supportCount = static_cast<uint8_t>(supports);
    if (supports > 3) {
      // Bounded by the table's last page, whatever a character's list holds.
      int pages = (supports - 1) / kSupportsPerPage + kUnitListFirstSupportsPage;
      if (pages > kUnitListLastPage) pages = kUnitListLastPage;
      if (pages > s->listPageCount) s->listPageCount = static_cast<uint8_t>(pages);
    }
    GetMapSpriteTile(UnitMapSpriteId(unit));
    if (Deployed(unit)) ++s->deployedCount;
    sUnitList[sUnitListCount] = e;
    ++sUnitListCount;
  }
}

int UnitListCount() { return sUnitListCount; }
UnitListEntry* UnitListAt(int index) {
  return index >= 0 && index < sUnitListCount ? sUnitList[index] : nullptr;
}

int FindUnitListIndex(const MapUnit* unit) {
  for (int i = 0; i < sUnitListCount; ++i) {
    if (unit && sUnitList[i]->unit == unit) return i;
  }
  return -1;
}

int SortUnitListByKey(int key, int direction) {
  if (key < 1 || key > kUnitListSortKeys || sUnitListCount < 2) return 0;
  const bool descending = NaturallyAscending(key) == (direction != 0);
  bool moved = BubbleSort(key, descending, false);
  // Key 1 orders by the acted bit after the character byte: units that have
  // not acted first in the natural order.
  if (key == 1) moved = BubbleSort(key, direction != 0, true) || moved;
  return moved ? 1 : 0;
}

void ShowUnitListPageTitle(int key) {
  TextLine* title = &sUnitListText.title;
  ClearTextLine(title);
  for (int page = 0; page < kUnitListPages; ++page) {
    for (const UnitListPageColumn& column : kUnitListColumns[page]) {
      if (static_cast<int>(column.sortKey) != key || column.headingTextId == 0) continue;
      DrawTextAt(title, 0, kListColorNormal, GetMessageText(static_cast<int>(column.headingTextId)));
      PutTextLineOnMap(title, BgMapBuffer(2) + kTopBandRow * 32 + kTitleColumn);
      RequestBgMapUpload(4);
      return;
    }
  }
}

void ReadSavedUnitListSort(uint8_t* key, uint8_t* direction) {
  const uint8_t saved = gPlayState.unitListState[1];
  if (saved == 0) return;
  const int savedKey = saved & 0x7F;
  // A byte from a save that names no key reads as the first key, as a 0 does.
  if (savedKey < 1 || savedKey > kUnitListSortKeys) {
    *key = 1;
    *direction = 0;
    return;
  }
  *key = static_cast<uint8_t>(savedKey);
  *direction = (saved & kSortDirectionBit) ? 1 : 0;
}

int ReadSavedUnitListPage() {
  const uint8_t saved = gPlayState.unitListState[0];
  if (saved < kSavedPageFirstByte) return 0;
  if (saved >= kSavedPageSupportsByte) return kUnitListFirstSupportsPage;
  return saved >> kSavedPageShift;
}

void ShowUnitListEntry(UnitListState* s, int index) {
  if (index < 0 || index >= sUnitListCount) return;
  const int count = sUnitListCount;
  s->selectedIndex = static_cast<uint8_t>(index);
  if (index == 0) {
    s->cursorRow = 0;
    s->scrollY = 0;
    return;
  }
  if (index == count - 1) {
    if (count <= kUnitListVisibleRows) {
      s->cursorRow = static_cast<uint8_t>(index);
      s->scrollY = 0;
    } else {
      s->cursorRow = kUnitListVisibleRows - 1;
      s->scrollY =
          static_cast<uint16_t>(kUnitListRowHeight * count - kUnitListRowHeight * kUnitListVisibleRows);
    }
    return;
  }
  const int line = index - s->scrollY / kUnitListRowHeight;
  if (line >= 1 && line <= 4) {
    s->cursorRow = static_cast<uint8_t>(line);
  } else if (line <= 0) {
    s->cursorRow = 1;
    s->scrollY = static_cast<uint16_t>(kUnitListRowHeight * index - kUnitListRowHeight);
  } else {
    s->cursorRow = 4;
    s->scrollY = static_cast<uint16_t>(kUnitListRowHeight * index - 4 * kUnitListRowHeight);
  }
}

void SetupUnitListScreen(Proc* list) {
  UnitListState* s = StateOf(list);
  ShowAllLayers();
  InstallVCountHandler(nullptr);
  ConfigureBackgrounds(nullptr);
  InitDefaultFont();
  ResetIconSlots();
  ApplyMapSpritePalettes();
  // The pointing hand's colours: a screen that opens the list after a fade
  // to black (Pick Units' Select) has left them black.
  ReloadMapUiPalette();
  StartTextColorCycle(list);
  s->listPageCount = kUnitListFirstSupportsPage;
  BuildUnitList(s);

  if (!(s->listMode == kUnitListModePrep && !s->sortedByUser)) {
    uint8_t key = s->sortKey;
    uint8_t direction = s->sortDirection;
    const uint8_t saved = gPlayState.unitListState[1];
    ReadSavedUnitListSort(&key, &direction);
    if (saved != 0) {
      s->sortKey = key;
      s->sortDirection = s->nextSortDirection = direction;
    }
    if (s->inputState != kUnitListBackFromStatus && s->listMode != kUnitListModeAnimations) {
      const int page = ReadSavedUnitListPage();
      if (page != 0) s->currentPage = s->targetPage = static_cast<uint8_t>(page);
    }
    SortUnitListByKey(s->sortKey, s->sortDirection);
  }

  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  LoadIconPalettes(4);
  DecompressBounded(ConsoleAddress<const uint8_t>(kListSpriteGraphics),
                    ConsoleAddress<uint8_t>(kListSpriteGraphicsVram), kListGraphicsBytes);
  const uint32_t headings = kListHeadingTables[s->listMode == kUnitListModeAnimations ? 0 : 1];
  if (const void* graphics = RomAddressTableData(headings, TextLanguage(), 4, "unit list headings"))
    DecompressBounded(graphics, ConsoleAddress<uint8_t>(kListHeadingVram), kListGraphicsBytes);
  LoadPaletteData(ConsoleAddress<const uint16_t>(kPageArrowPalette), kListSpritePalettesFirst * 32,
                  kListSpritePalettesBytes);
  LoadHighlightColorRamp();
  CopyRomTileBlock(kListFrameMap, BgMapBuffer(1), kListFrameBase, SharedWorkBuffer(), kListGraphicsBytes);
  // The window skin's tiles wait in the scratch area for the vertical blank:
  // they are queued after the frame map has passed through it.
  LoadWindowSkinByIndex(-1);

  ResetFontTiles();
  for (int n = 0; n < kRowTextSlots; ++n) {
    InitTextLine(&sUnitListText.names[n], 5);
    InitDoubleBufferedTextLine(&sUnitListText.figures[n], 8);
    InitTextLine(&sUnitListText.wide[n], 7);
    InitTextLine(&sUnitListText.narrow[n], 5);
  }
  // The headings' line takes the last font columns: a long heading in a
  // page's last column draws past the line's end into the columns after it,
  // which no other line uses (the sort title's, were it allocated after).
  InitTextLine(&sUnitListText.title, 8);
  InitTextLine(&sUnitListText.headings, kHeadingLineTiles);
  ShowUnitListPageTitle(s->sortKey);

  if (s->inputState == kUnitListBackFromStatus) {
    ShowUnitListEntry(s, FindUnitListIndex(GetStatusScreenLastUnit()));
    s->inputState = kUnitListRows;
  } else if (s->listMode == kUnitListModePrep) {
    const int character = GetRememberedPrepCharacter();
    for (int i = 0; i < sUnitListCount; ++i) {
      if (UnitCharacterNumber(sUnitList[i]->unit) == character) {
        ShowUnitListEntry(s, i);
        break;
      }
    }
  }

  // The fixed label (message 1223) is the name column's heading: the
  // headings draw it at that column, left of the columns the pages slide
  // over, so it stays as they turn. The top band holds the sort title.
  ResetIconCache(s);
  DrawVisibleRows(s, RowsMap(), true);
  DrawPageNumber(s);
  DrawHeadings(s, BgMapBuffer(2) + kHeadingTileRow * 32);
  SetBgScroll(0, 0, (s->scrollY + kRowsScrollBase) & 0xFF);
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, kListBgPriorities[bg]);
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = kListSetupWindowX;
  d.windowV[0] = kListViewWindowRowsY;
  d.windowIn = kListWindowInside;
  d.windowOut = kListWindowOutsideNoRows;
  d.displayControl |= kListWindow0Enable;
  // The small arrow tiles go below the frame, under the screen's lower
  // edge; the block is kept to the rows the map has left.
  DecompressBounded(ConsoleAddress<const uint8_t>(kSmallArrowTiles),
                    BgMapBuffer(1) + kListBelowFrameRow * kListMapStride,
                    sizeof(uint16_t) * kListMapStride * (kListRowsMapRows - kListBelowFrameRow));
  LoadPaletteData(ConsoleAddress<const uint16_t>(kMenuSpritePalette), kListFramePalette * 32, 32);
  RequestBgMapUpload(7);
  s->view = ProcSpawn(kUnitListViewScript, list);
  if (s->scrollBar) ProcTerminate(s->scrollBar);
  s->scrollBar = StartMenuScrollBarAt(list, kListScrollBarX, kListScrollBarY, kListScrollBarGraphics,
                                      kListScrollBarPalette);
  StartScrollingBackdrop(list, nullptr, 14);
  LoadHelpBoxGfx(nullptr, -1);
}

bool CycleUnitBattleDisplay(MapUnit* unit, int step) {
  // Lords keep the display they have.
  if (UnitAbilities(unit) & kAbilityLord) return false;
  const uint32_t v = (unit->state & kUnitBattleDisplayMask) >> kUnitBattleDisplayShift;
  const uint32_t next = (v + static_cast<uint32_t>(step)) % 3;
  unit->state = (unit->state & ~kUnitBattleDisplayMask) | next << kUnitBattleDisplayShift;
  return true;
}

void ToggleUnitListDeployment(Proc* list, UnitListState* s) {
  MapUnit* unit = sUnitList[s->selectedIndex]->unit;
  if (unit->state & kUnitDeployLocked) {
    StartPrepNotice(0, 56 + kUnitListRowHeight * s->cursorRow, kNoticeLocked, list);
    return;
  }
  const int character = UnitCharacterNumber(unit);
  if (Deployed(unit)) {
    if (IsCharacterFixedInPrep(character)) {
      Sound(kSoundRefused);
      return;
    }
    unit->state |= kUnitActed | kUnitUndeployed;
    RemoveArenaTeamMember(character);
    DrawVisibleRows(s, RowsMap(), true);
    --s->deployedCount;
    Sound(kSoundCancel);
    return;
  }
  if (IsLinkArenaMode()) {
    if (!IsCharacterLinkArenaEligible(unit)) {
      StartPrepNotice(0, 56 + kUnitListRowHeight * s->cursorRow, kNoticeNotEligible, list);
      return;
    }
    if (!CanUnitFightInLinkArena(unit)) {
      StartPrepNotice(0, 56 + kUnitListRowHeight * s->cursorRow, kNoticeCannotFight, list);
      return;
    }
  }
  if (s->deployedCount >= s->deployLimit) {
    Sound(kSoundRefused);
    return;
  }
  unit->state &= ~(kUnitActed | kUnitUndeployed);
  AppendArenaTeamMember(character);
  DrawVisibleRows(s, RowsMap(), true);
  ++s->deployedCount;
  Sound(kSoundConfirm);
}
