// The preparations' item-use screen: the unit's stat page with gauges, its
// items greyed by whether they can be used here, a use prompt, and the
// result of a booster or a level reduction shown with markers and a
// message box. Promotion items hand over to the class change and come back.
#include "screens/prep_item_use.h"

#include <array>

#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/gauge.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "link/link_arena.h"
#include "mapplay/anims/promotion_start.h"
#include "mapplay/menus/item_menus.h"
#include "mapplay/windows/map_battle_hud.h"
#include "port/core/io_registers.h"
#include "rules/item_effects.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/kit/item_rows.h"
#include "screens/kit/yes_no_prompt.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"

EWRAM_DATA TextLine gPrepItemUseLines[5];
EWRAM_DATA TextLine gPrepItemUseNameLines[2];  // the class's name, the unit's
EWRAM_DATA TextLine gPrepItemUseDescriptionLines[kPrepDescriptionLines];
// The prompt's question and its two words, and the result's words.
EWRAM_DATA TextLine gPrepItemUsePromptLines[3];
EWRAM_DATA TextLine gPrepItemUseResultLine;

namespace {

constexpr int kPrepNoSlot = 255;
constexpr int kPrepResultFrames = 120;
constexpr int kResultIconTiles = 2;
constexpr int kPrepHpCap = 60;
constexpr int kPrepHpCapBorrowed = 120;  // units 0x80..0xBF
constexpr int kPrepLuckCap = 30;
constexpr int kPrepLevelMessage = 61;
constexpr int kPrepPromptMessage = 1383;
constexpr int kPrepSongAfterPromotion = 52;
constexpr int kPrepSongAfterPromotionLinkArena = 56;

constexpr int kSoundResult = 90;
constexpr int kSoundMove = 102;
constexpr int kSoundChoice = 103;
constexpr int kSoundAccept = 106;
constexpr int kSoundBack = 107;
constexpr int kSoundRefuse = 108;

// The gauges' tiles lie just below the icon cache (tile 0x280), far past
// the font's columns (from tile 0x80, two tiles a column), which the page,
// the list and the prompt leave well short of them.
constexpr int kPrepGaugeFirstTile = 0x260;
constexpr int kPrepGaugeTileBase = 2 << 12;
constexpr int kPrepGaugeTiles = 4;  // the 24-pixel bar, its ends and its offset
// The gauges' colours: the window skin's gauge palette in palettes 2 and 3
// (the flag that picks 3 is never set here); the item icons' colours in
// palettes 4 and 5, loaded here too, as the screen before may have left
// others there.
constexpr int kPrepGaugePaletteFirst = 2;
constexpr int kPrepIconPaletteFirst = 4;

// The item list's hand, and the marker on the chosen slot.
constexpr int kPrepHandX = 16;
constexpr int kPrepHandTop = 72;
constexpr int kPrepRowHeight = 16;
constexpr int kPrepChosenMarker = 0;

// The unit's portrait above the list, mirrored at priority 3, where the
// trade screen's left unit stands. Eighty lines tall from y -4 it would
// reach the list's first row (y 72), and nothing covers it there: it takes
// the narrow variant, whose lower pieces are 8 lines tall, and ends on line
// 67. Its narrow shoulders (x 24-31 and 96-103, y 44-67) stand below the
// unit's name beside it (y 24-39).
constexpr int kPrepFaceX = 64;
constexpr int kPrepFaceY = -4;
constexpr uint32_t kPrepFaceBits = 0x205;  // narrow variant, mirrored, priority 3

// The class's map sprite beside its name.
constexpr int kPrepClassSpriteX = 120;
constexpr int kPrepClassSpriteY = 10;
constexpr int kPrepClassSpriteLayer = 0;
constexpr int kPrepClassSpritePalette = 12;

// The sprite boxes of the prompt and the result are drawn from the frame
// sprites, placed in face slot 1's room, which this screen leaves unused
// (slot 2's room holds the help box's text lines);
// the stat-gain arrows go to face slot 3's room, clear of the portrait.
// Priority 1 keeps the text of background 0 over the boxes.
constexpr int kPrepFrameSpriteObjOffset = 0x5000;
constexpr int kPrepFrameSpritePalette = 9;
constexpr int kPrepBoxTiles = kPrepFrameSpritePalette << 12 | 1 << 10 | kPrepFrameSpriteObjOffset / 32;
constexpr int kPrepArrowTileBase = 0x380;
constexpr int kPrepArrowPalette = 10;

// The prompt: a 12 x 4 tile box, its question on the top line and the two
// words on the second. Each word (a three-tile line) stands past the hand
// that points at it at every phase of its wobble, and the second hand's box
// starts after the first word's room, as the sell screen's prompt places
// them: with the hands 32 pixels apart each stood on the ink of its word
// and the second on the first word's end.
constexpr int kPrepPromptBoxX = 128;
constexpr int kPrepPromptBoxY = 100;
constexpr int kPrepPromptBoxWidth = 12;
constexpr int kPrepPromptBoxHeight = 4;
constexpr int kPrepPromptPointerY = 120;
constexpr int kPrepPromptQuestionRow = 13;
constexpr int kPrepPromptQuestionColumn = 17;
constexpr int kPrepPromptWordRow = 15;
constexpr int kPrepPromptWordColumns[2] = {19, 25};
constexpr int kPrepPromptWordTiles = 3;
constexpr int kPrepPromptPointerX[2] = {HandXBeforeWord(kPrepPromptWordColumns[0]),
                                        HandXBeforeWord(kPrepPromptWordColumns[1])};
static_assert(HandClearOfWordBefore(kPrepPromptPointerX[1], kPrepPromptWordColumns[0], kPrepPromptWordTiles),
              "the second hand stands clear of the first word's room");
static_assert(8 * (kPrepPromptWordColumns[1] + kPrepPromptWordTiles) <=
                  kPrepPromptBoxX + 8 * kPrepPromptBoxWidth,
              "the second word inside the box's frame");
constexpr int kPrepPromptFirstRow = 13;
constexpr int kPrepPromptLastRow = 17;
constexpr int kPrepPromptFirstColumn = 16;
constexpr int kPrepPromptLastColumn = 29;
constexpr int kPrepPromptQuestionTiles = 10;
// The result's words: one line wide enough for a box's text beside the
// icon, taken once with the prompt's in the set-up.
constexpr int kPrepResultTextTiles = 12;

// The use description stands below the stat page, right of the list: under
// the list, five rows of 16 pixels from y 72 leave no room for three lines.
// Beside the list its lines would continue the item rows ("Crest 1 Str +2"
// read as one row), so they stand in a box of their own: a frame box from
// (112, 108), just right of the rows' uses and below the last gauge (which
// ends at y 107), with the lines from y 112, their letters from y 118 well
// inside the box's top edge, each 14 tiles long so that the box's right
// edge stays on the screen. A third line runs the box down to the screen's
// bottom edge. The prompt and the result box cover it, so the description
// and its box go while they show and come back after them.
constexpr int kPrepDescriptionRow = 14;
constexpr int kPrepDescriptionColumn = 15;
constexpr int kPrepDescriptionBoxX = 8 * kPrepDescriptionColumn - 8;
constexpr int kPrepDescriptionBoxY = 8 * kPrepDescriptionRow - 4;
constexpr int kPrepDescriptionBoxWidth = kPrepDescriptionTiles + 1;
constexpr int kPrepDescriptionColor = 0;
constexpr int kPrepDescriptionGreyColor = 1;

// Where each stat's gain marker stands, in the page's order. The marks'
// picture is the one the map's level-up box shows, drawn upwards from its
// place: the arrow and the figure fill the 16 lines from 14 above it, the
// arrow from 14 pixels left of it. So a mark stands 14 pixels below the
// top of its row (near where the level-up box places its own, 15), filling
// the row; 2 below, every mark would stand on the row above its stat.
// The columns keep their x (176 and 232), the values end before them.
struct PrepMarkerPlace {
  uint8_t x, y;
};
constexpr int kPrepMarkerBelowRowTop = 14;
constexpr PrepMarkerPlace kPrepMarkerPlaces[kPrepStatCount] = {
    {176, 40 + kPrepMarkerBelowRowTop}, {176, 56 + kPrepMarkerBelowRowTop},
    {176, 72 + kPrepMarkerBelowRowTop}, {176, 88 + kPrepMarkerBelowRowTop},
    {232, 40 + kPrepMarkerBelowRowTop}, {232, 56 + kPrepMarkerBelowRowTop},
    {232, 72 + kPrepMarkerBelowRowTop}, {232, 88 + kPrepMarkerBelowRowTop},
};
static_assert(std::size(kPrepMarkerPlaces) == kPrepStatCount);
// The level's mark on the name's row (from y 24), its arrow just past the
// level's last digit (x 168-175), which an arrow from x 162 would cover.
constexpr PrepMarkerPlace kPrepLevelMarker = {190, 24 + kPrepMarkerBelowRowTop};

// The page's labels: the left column's second row depends on magic.
constexpr int kPrepStatLabels[kPrepStatCount] = {1227, 1248, 1230, 1231, 1232, 1233, 1234, 1241};
static_assert(std::size(kPrepStatLabels) == kPrepStatCount);
constexpr int kPrepMagicPowerLabel = 1249;

PrepItemUseProc* ScreenOf(Proc* proc) { return ProcUserArea<PrepItemUseProc>(proc); }
PrepItemResultProc* ResultOf(Proc* proc) { return ProcUserArea<PrepItemResultProc>(proc); }

bool IsPromotionKind(int kind) {
  return (kind >= 100 && kind <= 104) || kind == 136 || kind == 138 || (kind >= 151 && kind <= 153) ||
         kind == 193;
}

// Each stat is a 16-pixel row of its column: the label, the value's last
// digit four tiles on, and one tile row lower the gauge, on a background of
// its own.
int StatColumn(int stat) { return stat < 4 ? 15 : 22; }
int StatRow(int stat) { return 5 + 2 * (stat % 4); }
// A gain mark stands 14 pixels left of its place to 7 right of it: the
// left column's from x 162 to 183, the right column's from x 218 to 239.
// Between them the right column has 34 pixels for a label and two digits,
// two more than the tile grid gives (x 184-215), and a three-letter label
// takes up to 19 of them. So the right column's values stand on a
// background of their own, 2 pixels right of the grid, their last digit
// ending at x 217, and its labels start a tile later than their column, at
// x 184: neither the left column's marks nor the column's own arrow stand
// on a label or a digit, and a label keeps 18 pixels before the tens digit.
// The left column's values end at x 159, 2 pixels left of its arrows. The
// marks' flash, 18 pixels left of each arrow, lies on the stat's own
// value, which the mark tells of.
constexpr int kPrepRightLabelShift = 1;
int StatLabelColumn(int stat) { return StatColumn(stat) + (stat < 4 ? 0 : kPrepRightLabelShift); }
int StatValueColumn(int stat) { return StatColumn(stat) + 4; }
constexpr int kPrepTextBg = 0;
constexpr int kPrepRightValueBg = 1;
constexpr int kPrepRightValueBgScrollX = -2;
int StatValueBg(int stat) { return stat < 4 ? kPrepTextBg : kPrepRightValueBg; }
// The gauge's four tiles (its 24-pixel bar 4 pixels in) end under the
// value's last digit, and their background stands 4 pixels right: the bar
// ends with the value, clear of the arrow beside it. A column's 24-pixel bar
// is longer than the room its value leaves after its label (the right
// column's label ends 15 pixels before the value does), so the bar runs
// under the label's last letters too, and stands apart from them below.
int StatGaugeColumn(int stat) { return StatValueColumn(stat) - (kPrepGaugeTiles - 1); }
constexpr int kPrepGaugeBg = 2;
// The gauges' background stands 7 pixels lower: the bar, drawn in the top
// five lines of its tile row, runs in the gap between two rows' letters,
// from the line under the last row of its row's descenders (15 below the
// row's top; its capitals end 12 below it, leaving a blank line or two
// over the bar) to 4 lines above the next row's capitals. The last row's
// bar ends at y 107, above the boxes below the page (the result's at 108
// and the description's).
constexpr int kPrepGaugeBgScrollY = -7;
constexpr int kPrepGaugeBgScrollX = -4;

// Above the page: the class name beside the class's map sprite, the unit's
// name and its level, whose gain marker follows the level's last digit.
constexpr int kPrepClassNameRow = 1;
constexpr int kPrepClassNameColumn = 17;
constexpr int kPrepClassNameWidth = 64;
constexpr int kPrepUnitNameRow = 3;
// The name's 48 pixels end 5 pixels before the level's glyphs (its line
// starts a column earlier, the room 3 pixels into it), so that a name as
// wide as its room reads apart from a label whose first letter starts its
// column.
constexpr int kPrepUnitNameColumn = 11;
constexpr int kPrepUnitNameX = 3;
constexpr int kPrepUnitNameWidth = 48;
constexpr int kPrepUnitNameColumns = 7;
constexpr int kPrepLevelGlyphColumn = 18;
constexpr int kPrepLevelGlyphs = 36;  // and 37
constexpr int kPrepLevelDigitColumn = 21;
constexpr int kPrepLabelColor = 3;
constexpr int kPrepValueColor = 2;
constexpr int kPrepCappedColor = 4;

// Icons from tile column 2, right of the hand that points at x 16.
void DrawItemList(PrepItemUseProc* screen) {
  DrawUnitItemRows(BgMapBuffer(0) + 9 * 32 + 2, gPrepItemUseLines, screen->unit, true);
  RequestOneBgMapUpload(0);
}

void PrepPlaySound(int sound) { PlayInterfaceSound(sound); }

int SlotHandY(int slot) { return kPrepHandTop + kPrepRowHeight * slot; }

void PlaceSlotHand(const PrepItemUseProc* screen) {
  PlaceMenuPointer(kPrepHandX, SlotHandY(screen->slotCursor), 0, 0);
}

int CursorItem(const PrepItemUseProc* screen) { return screen->unit->items[screen->slotCursor]; }

}  // namespace

