#include "screens/status_pages.h"

#include <array>

#include "data/status_help_items.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/graphics/gauge.h"
#include "engine/graphics/numbers.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/text/face_portraits.h"
#include "flow/game_options.h"
#include "flow/screen_display.h"
#include "rules/battle_setup.h"
#include "rules/battle_unit.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/supports.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"

uint16_t gStatusPageText[kStatusPageBufferRows * 32];
uint16_t gStatusPageFrames[kStatusPageBufferRows * 32];

namespace {

// ---- Text lines ----

enum StatusLineId {
  kLineName,
  kLineClass,
  // Statistics: the twelve labels (the right column's rescue and status
  // lines also carry the partner's name and the status), the record line.
  kLineStatLabel0,
  kLineRecord = kLineStatLabel0 + 12,
  // Items: five item rows, five labels (the range label also carries the range).
  kLineItem0,
  kLineItemLabel0 = kLineItem0 + kUnitItemSlots,
  // Ranks and supports: one name per partner slot.
  kLineSupport0 = kLineItemLabel0 + 5,
  kLineCount = kLineSupport0 + kSupportSlots,
};

TextLine gStatusLines[kLineCount];

constexpr int kStatusNameColumns = 6;
constexpr int kStatusLabelColumns = 3;
constexpr int kStatusWideLabelColumns = 8;
// The rescue line from page column 9 to the page's last (17): the partner's
// name from x 24 keeps 48 pixels, the widest a name takes.
constexpr int kStatusRescueColumns = 9;
constexpr int kStatusRecordColumns = 12;
constexpr int kStatusItemColumns = 7;
constexpr int kStatusItemLabelColumns = 7;
// The right column's lines end at page column 14, where its figures do: the
// help hand stands past them (see kStatusItemsRightEndColumn).
constexpr int kStatusRightItemLabelColumns = 6;
constexpr int kStatusSupportColumns = 6;

// The panel's lines stay for the screen's whole run; a page's lines and
// special glyphs are handed out afresh from the columns the panel left each
// time a page is drawn. Every page's lines at once, with the digits of the
// figures at their limits, would run the default font's columns on into the
// panel frame's tiles (0x06004400), which show the glyphs then.
struct StatusColumnsMark {
  int columns;  // the font's first column after the panel's
  int glyphs;   // the special glyphs the panel rendered
  bool set;
};
StatusColumnsMark gStatusPanelMark;

void InitStatusPanelLines() {
  InitTextLine(&gStatusLines[kLineName], kStatusNameColumns);
  InitTextLine(&gStatusLines[kLineClass], kStatusPanelClassColumns);
}

void InitStatusPageLines(int page) {
  if (gStatusPanelMark.set) {
    CurrentFont()->nextFreeColumn = static_cast<uint16_t>(gStatusPanelMark.columns);
    TruncateSpecialGlyphCache(gStatusPanelMark.glyphs);
  }
  switch (page & 3) {
    case kStatusPageItems:
      for (int i = 0; i < kUnitItemSlots; ++i)
        InitTextLine(&gStatusLines[kLineItem0 + i], kStatusItemColumns);
      for (int i = 0; i < 5; ++i)
        InitTextLine(&gStatusLines[kLineItemLabel0 + i],
                     i < 2 ? kStatusItemLabelColumns : kStatusRightItemLabelColumns);
      break;
    case kStatusPageRanks:
      for (int i = 0; i < kSupportSlots; ++i)
        InitTextLine(&gStatusLines[kLineSupport0 + i], kStatusSupportColumns);
      break;
    default:
      for (int i = 0; i < 12; ++i) {
        // The right column's rescue (row 7) and status (row 11) lines are wide.
        const int columns = i == 9    ? kStatusRescueColumns
                            : i == 11 ? kStatusWideLabelColumns
                                      : kStatusLabelColumns;
        InitTextLine(&gStatusLines[kLineStatLabel0 + i], columns);
      }
      InitTextLine(&gStatusLines[kLineRecord], kStatusRecordColumns);
      break;
  }
}

uint16_t* Bg0At(int column, int row) { return BgMapBuffer(0) + row * 32 + column; }
uint16_t* Bg2At(int column, int row) { return BgMapBuffer(2) + row * 32 + column; }
uint16_t* PageText(int column, int row) { return gStatusPageText + row * 32 + column; }
uint16_t* PageFrames(int column, int row) { return gStatusPageFrames + row * 32 + column; }

// A label of a page: its line, its place, colour, x in the line and text.
struct StatusLabel {
  uint8_t line;
  uint8_t column;
  uint8_t row;
  uint8_t color;
  uint8_t x;
  uint16_t textId;  // 0: the line is only placed
};

void DrawStatusLabels(const StatusLabel* labels, int count) {
  for (int i = 0; i < count; ++i) {
    const StatusLabel& label = labels[i];
    TextLine* line = &gStatusLines[label.line];
    ClearTextLine(line);
    if (label.textId != 0) DrawTextAt(line, label.x, label.color, GetMessageText(label.textId));
    PutTextLineOnMap(line, PageText(label.column, label.row));
  }
}

// ---- Gauges ----

constexpr int kStatusGaugePixels = 41;  // for 30 points
constexpr int kStatusGaugePoints = 30;
constexpr int kStatusLuckCap = 30;
constexpr int kStatusMoveMax = 15;
constexpr int kStatusRankGaugePixels = 34;

// Background tiles of the gauges: six per figure, five by two per rank. They are
// drawn into background 2's tile block (video RAM's second block), where no
// icon of the page's text layer can land, in the room before the items
// page's picture (0x06008800): its first two tiles are the layer's empty
// ones, and the backdrop's tiles fill the block from 0x0600B000 on. The
// ranks page takes the statistics page's tiles: the two are never shown
// together, a page change clearing the old page before the new is drawn.
constexpr int kStatusGaugeFirstTile = 0x402;
constexpr int kStatusGaugeTiles = 6;
constexpr int kStatusRankGaugeTiles = 5;
constexpr int kStatusMoveGaugeTile = kStatusGaugeFirstTile + kStatusFigureCount * kStatusGaugeTiles;
constexpr int kStatusConGaugeTile = kStatusMoveGaugeTile + kStatusGaugeTiles;
constexpr int kStatusRankGaugeTile = kStatusGaugeFirstTile;
static_assert(kStatusConGaugeTile + kStatusGaugeTiles <= 0x440, "the gauges end before the picture");
constexpr int kStatusGaugePalette = 6 << 12;

// Where a gauge stands beside its figure, a design choice: the figure's
// line is 16 pixels, its digits (and a rank's letter) inked down into the
// lower of its two tile rows, and the lines follow one another with no row
// between. A gauge in that lower tile row, one row below the figure's first,
// ran through the digits ("-25-"); a gauge a row further down stood in the
// next line, nearer its figure than its own. So each gauge keeps to the
// blank rows a line leaves above or below its letters:
// - statistics: in the top five pixel rows of the figure's own line, above
//   its digits and its bonus; the left column's from page column 4, right
//   of the halved skill's and speed's falling markers (x 120-127 from y 38,
//   at the top of their lines); the right column's from column 11 as
//   given. Below the digits there is no room: a line's last rows and the
//   next line's first would take two rows of tiles per gauge, more than the
//   room before the items page's picture holds for eight, and the
//   constitution's would cross the aid's icon.
// - ranks: under the rank letter, in the line's rows 14-18 (the foot of its
//   lower tile row and the top of the next), which the next rank's letter
//   and icon leave blank; above the letter the right ranks' first gauge
//   would stand on the page number (8 x 8 at y 17, to y 24).
constexpr int kStatusFigureGaugeColumn = 4;
constexpr int kStatusRightGaugeColumn = 11;
constexpr int kStatusRankGaugeRows = 2;      // tile rows, from the line's lower one
constexpr int kStatusRankGaugeTopPixel = 6;  // within them: the line's row 14
static_assert(kStatusRankGaugeTile + 4 * kStatusRankGaugeRows * kStatusRankGaugeTiles <= 0x440,
              "the rank gauges end before the picture");

int GaugePixels(int points) { return points * kStatusGaugePixels / kStatusGaugePoints; }

bool IsObjectClass(const MapUnit* unit) {
  const int klass = UnitClassNumber(unit);
  return klass == kObjectClassA || klass == kObjectClassB;
}

// ---- Left panel ----

constexpr int kPanelPortraitTileBase = 0x4E0;
constexpr int kPanelPortraitPalette = 11;
constexpr uint32_t kAltPortraitState = 1u << 23;
constexpr int kPanelColumns = 12;
constexpr int kPanelNameWidth = 48;
constexpr int kPanelLevelGlyphs = 36;
constexpr int kPanelExpGlyph = 29;
constexpr int kPanelHpGlyphs = 34;
constexpr int kPanelHundredOrMore = 100;

// The panel's lines below the name, 16 pixels each: the class (row 12),
// the level (row 14), the experience (row 16) and the hit points (row 18,
// the screen's last). Each starts at column 3, so that its help hand
// stands in the screen's first 20 pixels, clear of the first letter at
// every phase of its wobble. Level and experience share no row: with both
// figures and the experience's hand between them a row needs 96 pixels,
// and the unit's figure and the fixed sprite take the room right of the
// two lines (x 56-95). The experience's glyph stands at column 3 under the
// level's label, its digits at columns 5-6 under the level's.
constexpr int kPanelClassRow = 12;
constexpr int kPanelLevelRow = 14;
constexpr int kPanelExpRow = 16;
constexpr int kPanelHpRow = 18;
constexpr int kPanelLabelColumn = 3;
constexpr int kPanelFigureColumn = 6;  // a figure's last digit
constexpr int kPanelSeparatorColumn = 7;
constexpr int kPanelMaxHpColumn = 9;

void PutPanelHp(int column, int value) {
  if (value >= kPanelHundredOrMore) {
    PrintSpecialGlyphPair(Bg0At(column - 1, kPanelHpRow), kStatusColorValue, kDashGlyph, kDashGlyph);
  } else {
    PrintNumber(Bg0At(column, kPanelHpRow), kStatusColorValue, value);
  }
}

void DrawStatusPanel(MapUnit* unit) {
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < kPanelColumns; ++column) {
      *Bg0At(column, row) = 0;
      *Bg2At(column, row) = 0;
    }
  }
  const char* name = GetMessageText(unit->character->nameTextId);
  PutStringInRoom(&gStatusLines[kLineName], Bg0At(3, 10), kStatusColorPlain, 0, kPanelNameWidth, 0, name);
  PutStringAt(&gStatusLines[kLineClass], Bg0At(kStatusPanelClassColumn, kPanelClassRow), kStatusColorPlain, 0,
              0, GetMessageText(unit->unitClass->nameTextId));
  PrintSpecialGlyphPair(Bg0At(kPanelLabelColumn, kPanelLevelRow), kStatusColorLabel, kPanelLevelGlyphs,
                        kPanelLevelGlyphs + 1);
  PrintNumber(Bg0At(kPanelFigureColumn, kPanelLevelRow), kStatusColorValue, unit->level);
  PutSpecialGlyph(Bg0At(kPanelLabelColumn, kPanelExpRow), kStatusColorLabel, kPanelExpGlyph);
  PrintNumberOrDashes(Bg0At(kPanelFigureColumn, kPanelExpRow), kStatusColorValue, unit->exp);
  PrintSpecialGlyphPair(Bg0At(kPanelLabelColumn, kPanelHpRow), kStatusColorLabel, kPanelHpGlyphs,
                        kPanelHpGlyphs + 1);
  PutPanelHp(kPanelFigureColumn, UnitHp(unit));
  PutSpecialGlyph(Bg0At(kPanelSeparatorColumn, kPanelHpRow), kStatusColorLabel, kSlashGlyph);
  PutPanelHp(kPanelMaxHpColumn, UnitMaxHp(unit));
}

