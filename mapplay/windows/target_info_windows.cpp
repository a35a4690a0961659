/*
 * Fills the small windows that describe a candidate unit. A Start operation spawns the window
 * process and its text lines under the caller's parent, and a Show operation refills that process
 * for the current candidate; Start has to come first, since a Show without a running window draws
 * nothing. CreateTargetInfoWindow paints frame, tab and name, after which the Show code adds the
 * content lines. The process's own routine queues the unit's figure from the stored unit and
 * place. The carrying actions use two such processes, kept in shared pointers.
 */
#include "mapplay/windows/target_info_windows.h"

#include "engine/core/play_clock.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "mapplay/map_directions.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

Proc* CompareWindowA;
Proc* CompareWindowB;

const uint16_t NameTabWidePattern[3][kNameTabWidePatternColumns] = {
    {0x1003, 0x1003, 0x1004, 0x1005},
    {0x100E, 0x100E, 0x1050, 0x1051},
    {0x100E, 0x1050, 0x1052, 0x1053},
};

namespace {

constexpr int kNarrowNamePixels = 40;
constexpr int kPlainWindowColumns = 10;
constexpr int kFrameStyle = 3;
constexpr uint16_t kNameTabBase = 0x1000;
constexpr uint16_t kItemIconBase = 0x4000;
constexpr uint16_t kRescueIconBase = 0x5000;

// Window places: the column on the right side of the screen (the left one is
// column 0), and the widths.
constexpr int kItemsColumn = 17;
// Column plus width comes to 30, the screen's width in tiles, in the three right-hand places: 17 +
// 13, 14 + 16 and 20 + 10.
constexpr int kItemsWidth = 13;
constexpr int kWideItemsColumn = 14;
constexpr int kWideItemsWidth = 16;
constexpr int kStatColumn = 20;
constexpr int kStatWidth = 10;
// A one-line window fills rows 0 to 5, two of tab above a frame of four, so the second one starts
// directly below.
constexpr int kCompareRowB = 6;

constexpr int kItemLineColumns = 7;
constexpr int kStatLineColumns = 8;

// Name and sprite offsets of the classes whose sprites sit differently.
constexpr int kOffsetClassA = 59;
constexpr int kOffsetClassB = 102;

// Message ids.
constexpr int kNoItemsText = 1418;
constexpr int kHpText = 1227;
constexpr int kSlashText = 1307;
constexpr int kConditionText = 1244;
constexpr int kResistanceText = 1234;
constexpr int kArrowText = 1308;
constexpr int kHitText = 1238;
constexpr int kConstitutionText = 1241;
constexpr int kAidText = 1242;

constexpr int kGreyColor = 1;

constexpr int kBarrierResistance = 7;  // what the resistance staff sets the barrier to
constexpr int kBarrierShift = 12;

// The arrow between the compare windows.
constexpr int kArrowTile = 6;
// The 16 x 16 arrow spans y 39 to 54, across the seam at y 48, and is centred on the 80-pixel
// windows: x 192 to 207 within 160 to 239.
constexpr int kArrowY = 39;
constexpr int kArrowRightX = 192;
constexpr int kArrowLeftX = 32;

// The blinking marker of a carried unit, by the carrier's faction.
constexpr int kCarriedMarkerTile = 3;
constexpr uint8_t kCarriedMarkerPalettes[4] = {12, 14, 13, 0};
// Masking leaves multiples of 4 from 0 to 28, and those up to 16 pass: the marker shows for 20
// counts of 32, then hides for 12.
constexpr uint32_t kCarriedBlinkMask = 0x1C;
constexpr uint32_t kCarriedBlinkShown = 19;

Proc* gCompareArrow;
bool gNameTabMissingLogged;

TargetInfoWindowProc* WindowOf(Proc* proc) { return ProcUserArea<TargetInfoWindowProc>(proc); }

uint16_t* MapAt(int bg, int column, int row) { return BgMapBuffer(bg) + row * kMapBufferWidth + column; }

// The window goes to the right when the unit stands in the screen's left
// part.
bool OnRight(const MapUnit* unit) { return unit->x * 16 - gMapScreenState.cameraX < kScreenMiddleX; }

// SpawnWindow zeroes the unit, so nothing is queued until CreateTargetInfoWindow has stored one.
// Place and offset are read afresh on each run, so a Show for another unit moves the sprite
// without further calls.
void DrawTargetWindowSprite(Proc* proc) {
  const TargetInfoWindowProc* w = WindowOf(proc);
  const MapUnit* unit = w->unit;
  if (!unit) return;
  const int x = 8 * w->column + w->spriteOffset;
  const int y = 8 * w->row;
  if (unit->state & kUnitCarried) {
    if ((ReadPlayFrameCounter() & kCarriedBlinkMask) > kCarriedBlinkShown) return;
    // For a carried unit the rescue field holds its carrier's slot, and bits 6 and 7 pick the
    // palette: slot 0x85 gives 2 and so palette 13.
    const int palette = kCarriedMarkerPalettes[unit->rescue >> 6 & 3];
    QueueSprite(kTargetWindowSpriteLayer, x + 9, y + 15, SpritePieceList(kPiece8x8, kFlipNone),
                palette << 12 | kCarriedMarkerTile);
    return;
  }
  // Held to its cell: a larger figure stood over the window's frame, the
  // window above it and the name's first letters.
  PutUnitCellFigureGrey(kTargetWindowSpriteLayer, x, y + 8, 0, unit);
}

// `lines` must not exceed kTargetWindowMaxLines, the size of the line array. The text lines are
// set up once here and reused for the candidates that follow, which is why the drawing code clears
// them first.
Proc* SpawnWindow(Proc* parent, int lines, int columns) {
  Proc* proc = ProcSpawn(kTargetInfoWindowScript, parent);
  TargetInfoWindowProc* w = WindowOf(proc);
  *w = {};
  InitDoubleBufferedTextLine(&w->nameLine, kTargetWindowNameColumns);
  for (int i = 0; i < lines; ++i) InitTextLine(&w->lines[i], columns);
  w->lineCount = static_cast<uint8_t>(lines);
  return proc;
}

void ResetIcons() {
  ResetIconSlots();
  LoadIconPalettes(kIconPaletteBank);
}

void StartWindow(Proc* parent, int lines, int columns) {
  SpawnWindow(parent, lines, columns);
  ResetIcons();
}

void StartCompare(Proc* parent, int flips) {
  ResetIcons();
  CompareWindowA = SpawnWindow(parent, 1, kStatLineColumns);
  CompareWindowB = SpawnWindow(parent, 1, kStatLineColumns);
  gCompareArrow = StartStaticSpriteProc(parent, kTargetWindowSpriteLayer, 0, 0,
                                        SpritePieceList(kPiece16x16, flips), kArrowTile);
}

// The name tab's ROM block onto BG1; nothing when it is missing or does not
// fit the map.
void PutNameTab(int column, int row) {
  // The first two bytes hold width - 1 and height - 1, so they have to be readable before the full
  // size can be checked. A header of 9, 2 would mean 10 x 3 entries and 62 bytes in all.
  if (IsRomRange(kNameTabBlock, 2)) {
    const uint8_t* block = ConsoleAddress<const uint8_t>(kNameTabBlock);
    const int width = block[0] + 1;
    const int height = block[1] + 1;
    if (column + width <= kMapBufferWidth && row + height <= kMapBufferWidth &&
        IsRomRange(kNameTabBlock, 2u + 2u * static_cast<size_t>(width * height))) {
      CopyTileBlockWithBase(MapAt(1, column, row), block, kNameTabBase);
      return;
    }
  }
  if (!gNameTabMissingLogged) {
    gNameTabMissingLogged = true;
    LogWarning("target info window: the name tab at 0x%08X is missing or too large; not drawn",
               kNameTabBlock);
  }
}

// A window wider than the tab: its plain middle runs on and its slope moves
// to the last columns.
void WidenNameTab(int column, int row, int width) {
  // Needs a width above 10 and the tab already on the map, since it overwrites the tab from column
  // 7 on. For width 13, columns 7 to 9 get entry 0 and columns 10, 11 and 12 get entries 1, 2 and
  // 3.
  for (int r = 0; r < 3; ++r) {
    for (int c = 8; c <= width - 2; ++c) {
      const int index = c >= width - 3 ? c - (width - 4) : 0;
      *MapAt(1, column + c, row + r) = NameTabWidePattern[r][index];
    }
    *MapAt(1, column + 7, row + r) = NameTabWidePattern[r][0];
    *MapAt(1, column + width - 1, row + r) = NameTabWidePattern[r][kNameTabWidePatternColumns - 1];
  }
}

void PutName(TargetInfoWindowProc* w) {
  const MapUnit* unit = w->unit;
  const char* name = unit->character ? GetMessageText(unit->character->nameTextId) : "";
  // A short name starts 8 pixels in and pushes the figure 4 pixels right, from 8 to 12. A unit
  // without a class gets number 0 and keeps these default offsets.
  const bool narrow = TextWidth(name) < kNarrowNamePixels;
  int nameOffset = narrow ? 8 : 0;
  int spriteOffset = narrow ? 12 : 8;
  const int klass = unit->unitClass ? unit->unitClass->number : 0;
  if (klass == kOffsetClassA) {
    nameOffset = narrow ? 11 : 3;
    spriteOffset = narrow ? 9 : 5;
  } else if (klass == kOffsetClassB) {
    nameOffset = narrow ? 14 : 6;
  }
  w->nameOffset = static_cast<int8_t>(nameOffset);
  w->spriteOffset = static_cast<int8_t>(spriteOffset);
  ClearTextLine(&w->nameLine);
  DrawTextAt(&w->nameLine, nameOffset, kTextColorNormal, name);
  PutTextLineOnMap(&w->nameLine, MapAt(0, w->column + 3, w->row + 1));
}

// Content line i is cleared, drawn, then shown at row + 3 + 2i.
TextLine* StartLine(TargetInfoWindowProc* w, int i) {
  TextLine* line = &w->lines[i];
  ClearTextLine(line);
  return line;
}

void ShowLine(TargetInfoWindowProc* w, int i, int columnOffset = 1) {
  PutTextLineOnMap(&w->lines[i], MapAt(0, w->column + columnOffset, w->row + 3 + 2 * i));
}

enum ItemsVariant { kItemsPlain, kItemsStealable, kItemsWide };

// Sizes the running window by the number of items, then writes icon, name and uses for each. An
// empty inventory still gets one line, for the no-items text.
void ShowItems(MapUnit* unit, ItemsVariant variant) {
  const bool wide = variant == kItemsWide;
  const int count = UnitItemCount(unit);
  const int column = OnRight(unit) ? (wide ? kWideItemsColumn : kItemsColumn) : 0;
  Proc* proc = CreateTargetInfoWindow(nullptr, unit, column, 0, wide ? kWideItemsWidth : kItemsWidth,
                                      count > 0 ? count : 1);
  if (!proc) return;
  TargetInfoWindowProc* w = WindowOf(proc);
  if (count == 0) {
    DrawTextAt(StartLine(w, 0), 0, kGreyColor, GetMessageText(kNoItemsText));
    ShowLine(w, 0, 3);
  }
  for (int i = 0; i < count && i < kTargetWindowMaxLines; ++i) {
    const int item = unit->items[i];
    const int row = w->row + 3 + 2 * i;
    int nameColor = kTextColorNormal;
    int numberColor = kTextColorValue;
    if (variant == kItemsStealable && !IsItemWeaponType9(item)) nameColor = numberColor = kGreyColor;
    if (wide && !IsItemWorn(item)) nameColor = numberColor = kGreyColor;
    DrawIcon(MapAt(0, column + 1, row), ItemIconId(item), kItemIconBase);
    // The name, from column 3, has its line up to the uses' first place (their
    // last is column 11).
    TextLine* line = StartLine(w, i);
    SetTextCursorAndColor(line, 0, nameColor);
    DrawTextWithin(line, ItemNameText(item), NameRoomBeforeNumber(11 - 3, ItemUsesLeft(item)));
    ShowLine(w, i, 3);
    PrintNumberOrDashes(MapAt(0, column + 11, row), numberColor, ItemUsesLeft(item));
    if (wide) {
      PutSpecialGlyph(MapAt(0, column + 12, row), numberColor, kSlashGlyph);
      PrintNumberOrDashes(MapAt(0, column + 14, row), numberColor, ItemMaxUses(item));
    }
  }
  // CreateTargetInfoWindow asked for its upload before the items were drawn; this asks again for
  // BG0, which holds the icons, names and numbers.
  RequestBgMapUpload(1);
}

TargetInfoWindowProc* StatWindow(MapUnit* unit, int lines) {
  Proc* proc = CreateTargetInfoWindow(nullptr, unit, OnRight(unit) ? kStatColumn : 0, 0, kStatWidth, lines);
  return proc ? WindowOf(proc) : nullptr;
}

void DrawHpLine(TargetInfoWindowProc* w, MapUnit* unit) {
  TextLine* line = StartLine(w, 0);
  DrawTextAt(line, 0, kTextColorLabel, GetMessageText(kHpText));
  DrawNumberAt(line, 32, kTextColorValue, UnitHp(unit));
  DrawTextAt(line, 40, kTextColorLabel, GetMessageText(kSlashText));
  DrawNumberAt(line, 56, kTextColorValue, UnitMaxHp(unit));
  ShowLine(w, 0);
}

// A label and a value at x 56 on content line i.
void DrawLabelledValue(TargetInfoWindowProc* w, int i, int label, int value) {
  TextLine* line = StartLine(w, i);
  DrawTextAt(line, 0, kTextColorLabel, GetMessageText(label));
  DrawNumberAt(line, 56, kTextColorValue, value);
  ShowLine(w, i);
}

// The text goes first: its line covers columns 1 to 8 of the window, and putting it down later
// would overwrite the icon at column 5.
void DrawAid(Proc* proc, MapUnit* unit) {
  TargetInfoWindowProc* w = WindowOf(proc);
  DrawLabelledValue(w, 0, kAidText, UnitAid(unit));
  DrawIcon(MapAt(0, w->column + 5, w->row + 3), RescueStateIconId(UnitAbilities(unit)), kRescueIconBase);
}

void DrawConstitution(Proc* proc, MapUnit* unit) {
  DrawLabelledValue(WindowOf(proc), 0, kConstitutionText, UnitConstitution(unit));
}

// The shared pointers outlive their selection: a window ended with it is
// not drawn into.
bool IsWindow(const Proc* proc) { return proc && proc->scriptStart == kTargetInfoWindowScript; }

// The rescue field links both partners, so for a carrier it names the passenger. A null unit or an
// empty field gives null, and ShowCompare then leaves the screen alone.
MapUnit* CarriedBy(const MapUnit* unit) { return unit && unit->rescue ? UnitBySlot(unit->rescue) : nullptr; }

// The two compare windows for `candidate`'s side: A holds `first`, B
// `second`; each shows aid (with the rescue icon) or constitution.
void ShowCompare(MapUnit* candidate, MapUnit* first, bool firstAid, MapUnit* second, bool secondAid) {
  if (!IsWindow(CompareWindowA) || !IsWindow(CompareWindowB) || !first || !second) return;
  // Cleared once, here: CreateTargetInfoWindow does not clear when it is handed a process,
  // otherwise the second window would wipe out the first.
  ClearTextLayers();
  const bool right = OnRight(candidate);
  const int column = right ? kStatColumn : 0;
  CreateTargetInfoWindow(CompareWindowA, first, column, 0, kStatWidth, 1);
  if (firstAid) {
    DrawAid(CompareWindowA, first);
  } else {
    DrawConstitution(CompareWindowA, first);
  }
  CreateTargetInfoWindow(CompareWindowB, second, column, kCompareRowB, kStatWidth, 1);
  if (secondAid) {
    DrawAid(CompareWindowB, second);
  } else {
    DrawConstitution(CompareWindowB, second);
  }
  RequestBgMapUpload(3);
  if (gCompareArrow) MoveStaticSpriteProc(gCompareArrow, right ? kArrowRightX : kArrowLeftX, kArrowY);
}

}  // namespace