// --- The stat page -----------------------------------------------------------------

void ReadPrepStatValues(MapUnit* unit, int8_t values[kPrepStatCount]) {
  values[0] = static_cast<int8_t>(UnitHp(unit));
  values[1] = static_cast<int8_t>(UnitPower(unit));
  values[2] = static_cast<int8_t>(UnitSkill(unit));
  values[3] = static_cast<int8_t>(UnitSpeed(unit));
  values[4] = static_cast<int8_t>(UnitLuck(unit));
  values[5] = static_cast<int8_t>(UnitDefense(unit));
  values[6] = static_cast<int8_t>(UnitResistance(unit));
  int con = unit->conBonus;
  if (unit->unitClass) con += unit->unitClass->constitution;
  if (unit->character) con += unit->character->conBonus;
  values[7] = static_cast<int8_t>(con);
}

int PrepStatCap(const MapUnit* unit, int stat) {
  const ClassSheet* sheet = unit->unitClass;
  switch (stat) {
    case 0: return (unit->id >= 0x80 && unit->id <= 0xBF) ? kPrepHpCapBorrowed : kPrepHpCap;
    case 1: return sheet ? sheet->maxPower : 0;
    case 2: return sheet ? sheet->maxSkill : 0;
    case 3: return sheet ? sheet->maxSpeed : 0;
    case 4: return kPrepLuckCap;
    case 5: return sheet ? sheet->maxDefense : 0;
    case 6: return sheet ? sheet->maxResistance : 0;
    default: return sheet ? sheet->maxConstitution : 0;
  }
}