// ---- Statistics page ----

constexpr uint16_t kTextPowerLabel = 1248;
constexpr uint16_t kTextMagicLabel = 1249;
constexpr uint16_t kTextRecordLabels[] = {1281, 1282, 1283};

int StatusRecordRightColumn(int label, int value) { return 3 + 4 * label + CountDecimalDigits(value); }

void DrawStatusFigure(MapUnit* unit, StatusFigure figure) {
  const int row = 1 + 2 * figure;
  const StatusFigureValues v = StatusFigureOf(unit, figure);
  PrintNumber(PageText(5, row), v.color, v.base);
  PrintPrefixedNumber(v.total - v.base, PageText(6, row));
  DrawGaugeTiles(kStatusGaugeFirstTile + kStatusGaugeTiles * figure, kStatusGaugeTiles,
                 PageFrames(kStatusFigureGaugeColumn, row), kStatusGaugePalette, v.gauge.length,
                 v.gauge.filled, v.gauge.extra);
}

void DrawStatisticsPage() {
  MapUnit* unit = gStatusScreen.unit;
  static const StatusLabel kLeft[] = {
      {kLineStatLabel0 + 1, 1, 3, kStatusColorLabel, 0, 1230},
      {kLineStatLabel0 + 2, 1, 5, kStatusColorLabel, 0, 1231},
      {kLineStatLabel0 + 3, 1, 7, kStatusColorLabel, 0, 1232},
      {kLineStatLabel0 + 4, 1, 9, kStatusColorLabel, 0, 1233},
      {kLineStatLabel0 + 5, 1, 11, kStatusColorLabel, 0, 1234},
      {kLineStatLabel0 + 6, 9, 1, kStatusColorLabel, 0, 1240},
      {kLineStatLabel0 + 7, 9, 3, kStatusColorLabel, 0, 1241},
      {kLineStatLabel0 + 8, 9, 5, kStatusColorLabel, 0, 1242},
      {kLineStatLabel0 + 9, 9, 7, kStatusColorLabel, 0, 1243},
      {kLineStatLabel0 + 10, 9, 9, kStatusColorLabel, 0, 1235},
      {kLineStatLabel0 + 11, 9, 11, kStatusColorLabel, 0, 1244},
  };
  const StatusLabel power = {kLineStatLabel0,   1, 1,
                             kStatusColorLabel, 0, UnitUsesMagic(unit) ? kTextMagicLabel : kTextPowerLabel};
  DrawStatusLabels(&power, 1);
  DrawStatusLabels(kLeft, static_cast<int>(std::size(kLeft)));
  for (int f = 0; f < kStatusFigureCount; ++f) DrawStatusFigure(unit, static_cast<StatusFigure>(f));

  // Movement.
  const int move = unit->unitClass->movement;
  PrintNumber(PageText(13, 1), move == kStatusMoveMax ? kStatusColorMax : kStatusColorValue, move);
  PrintPrefixedNumber(unit->moveBonus, PageText(14, 1));
  const StatusGauge moveGauge = StatusBonusGauge(GaugePixels(kStatusMoveMax), move, unit->moveBonus);
  DrawGaugeTiles(kStatusMoveGaugeTile, kStatusGaugeTiles, PageFrames(kStatusRightGaugeColumn, 1),
                 kStatusGaugePalette, moveGauge.length, moveGauge.filled, moveGauge.extra);
  // Constitution.
  const int con = unit->unitClass->constitution + unit->character->conBonus;
  const int conMax = unit->unitClass->maxConstitution;
  PrintNumber(PageText(13, 3), con == conMax ? kStatusColorMax : kStatusColorValue, con);
  PrintPrefixedNumber(unit->conBonus, PageText(14, 3));
  const StatusGauge conGauge = StatusBonusGauge(GaugePixels(conMax), con, unit->conBonus);
  DrawGaugeTiles(kStatusConGaugeTile, kStatusGaugeTiles, PageFrames(kStatusRightGaugeColumn, 3),
                 kStatusGaugePalette, conGauge.length, conGauge.filled, conGauge.extra);
  // Aid, with the rescue state's icon.
  PrintNumber(PageText(13, 5), kStatusColorValue, UnitAid(unit));
  DrawIcon(PageText(14, 5), RescueStateIconId(UnitAbilities(unit)), kIconPaletteBank << 12);
  // The rescue partner's name in the rescue label's line.
  TextLine* rescue = &gStatusLines[kLineStatLabel0 + 9];
  DrawTextAt(rescue, 24, kStatusColorValue, RescuePartnerName(unit));
  PutTextLineOnMap(rescue, PageText(9, 7));
  // Affinity.
  DrawIcon(PageText(12, 9), GetAffinityIcon(unit->character), kIconPaletteBank << 12);
  // Status, with the turns left. The line covers columns 9-16: it goes on
  // the page before the digit at its last column, which it would cover.
  TextLine* status = &gStatusLines[kLineStatLabel0 + 11];
  const int kind = UnitStatusKind(unit);
  const bool turnsShown = kind != kStatusPetrify && kind != 0;
  if (kind == kStatusPetrify) {
    DrawTextAt(status, 22, kStatusColorValue, GetMessageText(StatusNameTextId(0)));
  } else if (kind == 0) {
    DrawTextAt(status, 24, kStatusColorValue, GetMessageText(StatusNameTextId(0)));
  } else {
    DrawTextAt(status, 22, kStatusColorValue, UnitStatusNameText(unit));
  }
  PutTextLineOnMap(status, PageText(9, 11));
  if (turnsShown) PutNumberGlyphsSet2(PageText(16, 11), kStatusColorValue, unit->status >> 4 & 0xF);

  if (!StatusShowsPlayRecord(unit)) return;
  const CharacterRecord* record = GetCharacterRecord(UnitCharacterNumber(unit));
  TextLine* line = &gStatusLines[kLineRecord];
  ClearTextLine(line);
  for (int i = 0; i < 3; ++i)
    DrawTextAt(line, 32 * i, kStatusColorLabel, GetMessageText(kTextRecordLabels[i]));
  PutTextLineOnMap(line, PageText(3, 14));
  const int values[] = {static_cast<int>(ReadRecordField(record, kRecordBattles)),
                        static_cast<int>(ReadRecordField(record, kRecordKills)),
                        static_cast<int>(ReadRecordField(record, kRecordLosses))};
  for (int i = 0; i < 3; ++i) {
    PrintNumber(PageText(StatusRecordRightColumn(i, values[i]), 14), kStatusColorValue, values[i]);
  }
}