// The script's address doubles as the mark of these windows: CreateTargetInfoWindow searches by it
// and IsWindow compares against it.
const ProcCommand kTargetInfoWindowScript[] = {
    ProcCmdSetRoutine(DrawTargetWindowSprite),
    ProcCmdEnd(),
};

// Builds a movement script of 5 plus the direction, then 4, with the rest zero: direction 2 gives
// 7, 4. Nothing happens without an active unit.
void FaceActorTowardTarget(int x, int y) {
  const MapUnit* actor = ActiveUnit();
  if (!actor) return;
  uint8_t script[kMovementScriptBytes] = {};
  script[0] = static_cast<uint8_t>(5 + DirectionTowards(actor->x, actor->y, x, y));
  script[1] = 4;
  MoveUnitRunScriptOnActive(script);
}

// A null `proc` is the single-window case, where the old picture is cleared first. With two
// windows open the caller must name the process, because a search by script cannot tell them
// apart.
Proc* CreateTargetInfoWindow(Proc* proc, MapUnit* unit, int column, int row, int width, int lines) {
  if (!proc) {
    proc = ProcFindByScript(kTargetInfoWindowScript);
    if (!proc) return nullptr;
    ClearTextLayers();
  }
  TargetInfoWindowProc* w = WindowOf(proc);
  w->unit = unit;
  w->column = static_cast<uint8_t>(column);
  w->row = static_cast<uint8_t>(row);
  // Height is two rows per line plus the borders: 4 rows for one line, 12 for five. The tab
  // follows because its third row meets the frame's top row.
  PaintWindowFrame(column, row + 2, width, 2 * lines + 2, kFrameStyle);
  PutNameTab(column, row);
  if (width > kPlainWindowColumns) WidenNameTab(column, row, width);
  PutName(w);
  RequestBgMapUpload(3);
  return proc;
}