// A class read from save memory or a damaged ROM may give a cap of 0; the
// gauge is then left empty instead of dividing by it.
int PrepStatGaugeFill(int value, int cap) {
  if (cap <= 0) return 0;
  return value * kPrepGaugePixels / cap;
}

// Drawn once a set-up: a result redraws the values and gauges alone, and
// labels drawn again would take new font tiles each time.
void DrawPrepStatLabels(MapUnit* unit) {
  uint16_t* map = BgMapBuffer(0);
  for (int stat = 0; stat < kPrepStatCount; ++stat) {
    const int label = stat == 1 && UnitUsesMagic(unit) ? kPrepMagicPowerLabel : kPrepStatLabels[stat];
    PutStringAt(nullptr, map + StatRow(stat) * 32 + StatLabelColumn(stat), kPrepLabelColor, 0, 3,
                GetMessageText(label));
  }
  RequestOneBgMapUpload(0);
}

void DrawPrepStatPage(MapUnit* unit) {
  int8_t values[kPrepStatCount];
  ReadPrepStatValues(unit, values);
  for (int stat = 0; stat < kPrepStatCount; ++stat) {
    const int row = StatRow(stat);
    const int cap = PrepStatCap(unit, stat);
    PrintNumber(BgMapBuffer(StatValueBg(stat)) + row * 32 + StatValueColumn(stat),
                values[stat] == cap ? kPrepCappedColor : kPrepValueColor, values[stat]);
    DrawGaugeTiles(kPrepGaugeFirstTile + kPrepGaugeTiles * stat, kPrepGaugeTiles,
                   BgMapBuffer(kPrepGaugeBg) + (row + 1) * 32 + StatGaugeColumn(stat), kPrepGaugeTileBase,
                   kPrepGaugePixels, PrepStatGaugeFill(values[stat], cap), 0);
  }
  RequestOneBgMapUpload(kPrepTextBg);
  RequestOneBgMapUpload(kPrepRightValueBg);
  RequestOneBgMapUpload(kPrepGaugeBg);
}