// ---- Items page ----

constexpr uint32_t kItemsFigureFrame = 0x08A91B1C;
constexpr uint32_t kItemsHighlightBar = 0x08A91B68;
constexpr int kItemsFrameBase = 0x3040;
constexpr int kEquippedGlyph = 53;
constexpr int kItemsLastUsableColor = 4;
constexpr uint32_t kUnitLastItemMarked = 1u << 12;
constexpr int kItemsPictureFirstTile = 0x60;
constexpr int kItemsPicturePalette = 7 << 12;
// The right column's figures (critical, avoid) end at page column 14 and the
// range at x 47 of its line (x 215 on the screen), a column short of the
// figures frame's last: the help hand pointing at that column stands past
// them, mirrored, its box (x 216-235) over the frame's edge. From the left of
// its labels it lay on the attack's and the hit's three digits, and the
// row's label, digits, hand and label, digits leave no 20 pixels for it
// there.
constexpr int kItemsRightFigureColumn = kStatusItemsRightEndColumn;
constexpr int kItemsRangeRight = 8 * (kItemsRightFigureColumn - 9 + 1) - 1;
// The right labels stand 2 pixels into their lines, not 6: no hand stands
// before them now, and the range label and the widest range ("3-15") share
// the line's 48 pixels, apart, only from there.
constexpr int kItemsRightLabelX = 2;