void StartTargetItemsWindow(Proc* parent) { StartWindow(parent, kTargetWindowMaxLines, kItemLineColumns); }
void StartTargetLineWindow(Proc* parent) { StartWindow(parent, 1, kStatLineColumns); }
void StartTargetStatWindow(Proc* parent) { StartWindow(parent, 1, kStatLineColumns); }
void StartTargetTwoLineWindow(Proc* parent) { StartWindow(parent, 2, kStatLineColumns); }
void StartTargetStatTwoLineWindow(Proc* parent) { StartWindow(parent, 2, kStatLineColumns); }
void StartTargetCompareWindows(Proc* parent) { StartCompare(parent, kFlipV); }
void StartTargetCompareWindowsAlt(Proc* parent) { StartCompare(parent, kFlipNone); }

void ShowTargetItemsWindow(MapUnit* unit) { ShowItems(unit, kItemsPlain); }
void ShowTargetItemsWindowAlt(MapUnit* unit) { ShowItems(unit, kItemsStealable); }
void ShowTargetItemsWindowWide(MapUnit* unit) { ShowItems(unit, kItemsWide); }

void ShowTargetHpWindow(MapUnit* unit) {
  if (TargetInfoWindowProc* w = StatWindow(unit, 1)) DrawHpLine(w, unit);
}