void DrawPrepUnitHeader(MapUnit* unit) {
  uint16_t* map = BgMapBuffer(0);
  const char* klass = GetMessageText(unit->unitClass ? unit->unitClass->nameTextId : 0);
  PutStringInRoom(&gPrepItemUseNameLines[0], map + kPrepClassNameRow * 32 + kPrepClassNameColumn, 0, 0,
                  kPrepClassNameWidth, kPrepClassNameWidth / 8, klass);
  const char* name = GetMessageText(unit->character ? unit->character->nameTextId : 0);
  PutStringInRoom(&gPrepItemUseNameLines[1], map + kPrepUnitNameRow * 32 + kPrepUnitNameColumn, 0,
                  kPrepUnitNameX, kPrepUnitNameWidth, kPrepUnitNameColumns, name);
  PrintSpecialGlyphPair(map + kPrepUnitNameRow * 32 + kPrepLevelGlyphColumn, kPrepLabelColor,
                        kPrepLevelGlyphs, kPrepLevelGlyphs + 1);
  DrawPrepLevel(unit);
}

// Both digit places cleared first: a level reduction can leave one digit.
void DrawPrepLevel(MapUnit* unit) {
  uint16_t* last = BgMapBuffer(0) + kPrepUnitNameRow * 32 + kPrepLevelDigitColumn;
  for (int row = 0; row < 2; ++row) last[32 * row - 1] = last[32 * row] = 0;
  PrintNumber(last, kPrepValueColor, unit->level);
  RequestOneBgMapUpload(0);
}

// --- The use description and the sprites --------------------------------------------

namespace {

// The description's lines on the screen (0 when none): its box's height.
EWRAM_DATA int sPrepDescriptionShownLines;

void ClearPrepItemDescription() {
  uint16_t* map = BgMapBuffer(0) + kPrepDescriptionRow * 32 + kPrepDescriptionColumn;
  FillTileBlock(map, kPrepDescriptionTiles - 1, 2 * kPrepDescriptionLines - 1, 0);
  sPrepDescriptionShownLines = 0;
  RequestOneBgMapUpload(0);
}

void DrawPrepDescriptionBox() {
  if (sPrepDescriptionShownLines == 0) return;
  DrawSpriteWindowBox(kPrepDescriptionBoxX, kPrepDescriptionBoxY, kPrepDescriptionBoxWidth,
                      2 * sPrepDescriptionShownLines + 1, kPrepBoxTiles);
}

}  // namespace

void DrawPrepItemDescription(const MapUnit* unit, int item) {
  ClearPrepItemDescription();
  const int textId = item != 0 ? ItemUseTextId(item) : 0;
  if (textId == 0) return;
  const int color = IsItemUsableOutsideBattle(unit, item) ? kPrepDescriptionColor : kPrepDescriptionGreyColor;
  const char* text = GetMessageText(textId);
  uint16_t* map = BgMapBuffer(0) + kPrepDescriptionRow * 32 + kPrepDescriptionColumn;
  for (int n = 0; n < kPrepDescriptionLines; ++n) {
    TextLine* line = &gPrepItemUseDescriptionLines[n];
    ClearTextLine(line);
    SetTextColor(line, color);
    DrawTextString(line, text);
    PutTextLineOnMap(line, map + 2 * 32 * n);
    sPrepDescriptionShownLines = n + 1;
    text = FindTextLineEnd(text);
    if (*text == 0) break;
    ++text;  // code 1 breaks the line
  }
  RequestOneBgMapUpload(0);
}