// Kept: the figures are stored as their low byte, so -1 shows dashes.
int StoredByte(int value) { return static_cast<uint8_t>(value); }

void DrawItemsPage() {
  MapUnit* unit = gStatusScreen.unit;
  LoadRomTileBlockToMap(kItemsFigureFrame, PageFrames(1, 11), kStatusPageBufferRows - 11, kItemsFrameBase);
  static const StatusLabel kLabels[] = {
      {kLineItemLabel0 + 0, 2, 13, kStatusColorLabel, 6, 1237},
      {kLineItemLabel0 + 1, 2, 15, kStatusColorLabel, 6, 1238},
      {kLineItemLabel0 + 2, 9, 11, kStatusColorLabel, kItemsRightLabelX, 1250},
      {kLineItemLabel0 + 3, 9, 13, kStatusColorLabel, kItemsRightLabelX, 1251},
      {kLineItemLabel0 + 4, 9, 15, kStatusColorLabel, kItemsRightLabelX, 1239},
  };
  DrawStatusLabels(kLabels, static_cast<int>(std::size(kLabels)));
  const bool object = IsObjectClass(unit);
  if (!object) {
    for (int slot = 0; slot < kUnitItemSlots && unit->items[slot] != 0; ++slot) {
      const int item = unit->items[slot];
      const bool last = slot + 1 == kUnitItemSlots || unit->items[slot + 1] == 0;
      int color = UnitMayUseItem(unit, item) ? kStatusColorPlain : kStatusColorGrey;
      if (last && (unit->state & kUnitLastItemMarked)) color = kItemsLastUsableColor;
      DrawItemEntryForStatus(&gStatusLines[kLineItem0 + slot], item, color, PageText(1, 1 + 2 * slot));
    }
  }
  const int slot = UnitActiveWeaponSlot(unit);
  int rangeItem = 0;
  if (!object && slot >= 0) {
    PutSpecialGlyph(PageText(16, 2 * slot + 1), kStatusColorPlain, kEquippedGlyph);
    LoadRomTileBlockToMap(kItemsHighlightBar, PageFrames(1, 2 * slot + 2),
                          kStatusPageBufferRows - (2 * slot + 2), kItemsFrameBase);
    rangeItem = unit->items[slot];
  }
  if (object) {
    PrintNumberOrDashes(PageText(8, 13), kStatusColorValue, -1);
    PrintNumberOrDashes(PageText(8, 15), kStatusColorValue, -1);
    PrintNumberOrDashes(PageText(kItemsRightFigureColumn, 13), kStatusColorValue, -1);
  } else {
    PrintNumberOrDashes(PageText(8, 13), kStatusColorValue, StoredByte(gBattleActor.attack));
    PrintNumberOrDashes(PageText(8, 15), kStatusColorValue, StoredByte(gBattleActor.hit));
    PrintNumberOrDashes(PageText(kItemsRightFigureColumn, 13), kStatusColorValue, gBattleActor.critical);
  }
  PrintNumberOrDashes(PageText(kItemsRightFigureColumn, 15), kStatusColorValue,
                      StoredByte(gBattleActor.avoid));
  // The range, right-aligned in the range label's line.
  TextLine* range = &gStatusLines[kLineItemLabel0 + 2];
  const char* text = GetMessageText(ItemRangeText(rangeItem));
  DrawTextAt(range, kItemsRangeRight - TextWidth(text), kStatusColorValue, text);
  PutTextLineOnMap(range, PageText(9, 11));
  for (int i = 0; i < 8; ++i) {
    *PageText(1 + i, 11) = static_cast<uint16_t>(kItemsPicturePalette | (kItemsPictureFirstTile + i));
    *PageText(1 + i, 12) = static_cast<uint16_t>(kItemsPicturePalette | (kItemsPictureFirstTile + 8 + i));
  }
}