void ShowTargetHpAndStatWindow(MapUnit* unit) {
  TargetInfoWindowProc* w = StatWindow(unit, 2);
  if (!w) return;
  DrawHpLine(w, unit);
  TextLine* line = StartLine(w, 1);
  DrawTextAt(line, 0, kTextColorLabel, GetMessageText(kConditionText));
  DrawTextAt(line, 24, kTextColorValue, UnitStatusNameText(unit));
  ShowLine(w, 1);
}

// The staff sets the barrier bonus to 7, replacing the one the unit has.
void ShowTargetStatWindow(MapUnit* unit) {
  TargetInfoWindowProc* w = StatWindow(unit, 1);
  if (!w) return;
  const int resistance = UnitResistance(unit);
  TextLine* line = StartLine(w, 0);
  DrawTextAt(line, 0, kTextColorLabel, GetMessageText(kResistanceText));
  DrawNumberAt(line, 32, kTextColorValue, resistance);
  DrawTextAt(line, 40, kTextColorLabel, GetMessageText(kArrowText));
  // The old barrier sits in the status bits from 12 up and is part of the resistance, so it comes
  // off before the 7 is added: 9 with a barrier of 3 becomes 9 - 3 + 7 = 13.
  DrawNumberAt(line, 56, kTextColorValue, resistance - (unit->status >> kBarrierShift) + kBarrierResistance);
  ShowLine(w, 0);
}

void ShowTargetStatGainWindow(MapUnit* unit, int chance) {
  TargetInfoWindowProc* w = StatWindow(unit, 2);
  if (!w) return;
  DrawLabelledValue(w, 0, kResistanceText, UnitResistance(unit));
  DrawLabelledValue(w, 1, kHitText, chance);
}

void ShowRescueCompareWindows(MapUnit* unit) { ShowCompare(unit, ActiveUnit(), true, unit, false); }

// The acting unit's aid is set against the candidate's passenger, not the candidate; if it carries
// nobody, nothing is drawn.
void ShowTakeCompareWindows(MapUnit* unit) { ShowCompare(unit, ActiveUnit(), true, CarriedBy(unit), false); }

// Roles reversed: the passenger of the acting unit comes first with its constitution, and the
// candidate shows its aid.
void ShowCompareWindowsAlt(MapUnit* unit) { ShowCompare(unit, CarriedBy(ActiveUnit()), false, unit, true); }