namespace {

void DrawPrepItemBox(int x, int y, int width, int height) {
  DrawSpriteWindowBox(x, y, width, height, kPrepBoxTiles);
}

}  // namespace

// --- The result children -------------------------------------------------------------

namespace {

// The icon and text stand on the tile grid inside the sprite box, whose top
// left is the given place: 4 pixels in.
uint16_t* ResultBoxMap(const PrepItemResultProc* result) {
  return BgMapBuffer(0) + ((result->boxY + 4) / 8) * 32 + (result->boxX + 4) / 8;
}

void ShowResultBox(PrepItemResultProc* result, int item) {
  const char* text = GetMessageText(result->message);
  const int width = TextWidth(text);
  const bool icon = item != 0;
  result->boxWidth = static_cast<uint8_t>((icon ? 3 : 1) + width / 8);
  result->boxHeight = 2;
  uint16_t* map = ResultBoxMap(result);
  if (icon) DrawIcon(map, ItemIconId(item), kPrepIconPaletteFirst << 12);
  ClearTextLine(&gPrepItemUseResultLine);
  DrawTextAt(&gPrepItemUseResultLine, 0, 0, text);
  PutTextLineOnMap(&gPrepItemUseResultLine, map + (icon ? kResultIconTiles : 0));
  RequestOneBgMapUpload(0);
}

// The icon's place and the text line's whole width.
void ClearResultBox(const PrepItemResultProc* result) {
  FillTileBlock(ResultBoxMap(result), kResultIconTiles + kPrepResultTextTiles - 1, result->boxHeight - 1, 0);
  RequestOneBgMapUpload(0);
}

void PrepResultStep(Proc* proc) {
  PrepItemResultProc* result = ResultOf(proc);
  DrawPrepItemBox(result->boxX, result->boxY, result->boxWidth, result->boxHeight);
  const uint16_t pressed = gKeyState->newPresses;
  if (--result->countdown <= 0 || (pressed & (kKeyA | kKeyB))) {
    FinishItemUseResult(proc);
    ProcTerminate(proc);
  }
}

}  // namespace

const ProcCommand kPrepItemResultScript[] = {
    ProcCmdSetRoutine(PrepResultStep),
    ProcCmdEnd(),
};

Proc* StartPrepBoosterResult(Proc* screen) {
  PrepItemUseProc* owner = ScreenOf(screen);
  MapUnit* unit = owner->unit;
  const int slot = owner->slotCursor;
  const int item = unit->items[slot];
  Proc* proc = ProcSpawnBlocking(kPrepItemResultScript, screen);
  if (!proc) return nullptr;
  PrepItemResultProc* result = ResultOf(proc);
  *result = {};
  result->parent = screen;
  StartStatGainArrows(kPrepArrowTileBase, kPrepArrowPalette, 0, proc);
  ClearPrepItemDescription();
  ReadPrepStatValues(unit, result->oldValues);
  result->message = static_cast<int16_t>(ApplyStatBooster(unit, slot));
  DrawPrepStatPage(unit);
  ReadPrepStatValues(unit, result->newValues);
  result->boxX = 108;
  result->boxY = 108;
  ShowResultBox(result, item);
  for (int stat = 0; stat < kPrepStatCount; ++stat) {
    const int gain = result->newValues[stat] - result->oldValues[stat];
    if (gain == 0) continue;
    result->markers |= static_cast<uint8_t>(1 << stat);
    DrawStatGainMarker(kPrepMarkerPlaces[stat].x, kPrepMarkerPlaces[stat].y, gain);
  }
  PrepPlaySound(kSoundResult);
  result->countdown = kPrepResultFrames;
  return proc;
}

Proc* StartPrepLevelReductionResult(Proc* screen) {
  PrepItemUseProc* owner = ScreenOf(screen);
  MapUnit* unit = owner->unit;
  const int slot = owner->slotCursor;
  const int item = unit->items[slot];
  Proc* proc = ProcSpawnBlocking(kPrepItemResultScript, screen);
  if (!proc) return nullptr;
  PrepItemResultProc* result = ResultOf(proc);
  *result = {};
  result->parent = screen;
  result->levelReduction = 1;
  StartStatGainArrows(kPrepArrowTileBase, kPrepArrowPalette, 0, proc);
  ClearPrepItemDescription();
  result->oldValues[0] = static_cast<int8_t>(unit->level);
  ApplyLevelReductionItem(unit, slot);
  result->newValues[0] = static_cast<int8_t>(unit->level);
  result->message = kPrepLevelMessage;
  DrawPrepStatPage(unit);
  DrawPrepLevel(unit);
  result->boxX = 132;
  result->boxY = 108;
  ShowResultBox(result, item);
  const int gain = result->newValues[0] - result->oldValues[0];
  if (gain != 0) {
    result->markers = 1;
    DrawStatGainMarker(kPrepLevelMarker.x, kPrepLevelMarker.y, gain);
  }
  PrepPlaySound(kSoundResult);
  result->countdown = kPrepResultFrames;
  return proc;
}