// ---- Ranks and supports page ----

// The right ranks stand at column 11, not 9: the hand pointing at their
// icon needs 20 pixels before it, and from column 9 it lay on the left
// ranks' gauges (columns 3-7, to x 159). From column 11 its box runs x
// 164-183; the letter stands at column 15 and the gauge at columns 13-17,
// the page's last.
constexpr int kRankPlaces[4][2] = {{1, 1}, {1, 3}, {11, 1}, {11, 3}};
constexpr int kRankKinds[2][4] = {{0, 1, 2, 3}, {5, 6, 7, 4}};
constexpr int kRankIconPalette = 5 << 12;
constexpr int kSupportFirstRow = 6;

void DrawRanksPage() {
  MapUnit* unit = gStatusScreen.unit;
  const int* kinds = kRankKinds[UnitUsesMagic(unit) ? 1 : 0];
  for (int i = 0; i < 4; ++i) {
    const int column = kRankPlaces[i][0];
    const int row = kRankPlaces[i][1];
    const int exp = unit->weaponExp[kinds[i]];
    DrawIcon(PageText(column, row), kWeaponTypeIconBase + kinds[i], kRankIconPalette);
    PutSpecialGlyph(PageText(column + 4, row), StatusRankColor(exp), WeaponRankTableValue(exp));
    const StatusGauge gauge = StatusRankGauge(exp);
    DrawGaugeTilesRows(kStatusRankGaugeTile + kStatusRankGaugeRows * kStatusRankGaugeTiles * i,
                       kStatusRankGaugeTiles, kStatusRankGaugeRows, kStatusRankGaugeTopPixel,
                       PageFrames(column + 2, row + 1), kStatusGaugePalette, gauge.length, gauge.filled,
                       gauge.extra);
  }
  const int total = GetTotalSupportLevels(unit);
  int row = kSupportFirstRow;
  const int partners = GetSupportPartnerCount(unit);
  for (int slot = 0; slot < partners && slot < kSupportSlots; ++slot) {
    const int level = GetSupportLevel(unit, slot);
    if (level == 0) continue;
    const int partner = GetSupportPartner(unit, slot);
    DrawIcon(PageText(4, row), GetAffinityIconOfCharacter(partner), kIconPaletteBank << 12);
    const CharacterSheet* sheet = CharacterSheetOf(partner);
    TextLine* line = &gStatusLines[kLineSupport0 + slot];
    ClearTextLine(line);
    if (sheet != nullptr)
      DrawTextAt(line, 0, StatusSupportNameColor(total), GetMessageText(sheet->nameTextId));
    PutTextLineOnMap(line, PageText(7, row));
    PutSpecialGlyph(PageText(13, row), StatusSupportLetterColor(level, total), GetSupportLevelGlyph(level));
    row += 2;
  }
}