void FinishItemUseResult(Proc* proc) {
  Proc* screenProc = ResultOf(proc)->parent;
  PrepItemUseProc* screen = ScreenOf(screenProc);
  ClearResultBox(ResultOf(proc));
  const int count = UnitItemCount(screen->unit);
  if (count == 0) {
    ProcGotoLabel(screenProc, kPrepItemUseLabelLeave);
  } else if (screen->slotCursor >= count) {
    screen->slotCursor = count - 1;
  }
  screen->chosenSlot = kPrepNoSlot;
  MenuCursorSpritesDisable(kPrepChosenMarker);
  if (count != 0) PlaceSlotHand(screen);
  DrawItemList(screen);
  DrawPrepItemDescription(screen->unit, count != 0 ? CursorItem(screen) : 0);
  // The gain markers are the screen's only animated sprites.
  SpriteAnimEndAllProcs();
  EndStatGainArrows();
  LoadHelpBoxGfx(nullptr, -1);
}

void ResumeAfterPromotionItem(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  // A promotion shown ends in the battle display's own picture; a withdrawn
  // class choice ends in its fade to black, a darkening colour effect that
  // the palette fade-in below would never lift. The set-up that follows
  // hides the layers before a frame is shown.
  ClearBlendEffect();
  SetRememberedPrepCharacter(UnitCharacterNumber(screen->unit));
  const int count = UnitItemCount(screen->unit);
  if (count == 0) {
    ProcGotoLabel(proc, kPrepItemUseLabelEnd);
    return;
  }
  if (screen->slotCursor >= count) screen->slotCursor = count - 1;
}

// --- The screen's script -----------------------------------------------------------

namespace {

// Every frame: the class's map sprite with its idle animation, and the
// prompt's box while the prompt shows.
void PrepItemUseSprites(Proc* proc) {
  const PrepItemUseProc* screen = ScreenOf(proc);
  PutClassListFigure(kPrepClassSpriteLayer, kPrepClassSpriteX, kPrepClassSpriteY,
                     kPrepClassSpritePalette << 12, UnitClassNumber(screen->unit));
  UpdateMapSpriteAnimFrame();
  if (screen->promptShown)
    DrawPrepItemBox(kPrepPromptBoxX, kPrepPromptBoxY, kPrepPromptBoxWidth, kPrepPromptBoxHeight);
  else
    DrawPrepDescriptionBox();
}

void ResetPrepItemUseState(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  screen->slotCursor = 0;
  screen->helpSlot = kPrepNoSlot;
}

// Also the set-up after a class change, which keeps the slot cursor.
void PrepItemUseInit(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  screen->helpSlot = kPrepNoSlot;
  screen->chosenSlot = kPrepNoSlot;
  screen->promptShown = 0;
  // The Items screen's maps point at font tiles that are drawn anew here,
  // and its grid's scroll would move the gauges; a class change leaves the
  // backgrounds laid out for its own scenes.
  ConfigureBackgrounds(nullptr);
  // The default layout gives the backdrop (background 3) the battle map's
  // priority, 2 in a chapter of weather 7, which put it in front of this
  // screen's faces (priority 3): it stays behind everything.
  SetBgPriority(3, 3);
  for (int bg = 0; bg < 3; ++bg) {
    FillBgMap(BgMapBuffer(bg), 0);
    const int scrollX = bg == kPrepRightValueBg ? kPrepRightValueBgScrollX
                        : bg == kPrepGaugeBg    ? kPrepGaugeBgScrollX
                                                : 0;
    SetBgScroll(bg, scrollX, bg == kPrepGaugeBg ? kPrepGaugeBgScrollY : 0);
  }
  // The right column's values are text as the rest of the page: in front of
  // the prompt's and the result's boxes as background 0 is.
  SetBgPriority(kPrepRightValueBg, 0);
  RequestBgMapUpload(0x7);
  LoadWindowPaletteC(kPrepGaugePaletteFirst);
  LoadWindowPaletteC(kPrepGaugePaletteFirst + 1);
  // The screen before this one (the Items screen's panels, a class
  // change's windows) leaves its icons in the slots: they are given back,
  // or the list's icons find none free and show blank.
  ResetIconSlots();
  LoadIconPalettes(kPrepIconPaletteFirst);
  LoadMapSpriteGraphics();
  ApplyMapSpritePalettes();
  // A class change's scenes leave pictures of their own in the map sprites'
  // tiles, and the idle animation writes them only at its next step: the
  // class's sprite would show their picture until then.
  SyncMapSpriteAnimFrame();
  LoadPrepFrameSprites(kPrepFrameSpriteObjOffset, kPrepFrameSpritePalette);
  LoadHelpBoxGfx(nullptr, -1);
  InitDefaultFont();
  for (TextLine& line : gPrepItemUseLines) InitTextLine(&line, 7);
  InitTextLine(&gPrepItemUseNameLines[0], kPrepClassNameWidth / 8);
  InitTextLine(&gPrepItemUseNameLines[1], kPrepUnitNameColumns);
  for (TextLine& line : gPrepItemUseDescriptionLines) InitTextLine(&line, kPrepDescriptionTiles);
  InitTextLine(&gPrepItemUsePromptLines[0], kPrepPromptQuestionTiles);
  for (int choice = 0; choice < 2; ++choice)
    InitTextLine(&gPrepItemUsePromptLines[1 + choice], kPrepPromptWordTiles);
  InitTextLine(&gPrepItemUseResultLine, kPrepResultTextTiles);
  DrawPrepUnitHeader(screen->unit);
  DrawPrepStatLabels(screen->unit);
  DrawPrepStatPage(screen->unit);
  DrawItemList(screen);
  DrawPrepItemDescription(screen->unit, CursorItem(screen));
  StartDefaultBackdrop();
  // A class change may leave faces in the slots, placed by its battle
  // scene's layout: they end, and the unit's own portrait takes slot 0 in
  // the default layout, where the screens after this one look for faces.
  EndAllFaces();
  StartFaceNoAnim(0, UnitPortraitId(screen->unit), kPrepFaceX, kPrepFaceY, kPrepFaceBits);
  StartFrameCallback(PrepItemUseSprites, proc);
  StartMenuPointer(proc);
  // The set-up after a class change finds the first set-up's still running.
  EndMenuCursorSprites();
  MenuCursorSpritesStart(proc);
  if (UnitItemCount(screen->unit) != 0) PlaceSlotHand(screen);
}

void PrepItemUseInput(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  const int count = UnitItemCount(screen->unit);
  if (screen->helpSlot != kPrepNoSlot) {
    if (pressed & (kKeyB | kKeyR)) {
      DismissHelpBox();
      screen->helpSlot = kPrepNoSlot;
      return;
    }
  } else if ((pressed & kKeyR) && count > 0) {
    PopUpItemHelpBox(kPrepHandX, SlotHandY(screen->slotCursor), CursorItem(screen));
    screen->helpSlot = static_cast<uint8_t>(screen->slotCursor);
    return;
  } else if (pressed & kKeyA) {
    const int item = count > 0 ? CursorItem(screen) : 0;
    if (item && IsItemUsableOutsideBattle(screen->unit, item)) {
      screen->chosenSlot = static_cast<uint8_t>(screen->slotCursor);
      MenuCursorSpritesSetPosition(kPrepChosenMarker, kPrepHandX, SlotHandY(screen->slotCursor), 0);
      screen->promptChoice = 1;
      PrepPlaySound(kSoundAccept);
      ProcGotoLabel(proc, kPrepItemUseLabelPrompt);
      ProcStopRoutine(proc);
    } else {
      PrepPlaySound(kSoundRefuse);
    }
    return;
  } else if (pressed & kKeyB) {
    PrepPlaySound(kSoundBack);
    ProcGotoLabel(proc, kPrepItemUseLabelLeave);
    ProcStopRoutine(proc);
    return;
  }
  if (count == 0) return;
  int cursor = screen->slotCursor;
  if (repeated & kKeyUp) {
    if (cursor > 0)
      --cursor;
    else if (pressed & kKeyUp)
      cursor = count - 1;
  } else if (repeated & kKeyDown) {
    if (cursor < count - 1)
      ++cursor;
    else if (pressed & kKeyDown)
      cursor = 0;
  }
  if (cursor != screen->slotCursor) {
    screen->slotCursor = cursor;
    PrepPlaySound(kSoundMove);
    PlaceSlotHand(screen);
    DrawPrepItemDescription(screen->unit, CursorItem(screen));
    if (screen->helpSlot != kPrepNoSlot) {
      screen->helpSlot = static_cast<uint8_t>(cursor);
      PopUpItemHelpBox(kPrepHandX, SlotHandY(cursor), CursorItem(screen));
    }
  }
}

void PlacePromptHand(const PrepItemUseProc* screen) {
  PlaceMenuPointer(kPrepPromptPointerX[screen->promptChoice], kPrepPromptPointerY, 0, 0);
}

void PrepPromptDraw(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  ClearPrepItemDescription();
  uint16_t* map = BgMapBuffer(0);
  const auto put = [](TextLine* line, uint16_t* at, const char* text) {
    ClearTextLine(line);
    DrawTextAt(line, 0, 0, text);
    PutTextLineOnMap(line, at);
  };
  put(&gPrepItemUsePromptLines[0], map + kPrepPromptQuestionRow * 32 + kPrepPromptQuestionColumn,
      GetMessageText(kPrepPromptMessage));
  for (int choice = 0; choice < 2; ++choice) {
    put(&gPrepItemUsePromptLines[1 + choice], map + kPrepPromptWordRow * 32 + kPrepPromptWordColumns[choice],
        GetMessageText(kYesNoPromptWords[choice]));
  }
  RequestOneBgMapUpload(0);
  screen->promptShown = 1;
  PlacePromptHand(screen);
}

void PrepPromptClear(PrepItemUseProc* screen) {
  uint16_t* map = BgMapBuffer(0);
  for (int row = kPrepPromptFirstRow; row <= kPrepPromptLastRow; ++row) {
    for (int column = kPrepPromptFirstColumn; column <= kPrepPromptLastColumn; ++column)
      map[row * 32 + column] = 0;
  }
  RequestOneBgMapUpload(0);
  screen->promptShown = 0;
}

void PrepPromptInput(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  if ((repeated & kKeyLeft) && screen->promptChoice != 0) {
    screen->promptChoice = 0;
    PrepPlaySound(kSoundChoice);
    PlacePromptHand(screen);
  } else if ((repeated & kKeyRight) && screen->promptChoice != 1) {
    screen->promptChoice = 1;
    PrepPlaySound(kSoundChoice);
    PlacePromptHand(screen);
  }
  if ((pressed & kKeyA) && screen->promptChoice == 0) {
    PrepPromptClear(screen);
    HideMenuPointer();
    PrepPlaySound(kSoundAccept);
    ProcGotoLabel(proc, kPrepItemUseLabelDispatch);
    ProcStopRoutine(proc);
  } else if (pressed & (kKeyA | kKeyB)) {
    PrepPromptClear(screen);
    screen->chosenSlot = kPrepNoSlot;
    MenuCursorSpritesDisable(kPrepChosenMarker);
    PlaceSlotHand(screen);
    DrawPrepItemDescription(screen->unit, CursorItem(screen));
    PrepPlaySound(kSoundBack);
    ProcGotoLabel(proc, kPrepItemUseLabelList);
    ProcStopRoutine(proc);
  }
}

int DispatchPrepItemUse(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  const int kind = screen->unit->items[screen->slotCursor] & 0xFF;
  if (IsPromotionKind(kind)) {
    PrepPlaySound(kSoundAccept);
    ProcGotoLabel(proc, kPrepItemUseLabelPromotion);
    return 1;
  }
  if (kind == kItemLevelReduction) {
    ProcGotoLabel(proc, kPrepItemUseLabelLevel);
    return 1;
  }
  StartPrepBoosterResult(proc);
  return 0;
}

int PrepLevelStep(Proc* proc) {
  StartPrepLevelReductionResult(proc);
  return 0;
}

int PrepPromotionStep(Proc* proc) {
  PrepItemUseProc* screen = ScreenOf(proc);
  StartPromotionFromItemMenu(proc, screen->unit, screen->slotCursor);
  return proc->holdCount == 0 ? 1 : 0;
}

}  // namespace