using StatusPageRoutine = void (*)();
constexpr StatusPageRoutine kStatusPageRoutines[] = {
    DrawStatisticsPage,  // 0
    DrawItemsPage,       // 1
    DrawRanksPage,       // 2
    DrawStatisticsPage,  // 3: a saved page value of 3
};
static_assert(std::size(kStatusPageRoutines) == 4);

}  // namespace

StatusGauge StatusFigureGauge(int base, int total, int cap) {
  const int top = total < kStatusGaugePoints ? total : kStatusGaugePoints;
  return {GaugePixels(cap), GaugePixels(base), (top - base) * kStatusGaugePixels / kStatusGaugePoints};
}

StatusGauge StatusBonusGauge(int fullLength, int value, int bonus) {
  const int extra = value + bonus > kStatusGaugePoints ? kStatusGaugePoints - value : bonus;
  return {fullLength, GaugePixels(value), GaugePixels(extra)};
}

StatusFigureValues StatusFigureOf(const MapUnit* unit, StatusFigure figure) {
  const ClassSheet* klass = unit->unitClass;
  StatusFigureValues v{};
  switch (figure) {
    case kStatusPower: v = {unit->power, UnitPower(unit), klass->maxPower, 0, {}}; break;
    case kStatusSkill: v = {unit->skill, UnitSkill(unit), klass->maxSkill, 0, {}}; break;
    case kStatusSpeed: v = {unit->speed, UnitSpeed(unit), klass->maxSpeed, 0, {}}; break;
    case kStatusLuck: v = {unit->luck, UnitLuck(unit), kStatusLuckCap, 0, {}}; break;
    case kStatusDefense: v = {unit->defense, UnitDefense(unit), klass->maxDefense, 0, {}}; break;
    default: v = {unit->resistance, UnitResistance(unit), klass->maxResistance, 0, {}}; break;
  }
  // The totals already halve skill and speed while the unit carries another.
  if ((figure == kStatusSkill || figure == kStatusSpeed) && (unit->state & kUnitCarrying)) {
    v.base /= 2;
    v.cap /= 2;
  }
  v.color = v.base == v.cap ? kStatusColorMax : kStatusColorValue;
  v.gauge = StatusFigureGauge(v.base, v.total, v.cap);
  return v;
}