void RestartPrepMusicAfterPromotion(Proc*) {
  SetMusicPlayersVolume(kFullVolume);
  if (IsLinkArenaMode()) {
    PushMusicAndPlay(kPrepSongAfterPromotionLinkArena);
  } else if (GetWorldMapState().flags & kWorldMapActive) {
    CommitSavedSongId();
    PlayWorldMapMusic();
  } else {
    ChangeMusic(kPrepSongAfterPromotion, nullptr);
  }
}

namespace {

// Brightness fades: the Items screen's fade-out left the layers hidden, and
// the fade-in is what shows them again.
int PrepFadeIn(Proc* proc) {
  StartChildBrightnessFadeIn(16, proc);
  return proc->holdCount == 0 ? 1 : 0;
}

int PrepFadeOut(Proc* proc) {
  StartChildBrightnessFadeOut(16, proc);
  return proc->holdCount == 0 ? 1 : 0;
}

int PrepFadeToBlack(Proc* proc) {
  StartChildFadeToBlack(16, proc);
  return proc->holdCount == 0 ? 1 : 0;
}

void PrepEndListStep(Proc*) { EndStatGainArrows(); }

int PrepMusicSwitchRunning(Proc*) { return IsMusicSwitchRunning() ? 1 : 0; }

void EndPrepItemUse(Proc*) {
  EndDefaultBackdrop();
  EndFaceSlot(0);
  EndFaceSlot(1);
}

}  // namespace

const ProcCommand kPrepItemUseScript[] = {
    ProcCmdYield(),
    ProcCmdLabel(kPrepItemUseLabelStart),
    ProcCmdCall(ResetPrepItemUseState),
    ProcCmdCall(PrepItemUseInit),
    ProcCmdCallOrYield(PrepFadeIn),
    ProcCmdLabel(kPrepItemUseLabelList),
    ProcCmdSetRoutine(PrepItemUseInput),
    ProcCmdLabel(kPrepItemUseLabelPrompt),
    ProcCmdCall(PrepPromptDraw),
    ProcCmdSetRoutine(PrepPromptInput),
    ProcCmdLabel(kPrepItemUseLabelDispatch),
    ProcCmdCallOrYield(DispatchPrepItemUse),
    ProcCmdGoto(kPrepItemUseLabelList),
    ProcCmdLabel(kPrepItemUseLabelLevel),
    ProcCmdCallOrYield(PrepLevelStep),
    ProcCmdCall(PrepEndListStep),
    ProcCmdYield(),
    ProcCmdGoto(kPrepItemUseLabelList),
    ProcCmdLabel(kPrepItemUseLabelPromotion),
    ProcCmdCallOrYield(PrepFadeOut),
    ProcCmdCallOrYield(PrepFadeToBlack),
    ProcCmdCallOrYield(PrepPromotionStep),
    ProcCmdSleep(8),
    ProcCmdCall(RestartPrepMusicAfterPromotion),
    ProcCmdSleep(30),
    ProcCmdCall(ResumeAfterPromotionItem),
    ProcCmdCall(PrepItemUseInit),
    ProcCmdCallOrYield(PrepFadeIn),
    ProcCmdRepeatWhile(PrepMusicSwitchRunning),
    ProcCmdGoto(kPrepItemUseLabelList),
    ProcCmdLabel(kPrepItemUseLabelLeave),
    ProcCmdCallOrYield(PrepFadeOut),
    ProcCmdLabel(kPrepItemUseLabelEnd),
    ProcCmdCall(EndPrepItemUse),
    ProcCmdEnd(),
};

Proc* StartPrepItemUse(MapUnit* unit, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kPrepItemUseScript, parent);
  if (!proc) return nullptr;
  PrepItemUseProc* screen = ScreenOf(proc);
  *screen = {};
  screen->unit = unit;
  screen->chosenSlot = kPrepNoSlot;
  screen->helpSlot = kPrepNoSlot;
  return proc;
}