int StatusRankColor(int exp) { return exp >= 251 ? kStatusColorMax : kStatusColorValue; }

StatusGauge StatusRankGauge(int exp) {
  int progress = 0;
  int width = 0;
  WeaponRankProgress(exp, &progress, &width);
  // At the top rank progress and width are 0: the division by width - 1
  // would divide 0 by -1; the gauge is empty.
  const int filled = width > 1 ? progress * kStatusRankGaugePixels / (width - 1) : 0;
  return {kStatusRankGaugePixels, filled, 0};
}

int StatusSupportNameColor(int total) { return total == 5 ? kStatusColorMax : kStatusColorPlain; }

int StatusSupportLetterColor(int level, int total) {
  return total == 5 || level == 3 ? kStatusColorMax : kStatusColorValue;
}

bool StatusShowsPlayRecord(const MapUnit* unit) {
  if (GetCharacterRecord(UnitCharacterNumber(unit)) == nullptr) return false;
  if (gMapScreenState.flags & kMapFlagLinkArena) return false;
  if (gPlayState.flags & (kPlayStateSuspendOff | kPlayStateOnExtraMap)) return false;
  if (IsOptionBit12Set() != 0) return false;
  return unit->id < kSideSize;
}

void DrawStatusScreenUnit(Proc*) {
  MapUnit* unit = gStatusScreen.unit;
  const int portrait = UnitPortraitId(unit) + ((unit->state & kAltPortraitState) ? 1 : 0);
  InitDefaultFont();
  ResetIconSlots();
  gStatusPanelMark.set = false;
  InitStatusPanelLines();
  DrawStatusPanel(unit);
  gStatusPanelMark = {CurrentFont()->nextFreeColumn, SpecialGlyphCacheCount(), true};
  ClearFaceLayers(0, Bg2At(1, 1), portrait, kPanelPortraitTileBase, kPanelPortraitPalette);
  const FaceData* face = GetFaceData(portrait);
  LoadRomColors(face != nullptr && face->portrait != nullptr ? kStatusFacePaletteRom : kStatusCardPaletteRom,
                2 * 32, 16);
  MoveUnitEndAll();
  gStatusScreen.unitSprite = MoveUnitSpawnForUnitAt(unit, kStatusFigureX, kStatusFigureY);
  ComputeBattleStatsForDisplay(unit, static_cast<int8_t>(UnitActiveWeaponSlot(unit)));
  RedrawStatusPage(gStatusScreen.page);
  CopyStatusPageToScreen(0);
  RequestBgMapUpload(0x7);
}

void RedrawStatusPage(int page) {
  for (uint16_t& entry : gStatusPageText) entry = 0;
  for (uint16_t& entry : gStatusPageFrames) entry = 0;
  if (gStatusScreen.unit == nullptr) return;
  InitStatusPageLines(page);
  kStatusPageRoutines[page & 3]();
}

void CopyStatusPageToScreen(int shift) {
  constexpr int kAreaColumns = 19;
  constexpr int kAreaRows = 19;
  for (int row = 0; row < kAreaRows; ++row) {
    for (int column = 0; column < kAreaColumns; ++column) {
      *Bg0At(kStatusPageScreenColumn + column, kStatusPageScreenRow + row) = 0;
      *Bg2At(kStatusPageScreenColumn + column, kStatusPageScreenRow + row) = 0;
    }
  }
  for (int row = 0; row < kStatusPageRows; ++row) {
    for (int column = 0; column < kStatusPageColumns; ++column) {
      const int to = column + shift;
      if (to < 0 || to >= kAreaColumns) continue;
      *Bg0At(kStatusPageScreenColumn + to, kStatusPageScreenRow + row) = *PageText(column, row);
      *Bg2At(kStatusPageScreenColumn + to, kStatusPageScreenRow + row) = *PageFrames(column, row);
    }
  }
  RequestBgMapUpload(0x5);
}

const HelpItem* StatusPageFirstHelpItem(int page) {
  switch (page) {
    case kStatusPageItems: return &kStatusHelpPage1[kStatusHelpItem1];
    case kStatusPageRanks: return &kStatusHelpPage2[kStatusHelpRank1];
    default: return &kStatusHelpPage0[kStatusHelpPower];
  }
}
