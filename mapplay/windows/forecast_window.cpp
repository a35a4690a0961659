#include "mapplay/windows/forecast_window.h"

#include <algorithm>
#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "mapplay/windows/window_staging.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

TextLine ForecastLabelDamage;
TextLine ForecastLabelHit;
TextLine ForecastLabelCrit;
TextLine ForecastLabelAttack;
TextLine ForecastLabelDefence;
TextLine ForecastLabelSpeed;

uint16_t ForecastFlashPalettes[kForecastFlashPaletteCount][16];

const uint8_t ForecastFlashTable[kForecastFlashTableLength] = {
    0, 1, 1, 2, 3, 4, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

namespace {

// The forecast option: 0 compact, 1 detailed, 2 no window; 3 is taken as
// compact.
constexpr int kForecastSettingNone = 2;
constexpr int kForecastSettingDetailed = 1;

// The ROM's graphics and tile blocks.
constexpr uint32_t kMarkTiles = 0x087B6E74;  // compressed: x2 and x4, 4 x 2 tiles
constexpr uint32_t kMarkPalette = 0x087B6F20;
constexpr uint32_t kCompactFrame = 0x087B6B9C;
constexpr uint32_t kDetailedFrame = 0x087B6CE0;
constexpr uint32_t kFactionPalettes[4] = {kWindowColorPalettes[0], kWindowColorPalettes[2],
                                          kWindowColorPalettes[1], kWindowColorPalettes[3]};
constexpr int kWallFaction = 3;         // a wall or snag (unit id 0) shows in the last colours
constexpr int kSineEntries = 256 + 64;  // the cosine reads a quarter turn further on

constexpr uint32_t kMarkTileVram = ObjTileAddress(0x2E8);
constexpr int kMarkTileColumns = 4;
constexpr int kMarkTileRows = 2;
constexpr int kMarkPaletteOffset = (16 + 2) * kPaletteBytes;
constexpr int kMarkLayer = 4;
constexpr uint16_t kMarkTileBase = 0x22E6;  // + marks: 0x2E8 shows x2, 0x2EA x4; sprite palette 2

constexpr uint16_t kFrameBase = 0x1000;
constexpr uint16_t kActorIconBase = 0x3000;
constexpr uint16_t kTargetIconBase = 0x4000;
constexpr int kActorPalette = 1;
constexpr int kTargetPalette = 2;
constexpr int kActorFlashPalette = 3;
constexpr int kTargetFlashPalette = 4;

constexpr int kNumberColor = 2;
constexpr int kHpGlyphs = 34;  // and 35
constexpr int kLabelColumns = 4;
constexpr int kNamesColumns = 6;
constexpr int kWeaponColumns = 7;
constexpr int kNoWeaponKind = 181;  // shows no damage or critical chance

constexpr int kScreenCentreX = 112;
constexpr int kRightColumn = 20;
constexpr int kSlideSteps = 4;
constexpr int8_t kSlideInWidths[kSlideSteps] = {6, 8, 9, 10};
constexpr int8_t kSlideOutWidths[kSlideSteps] = {9, 8, 6, 0};

constexpr uint16_t kForecastWeaponHelpTexts[6] = {1357, 1359, 1361, 1358, 1360, 1361};

// Each missing piece of the ROM is reported once; the window draws without it.
enum MissingRomData : uint8_t {
  kMissingMarkTiles,
  kMissingMarkPalette,
  kMissingCompactFrame,
  kMissingDetailedFrame,
  kMissingFactionPalette,
  kMissingSine,
};
uint8_t gMissingRomLogged;

bool RomHolds(uint32_t address, size_t bytes, MissingRomData which, const char* what) {
  if (RomData(address, bytes)) return true;
  if (!(gMissingRomLogged & 1u << which)) {
    gMissingRomLogged = static_cast<uint8_t>(gMissingRomLogged | 1u << which);
    LogWarning("forecast window: %s at 0x%08X lies outside the ROM; drawn empty", what, address);
  }
  return false;
}

int ForecastSetting() { return static_cast<int>(GetGameOption(OptionField::kForecast)); }

ForecastWindowProc* WindowOf(Proc* proc) { return ProcUserArea<ForecastWindowProc>(proc); }

int WindowRows(const ForecastWindowProc* window) { return window->layout == kForecastDetailed ? 20 : 16; }

uint16_t* TextAt(int row, int column) { return &gWindowStagingMaps.text[row][column]; }

int TargetScreenX() { return gBattleTarget.unit.x * 16 - gMapScreenState.cameraX; }

int SideOfScreenX(int x) {
  if (x < kScreenCentreX) return 1;
  return x == kScreenCentreX ? 0 : -1;
}

bool HasWeapon(const BattleUnit& unit) { return unit.weapon != 0 || unit.weaponBroke != 0; }

// Hit points of 100 or more do not fit two digits: dashes.
int ShownHp(const BattleUnit& unit) {
  const int hp = static_cast<int8_t>(unit.hpBefore);
  return hp >= 100 ? kBattleNoValue : hp;
}

int AtLeastZero(int n) { return n < 0 ? 0 : n; }

const char* NameOf(const BattleUnit& unit) {
  return unit.unit.character ? GetMessageText(unit.unit.character->nameTextId) : "";
}

// Draws into the line's free half, centred in `width` pixels, and shows it;
// the next text goes to the other half.
void PutCentred(TextLine* line, uint16_t* map, int width, const char* text) {
  ClearTextLine(line);
  DrawTextInRoom(line, 0, width, 0, text);
  PutTextLineOnMap(line, map);
}

void ComputeSide(const BattleUnit* self, const BattleUnit* other, uint8_t* marks, uint8_t* effective) {
  *marks = 0;
  *effective = 0;
  if (!HasWeapon(*self)) return;
  int uses = ItemUsesLeft(self->weaponBefore);
  const bool brave = self->weaponAttributes & kItemBrave;
  if (uses > 0) {
    // Kept: a brave weapon counts two uses for one attack even when one is left.
    *marks = brave ? 2 : 1;
    uses -= brave ? 2 : 1;
    BattleUnit* faster;
    BattleUnit* slower;
    if (CanFollowUpStrike(&faster, &slower) && faster == self && uses > 0) *marks = brave ? 4 : 2;
  }
  if (HasEffectivenessProtection(&self->unit, &other->unit) ||
      IsWeaponEffectiveAgainst(self->weaponBefore, &other->unit) ||
      (self->triangleHitBonus > 0 && (self->weaponAttributes & kItemReverseTriangle))) {
    *effective = 1;
  }
}

// The frame block at `address` into the frame map with the window skin's
// palette; nothing when it is missing or larger than the staging map.
void StageFrame(uint32_t address, int rows, MissingRomData which, const char* what) {
  uint16_t* frame = &gWindowStagingMaps.frame[0][0];
  FillTileBlock(frame, kForecastWindowColumns, rows - 1, 0);
  if (!RomHolds(address, 2, which, what)) return;
  const uint8_t* block = ConsoleAddress<const uint8_t>(address);
  const int width = block[0] + 1;
  const int height = block[1] + 1;
  if (width > kStagingColumns || height > kStagingRows) {
    if (!(gMissingRomLogged & 1u << which)) {
      gMissingRomLogged = static_cast<uint8_t>(gMissingRomLogged | 1u << which);
      LogWarning("forecast window: %s is %d x %d tiles, larger than its map; drawn empty", what, width,
                 height);
    }
    return;
  }
  if (!RomHolds(address, 2u + 2u * static_cast<size_t>(width * height), which, what)) return;
  CopyTileBlockWithBase(frame, block, kFrameBase);
}

// Both units' weapon icons and names and the target's weapon name, at the
// rows the layout gives the target.
void StageNamesAndIcons(ForecastWindowProc* window, int targetRow) {
  DrawIcon(TextAt(1, 1), ItemIconId(gBattleActor.weaponBefore), kActorIconBase);
  PutCentred(&window->namesLine, TextAt(1, 3), kNamesColumns * 8, NameOf(gBattleActor));
  PutCentred(&window->namesLine, TextAt(targetRow, 1), kNamesColumns * 8, NameOf(gBattleTarget));
  DrawIcon(TextAt(targetRow, 7), ItemIconId(gBattleTarget.weaponBefore), kTargetIconBase);
  PutCentred(&window->weaponLine, TextAt(targetRow + 2, 1), kWeaponColumns * 8,
             ItemNameText(gBattleTarget.weaponBefore));
}

// A row of numbers: the target's in columns 1-2, the label from column 3,
// the acting unit's in columns 7-8.
void StageRow(int row, int target, TextLine* label, int actor) {
  PrintRateOrDashes(TextAt(row, 2), kNumberColor, target);
  if (label) PutTextLineOnMap(label, TextAt(row, 3));
  PrintRateOrDashes(TextAt(row, 8), kNumberColor, actor);
}

void StageHpRow() {
  StageRow(3, ShownHp(gBattleTarget), nullptr, ShownHp(gBattleActor));
  PrintSpecialGlyphPair(TextAt(3, 4), kTextColorLabel, kHpGlyphs, kHpGlyphs + 1);
}

void DrawLayout(ForecastWindowProc* window) {
  if (window->layout == kForecastDetailed) {
    DrawForecastDetailedLayout(window);
  } else {
    DrawForecastCompactLayout(window);
  }
}

void LoadSidePalette(int unitId, int bank) {
  const int faction = unitId == 0 ? kWallFaction : unitId >> 6 & 3;
  const uint32_t address = kFactionPalettes[faction];
  if (RomHolds(address, kPaletteBytes, kMissingFactionPalette, "a side palette")) {
    LoadPaletteData(ConsoleAddress<const void>(address), bank * kPaletteBytes, kPaletteBytes);
  } else {
    static constexpr uint16_t kEmpty[16] = {};
    LoadPaletteData(kEmpty, bank * kPaletteBytes, kPaletteBytes);
  }
}

// Copies `width` columns of the staged window to the screen maps: its first
// columns at the right edge, or its last ones at the left edge.
void ShowWindowStrip(const ForecastWindowProc* window, int width) {
  uint16_t* bg0 = BgMapBuffer(0) + window->row * kMapBufferWidth;
  uint16_t* bg1 = BgMapBuffer(1) + window->row * kMapBufferWidth;
  const int rows = WindowRows(window);
  if (window->side >= 0) {
    CopyTilemapBlock(TextAt(0, 0), bg0 + kScreenColumns - width, width, rows);
    CopyTilemapBlock(&gWindowStagingMaps.frame[0][0], bg1 + kScreenColumns - width, width, rows);
  } else {
    const int first = kForecastWindowColumns - width;
    CopyTilemapBlock(TextAt(0, first), bg0, width, rows);
    CopyTilemapBlock(&gWindowStagingMaps.frame[0][first], bg1, width, rows);
  }
}

void SlideStep(Proc* proc, const int8_t* widths) {
  ForecastWindowProc* window = WindowOf(proc);
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(3);
  const int step = window->slideStep >= 0 && window->slideStep < kSlideSteps ? window->slideStep : 0;
  ShowWindowStrip(window, widths[step]);
  window->slideStep = static_cast<int8_t>(step + 1);
  if (window->slideStep >= kSlideSteps) {
    window->slideStep = 0;
    ProcStopRoutine(proc);
  }
}

// Where the x2 and x4 marks stand. Placed by the window's own columns, 16
// x 16 and bobbing 7 pixels left and 1 right of (column x 8 + 72, 40) and
// (column x 8 + 24, 40), a mark's box would lie over the units digit of
// the damage beside it (columns 8 and 2) and, for the target's, over the
// damage label; every row of the window is taken by a name, a figure or a
// weapon, so no place inside it is free. A mark stands instead just
// outside the window's edge that faces the map (the window takes the half
// away from the target, so that edge is always on the screen), level with
// its unit's name: the acting unit's beside the window's first row, the
// target's beside its name and weapon. There it bobs as it would inside,
// its box never meeting the window's text. Out there it is over the map,
// where the two units the forecast is about may stand (an archer two tiles
// from its target, in the top rows, under the acting unit's mark): a mark
// whose bob would meet either unit's figure moves up or down the window's
// edge to the nearest place clear of both and of the other mark, and clear
// of the other units the map shows there too where the column leaves a
// place.
constexpr int kActorNameRowY = 8;
constexpr int kTargetNameRowY = 88;
constexpr int kMarkSize = 16;
constexpr int kMarkBobRight = 1;  // (4096 >> 10) - 3
constexpr int kMarkBobLeft = -7;  // (-4096 >> 10) - 3
constexpr int kMarkBobDown = 2;   // 4096 >> 11
constexpr int kMarkBobUp = -2;    // -4096 >> 11
int MarkBaseX(const ForecastWindowProc* window) {
  const int left = window->column * 8;
  if (window->column == kRightColumn) return left - kMarkSize - kMarkBobRight;
  return left + kForecastWindowColumns * 8 - kMarkBobLeft;
}

bool BoxesMeet(const MapFigureBox& a, const MapFigureBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// All a mark at (x, y) covers in its whole bob.
MapFigureBox MarkSweep(int x, int y) {
  return {x + kMarkBobLeft, y + kMarkBobUp, kMarkSize + kMarkBobRight - kMarkBobLeft,
          kMarkSize + kMarkBobDown - kMarkBobUp};
}

// A unit of the forecast on the screen: its figure as it stands, or as the
// lifted acting unit, whose 16 x 16 pictures stand at the foot of a 16 x 32
// cell; so never less than its tile and the one above. A wall has no class.
MapFigureBox FigureBoxAt(const MapUnit& unit, int x, int y) {
  const int kind = unit.unitClass ? MapSpriteSizeKind(UnitMapSpriteId(&unit)) : kMapSprite16x16;
  return MapSpriteFigureBox(std::max(kind, kMapSprite16x32), x * 16 - gMapScreenState.cameraX,
                            y * 16 - gMapScreenState.cameraY);
}

MapFigureBox ForecastFigureBox(const BattleUnit& side) {
  return FigureBoxAt(side.unit, side.unit.x, side.unit.y);
}

// The other units the map shows whose figures reach the column a mark at x
// bobs in (under fog, those on cells in sight): a mark keeps off them where
// it can. At most `capacity`.
constexpr int kMaxBystanders = 24;
int BystanderBoxes(int x, MapFigureBox* boxes, int capacity) {
  const MapFigureBox column = MarkSweep(x, 0);
  const bool fog = gPlayState.fogVision != 0;
  int count = 0;
  for (int cy = 0; cy < gBattleMapGrids.height; ++cy) {
    for (int cx = 0; cx < gBattleMapGrids.width && count < capacity; ++cx) {
      const int id = gBattleMapGrids.UnitMap[cy][cx];
      if (!id || id == gBattleActor.unit.id || id == gBattleTarget.unit.id) continue;
      if (fog && !gBattleMapGrids.FogMap[cy][cx]) continue;
      const MapUnit* unit = UnitBySlot(id);
      if (!unit || !unit->unitClass) continue;
      const MapFigureBox figure = FigureBoxAt(*unit, cx, cy);
      if (figure.x < column.x + column.width && column.x < figure.x + figure.width) boxes[count++] = figure;
    }
  }
  return count;
}

bool ClearOf(const MapFigureBox& sweep, const MapFigureBox* boxes, int count) {
  for (int i = 0; i < count; ++i)
    if (BoxesMeet(sweep, boxes[i])) return false;
  return true;
}

// The y nearest `preferred` (below first) where a mark's bob stays on the
// screen and meets none of `taken`, nor, where a place allows, any of
// `others`; `preferred` when there is none.
int MarkY(int x, int preferred, const MapFigureBox* taken, int count, const MapFigureBox* others,
          int otherCount) {
  for (const int also : {otherCount, 0}) {
    for (int distance = 0; distance < kScreenHeight; ++distance) {
      for (const int y : {preferred + distance, preferred - distance}) {
        const MapFigureBox sweep = MarkSweep(x, y);
        if (sweep.y < 0 || sweep.y + sweep.height > kScreenHeight) continue;
        if (ClearOf(sweep, taken, count) && ClearOf(sweep, others, also)) return y;
      }
    }
  }
  return preferred;
}

// Bobbing x2 and x4 marks, triangle arrows and the effective weapons' flash.
void AnimateCompactWindow(const ForecastWindowProc* window) {
  const int x = window->column * 8;
  const int y = window->row * 8;
  // Each arrow stands just right of its weapon's icon, clear of the icon's
  // ink: half a tile past the place the window's layout names, which is the
  // icon's own last column.
  constexpr int kBesideIcon = 4;
  if (gBattleTarget.triangleHitBonus != 0)
    DrawMapMarkerSprite(x + 67 + kBesideIcon, y + 88, gBattleTarget.triangleHitBonus < 0 ? 1 : 0);
  if (gBattleActor.triangleHitBonus != 0)
    DrawMapMarkerSprite(x + 19 + kBesideIcon, y + 8, gBattleActor.triangleHitBonus < 0 ? 1 : 0);

  int dx = -3;
  int dy = 0;
  if (RomHolds(kRomSineTableAddress, 2 * kSineEntries, kMissingSine, "the sine table")) {
    const int16_t* sine = RomSineTable();
    const int angle = static_cast<int>((4u * static_cast<uint32_t>(window->frameCounter)) % 256u);
    dx = (sine[angle] >> 10) - 3;
    dy = sine[angle + 64] >> 11;
  }
  const uint16_t* piece = SpritePieceList(kPiece16x16, kFlipNone);
  // A table bobbing further than a quarter of its unit would carry the
  // marks over the window, or over the units they keep clear of.
  const int baseX = MarkBaseX(window);
  const int markX = baseX + std::clamp(dx, kMarkBobLeft, kMarkBobRight);
  dy = std::clamp(dy, kMarkBobUp, kMarkBobDown);
  MapFigureBox taken[4] = {ForecastFigureBox(gBattleActor), ForecastFigureBox(gBattleTarget)};
  int count = 2;
  int handLeft;
  int handTop;
  int handRight;
  int handBottom;
  if (HelpBrowserHandSweep(&handLeft, &handTop, &handRight, &handBottom))
    taken[count++] = {handLeft, handTop, handRight - handLeft + 1, handBottom - handTop + 1};
  MapFigureBox bystanders[kMaxBystanders];
  const int bystanderCount = window->actorMarks >= 2 || window->targetMarks >= 2
                                 ? BystanderBoxes(baseX, bystanders, kMaxBystanders)
                                 : 0;
  if (window->actorMarks >= 2) {
    const int markY = MarkY(baseX, y + kActorNameRowY, taken, count, bystanders, bystanderCount);
    taken[count++] = MarkSweep(baseX, markY);
    QueueSprite(kMarkLayer, markX, markY + dy, piece, kMarkTileBase + window->actorMarks);
  }
  if (window->targetMarks >= 2) {
    const int markY = MarkY(baseX, y + kTargetNameRowY, taken, count, bystanders, bystanderCount);
    QueueSprite(kMarkLayer, markX, markY + dy, piece, kMarkTileBase + window->targetMarks);
  }

  const int phase = static_cast<int>(static_cast<uint32_t>(window->frameCounter) % kForecastFlashTableLength);
  const int actorFlash = window->actorEffective ? ForecastFlashTable[phase] : 0;
  const int targetFlash = window->targetEffective ? ForecastFlashTable[phase] : 0;
  LoadPaletteData(ForecastFlashPalettes[actorFlash], kActorFlashPalette * kPaletteBytes, kPaletteBytes);
  LoadPaletteData(ForecastFlashPalettes[targetFlash], kTargetFlashPalette * kPaletteBytes, kPaletteBytes);
}

// Adds `step` to each channel of a colour; a channel at `limit` or above
// becomes 31.
uint16_t Brighter(uint16_t color, int step, int limit) {
  uint16_t result = 0;
  for (int shift = 0; shift < 15; shift += 5) {
    const int channel = color >> shift & 31;
    result = static_cast<uint16_t>(result | (channel >= limit ? 31 : channel + step) << shift);
  }
  return result;
}

void ClearTextLayersStep(Proc*) { ClearTextLayers(); }

int WaitForecastEvents(Proc*) { return IsEventRunning() ? 1 : 0; }

}  // namespace

const ProcCommand kForecastWindowScript[] = {
    ProcCmdName("BKSEL"),
    ProcCmdSetOnEnd(RestoreForecastWindowSkin),
    ProcCmdCall(ClearTextLayersStep),
    ProcCmdYield(),
    ProcCmdCall(InitForecastWindow),
    ProcCmdLabel(0),
    ProcCmdRepeatWhile(WaitForecastEvents),
    ProcCmdCall(PrepareForecastWindow),
    ProcCmdSetRoutine(SlideInForecastWindow),
    ProcCmdCall(RunForecastTutorialEvent),
    ProcCmdSetRoutine(UpdateForecastWindow),
    ProcCmdSetRoutine(SlideOutForecastWindow),
    ProcCmdGoto(0),
    ProcCmdLabel(1),
    ProcCmdSetRoutine(SlideOutForecastWindow),
    ProcCmdEnd(),
};

namespace {

// The help hand points at each of the window's rows from the map's side of
// it. No row leaves the hand's box (16 pixels and 4 of wobble) room inside
// the window: a row runs frame, the target's figure, a label, the acting
// unit's figure, frame, or a weapon's icon beside a name as wide as its
// field, so a hand at a label or an icon would stand on the figure or name
// before it; and on the left half the first column's icons start 8 pixels
// from the screen's edge. On the right half the hand stands left of the
// window, its box ending over the frame's first column; on the left half it
// is mirrored and stands right of the window, its box starting over the
// frame's last column. The strike marks, which stand on that side too, keep
// clear of it.
constexpr int kRightHalfHandX = 8 - kPointingHandClearance;  // + the browser's scroll
constexpr int kLeftHalfHandX = (kForecastWindowColumns - 1) * 8 + kPointingHandTip;

struct ForecastHelpRow {
  uint8_t y;
  uint16_t text;
  HelpItemPopulate populate;
};
constexpr ForecastHelpRow kCompactHelpRows[6] = {
    {8, 0, ActorWeaponHelpText}, {24, 1318, nullptr}, {40, 1363, nullptr},
    {56, 1343, nullptr},         {72, 1345, nullptr}, {88, 0, TargetWeaponHelpText},
};
constexpr ForecastHelpRow kDetailedHelpRows[8] = {
    {8, 0, ActorWeaponHelpText}, {24, 1318, nullptr}, {40, 1342, nullptr},  {56, 1365, nullptr},
    {72, 1343, nullptr},         {88, 1345, nullptr}, {104, 1364, nullptr}, {120, 0, TargetWeaponHelpText},
};

// Entry i of a list linked up and down, on the given half.
template <size_t N>
constexpr HelpItem ForecastHelpEntry(const HelpItem (&list)[N], const ForecastHelpRow (&rows)[N], size_t i,
                                     bool leftHalf) {
  return {i > 0 ? &list[i - 1] : nullptr,
          i + 1 < N ? &list[i + 1] : nullptr,
          nullptr,
          nullptr,
          static_cast<uint8_t>(leftHalf ? kLeftHalfHandX : kRightHalfHandX),
          rows[i].y,
          rows[i].text,
          nullptr,
          rows[i].populate,
          static_cast<uint8_t>(leftHalf ? 1 : 0)};
}

}  // namespace

const HelpItem kForecastCompactHelp[6] = {
    ForecastHelpEntry(kForecastCompactHelp, kCompactHelpRows, 0, false),
    ForecastHelpEntry(kForecastCompactHelp, kCompactHelpRows, 1, false),
    ForecastHelpEntry(kForecastCompactHelp, kCompactHelpRows, 2, false),
    ForecastHelpEntry(kForecastCompactHelp, kCompactHelpRows, 3, false),
    ForecastHelpEntry(kForecastCompactHelp, kCompactHelpRows, 4, false),
    ForecastHelpEntry(kForecastCompactHelp, kCompactHelpRows, 5, false),
};
const HelpItem kForecastCompactHelpLeft[6] = {
    ForecastHelpEntry(kForecastCompactHelpLeft, kCompactHelpRows, 0, true),
    ForecastHelpEntry(kForecastCompactHelpLeft, kCompactHelpRows, 1, true),
    ForecastHelpEntry(kForecastCompactHelpLeft, kCompactHelpRows, 2, true),
    ForecastHelpEntry(kForecastCompactHelpLeft, kCompactHelpRows, 3, true),
    ForecastHelpEntry(kForecastCompactHelpLeft, kCompactHelpRows, 4, true),
    ForecastHelpEntry(kForecastCompactHelpLeft, kCompactHelpRows, 5, true),
};
const HelpItem kForecastDetailedHelp[8] = {
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 0, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 1, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 2, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 3, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 4, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 5, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 6, false),
    ForecastHelpEntry(kForecastDetailedHelp, kDetailedHelpRows, 7, false),
};
const HelpItem kForecastDetailedHelpLeft[8] = {
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 0, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 1, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 2, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 3, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 4, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 5, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 6, true),
    ForecastHelpEntry(kForecastDetailedHelpLeft, kDetailedHelpRows, 7, true),
};

// --- Opening, refreshing and closing -------------------------------------------

void OpenBattleForecast(Proc*) {
  const int setting = ForecastSetting();
  if (setting == kForecastSettingNone) {
    ResetFontTiles();
    return;
  }
  Proc* proc = ProcSpawn(kForecastWindowScript, 3);
  ForecastWindowProc* window = WindowOf(proc);
  // The second screen reads the marks at once: nothing from an earlier window.
  std::memset(window, 0, sizeof *window);
  if (IsPendingChapterEventKind5()) {
    // A forecast tutorial is about to start: A waits until it has.
    const uint16_t ignored = GetIgnoredKeys();
    if (!(ignored & kKeyA)) {
      SetIgnoredKeys(static_cast<uint16_t>(ignored | kKeyA));
      window->ignoresA = 1;
    }
  }
  window->layout = setting == kForecastSettingDetailed ? kForecastDetailed : kForecastCompact;
  FillMapGrid(gBattleMapGrids.MovementMap, 0xFF);
}

void SignalForecastRefresh() {
  Proc* proc = ProcFindByScript(kForecastWindowScript);
  if (proc && WindowOf(proc)->open) WindowOf(proc)->refreshRequest = 1;
}

void CloseBattleForecast() {
  Proc* proc = ProcFindByScript(kForecastWindowScript);
  if (!proc) return;
  if (WindowOf(proc)->open) {
    ProcGotoLabel(proc, 1);
  } else {
    ClearTextLayers();
    ProcTerminate(proc);
  }
}

MenuAction ShowForecastHelp(Proc* parent) {
  Proc* proc = ProcFindByScript(kForecastWindowScript);
  if (!proc) return 0;
  const ForecastWindowProc* window = WindowOf(proc);
  if (window->refreshRequest) return 0;
  LoadHelpBoxGfx(nullptr, -1);
  const bool leftHalf = window->side < 0;
  const HelpItem* first = window->layout == kForecastDetailed
                              ? &(leftHalf ? kForecastDetailedHelpLeft : kForecastDetailedHelp)[1]
                              : &(leftHalf ? kForecastCompactHelpLeft : kForecastCompactHelp)[1];
  StartHelpItemBrowserScrolled(first, parent, window->side < 0 ? 0 : kRightColumn, 0);
  // The browser takes its first step in this frame, under the selection
  // whose step saw R: the R that opened it must not close it again.
  gKeyState->newPresses &= static_cast<uint16_t>(~kKeyR);
  return 0;
}

void LoadForecastWindowPalettes() {
  if (!ProcFindByScript(kForecastWindowScript)) return;
  LoadSidePalette(gBattleActor.unit.id, kActorPalette);
  LoadSidePalette(gBattleTarget.unit.id, kTargetPalette);
}

// --- The script's steps --------------------------------------------------------

void RestoreForecastWindowSkin(Proc* proc) {
  LoadWindowSkinByIndex(-1);
  // Every way out gives A back: a window closed before its slide-in finished
  // never reached the step that does it, and A stayed dead on the map.
  ForecastWindowProc* window = WindowOf(proc);
  if (window->ignoresA) {
    SetIgnoredKeys(static_cast<uint16_t>(GetIgnoredKeys() & ~kKeyA));
    window->ignoresA = 0;
  }
}

void InitForecastWindow(Proc* proc) {
  ForecastWindowProc* window = WindowOf(proc);
  auto* scratch = SharedWorkBuffer();
  if (RomHolds(kMarkTiles, 4, kMissingMarkTiles, "the mark graphics")) {
    Decompress(ConsoleAddress<const void>(kMarkTiles), scratch);
  } else {
    std::memset(scratch, 0, kMarkTileColumns * kMarkTileRows * 32);
  }
  CopyTileRowsFast(scratch, ConsoleAddress<void>(kMarkTileVram), kMarkTileColumns, kMarkTileRows);
  if (RomHolds(kMarkPalette, kPaletteBytes, kMissingMarkPalette, "the mark palette")) {
    LoadPaletteData(ConsoleAddress<const void>(kMarkPalette), kMarkPaletteOffset, kPaletteBytes);
  }
  ResetFontTiles();
  ResetIconSlots();
  BuildForecastFlashPalettes();
  DrawForecastLabels();
  InitDoubleBufferedTextLine(&window->namesLine, kNamesColumns);
  InitDoubleBufferedTextLine(&window->weaponLine, kWeaponColumns);
  // The frame layer sits one pixel below the text layer.
  SetBgScroll(1, 0, -1);
  window->open = 1;
}

void PrepareForecastWindow(Proc* proc) {
  ForecastWindowProc* window = WindowOf(proc);
  window->frameCounter = 0;
  window->refreshRequest = 0;
  ComputeForecastMarks(window);
  DrawLayout(window);
  const int x = TargetScreenX();
  window->side = static_cast<int8_t>(SideOfScreenX(x));
  window->column = static_cast<int8_t>(x <= kScreenCentreX ? kRightColumn : 0);
  window->row = 0;
  window->slideStep = 0;
  LoadForecastWindowPalettes();
}

void SlideInForecastWindow(Proc* proc) { SlideStep(proc, kSlideInWidths); }

void SlideOutForecastWindow(Proc* proc) { SlideStep(proc, kSlideOutWidths); }

void RunForecastTutorialEvent(Proc* proc) {
  if (!IsPendingChapterEventKind5()) return;
  SetIgnoredKeys(static_cast<uint16_t>(GetIgnoredKeys() & ~kKeyA));
  WindowOf(proc)->ignoresA = 0;
  RunPendingForecastEvent();
}

void UpdateForecastWindow(Proc* proc) {
  ForecastWindowProc* window = WindowOf(proc);
  ++window->frameCounter;
  if (window->refreshRequest) {
    const int x = TargetScreenX();
    if (x != kScreenCentreX && SideOfScreenX(x) != window->side) {
      // The script slides the window out and back in on the other half.
      ProcStopRoutine(proc);
      return;
    }
    window->frameCounter = 0;
    window->refreshRequest = 0;
    ComputeForecastMarks(window);
    DrawLayout(window);
    const int rows = WindowRows(window);
    const int column = window->side >= 0 ? kRightColumn : 0;
    uint16_t* bg0 = BgMapBuffer(0) + window->row * kMapBufferWidth + column;
    uint16_t* bg1 = BgMapBuffer(1) + window->row * kMapBufferWidth + column;
    CopyTilemapBlock(TextAt(0, 0), bg0, kForecastWindowColumns, rows);
    CopyTilemapBlock(&gWindowStagingMaps.frame[0][0], bg1, kForecastWindowColumns, rows);
    RequestBgMapUpload(3);
    LoadForecastWindowPalettes();
  }
  if (window->layout == kForecastCompact) AnimateCompactWindow(window);
}

// --- Drawing -------------------------------------------------------------------

void BuildForecastFlashPalettes() {
  LoadIconPalette(0, kActorFlashPalette);
  const uint16_t* icon = &gPaletteBuffer[kActorFlashPalette * 16];
  for (int color = 1; color < 16; ++color) {
    ForecastFlashPalettes[0][color] = static_cast<uint16_t>(icon[color] & 0x7FFF);
    for (int k = 1; k < kForecastFlashPaletteCount; ++k) {
      // Odd variants brighten the one before by 3, even ones the one two
      // before by 6.
      ForecastFlashPalettes[k][color] = k % 2 ? Brighter(ForecastFlashPalettes[k - 1][color], 3, 28)
                                              : Brighter(ForecastFlashPalettes[k - 2][color], 6, 25);
    }
  }
}

void DrawForecastLabels() {
  struct Label {
    TextLine* line;
    int message;
  };
  static constexpr Label kLabels[] = {
      {&ForecastLabelDamage, 1253}, {&ForecastLabelHit, 1238},     {&ForecastLabelCrit, 1251},
      {&ForecastLabelAttack, 1237}, {&ForecastLabelDefence, 1233}, {&ForecastLabelSpeed, 1254},
  };
  for (const Label& label : kLabels) {
    InitTextLine(label.line, kLabelColumns);
    const char* text = GetMessageText(label.message);
    DrawTextInRoom(label.line, 0, kLabelColumns * 8, kTextColorLabel, text);
  }
}

void ComputeForecastMarks(ForecastWindowProc* window) {
  ComputeSide(&gBattleActor, &gBattleTarget, &window->actorMarks, &window->actorEffective);
  ComputeSide(&gBattleTarget, &gBattleActor, &window->targetMarks, &window->targetEffective);
}

void DrawForecastCompactLayout(ForecastWindowProc* window) {
  StageFrame(kCompactFrame, 16, kMissingCompactFrame, "the compact frame");
  FillTileBlock(TextAt(0, 0), kForecastWindowColumns, 15, 0);
  BattleUnit& actor = gBattleActor;
  BattleUnit& target = gBattleTarget;
  const bool actorShowsNoDamage = (actor.weapon & 0xFF) == kNoWeaponKind;
  const int actorDamage = actorShowsNoDamage ? kBattleNoValue : AtLeastZero(actor.attack - target.defense);
  const int actorCritical = actorShowsNoDamage ? kBattleNoValue : AtLeastZero(actor.battleCritical);
  int targetDamage = kBattleNoValue;
  if (HasWeapon(target)) {
    targetDamage = AtLeastZero(target.attack - actor.defense);
  } else {
    target.battleHit = kBattleNoValue;
    target.battleCritical = kBattleNoValue;
  }
  StageNamesAndIcons(window, 11);
  StageHpRow();
  StageRow(5, targetDamage, &ForecastLabelDamage, actorDamage);
  StageRow(7, target.battleHit, &ForecastLabelHit, actor.battleHit);
  StageRow(9, target.battleCritical, &ForecastLabelCrit, actorCritical);
}

void DrawForecastDetailedLayout(ForecastWindowProc* window) {
  StageFrame(kDetailedFrame, 20, kMissingDetailedFrame, "the detailed frame");
  FillTileBlock(TextAt(0, 0), kForecastWindowColumns, 19, 0);
  BattleUnit& actor = gBattleActor;
  BattleUnit& target = gBattleTarget;
  if (!HasWeapon(target)) {
    target.attack = kBattleNoValue;
    target.battleHit = kBattleNoValue;
    target.battleCritical = kBattleNoValue;
  }
  StageNamesAndIcons(window, 15);
  StageHpRow();
  StageRow(5, target.attack, &ForecastLabelAttack, actor.attack);
  StageRow(7, target.defense, &ForecastLabelDefence, actor.defense);
  StageRow(9, target.battleHit, &ForecastLabelHit, actor.battleHit);
  StageRow(11, target.battleCritical, &ForecastLabelCrit, actor.battleCritical);
  StageRow(13, target.attackSpeed, &ForecastLabelSpeed, actor.attackSpeed);
}

// --- Help ----------------------------------------------------------------------

namespace {

int WeaponHelpText(const BattleUnit& unit, int effective) {
  const int triangle = unit.triangleHitBonus == 0 ? 0 : unit.triangleHitBonus > 0 ? 1 : 2;
  return kForecastWeaponHelpTexts[3 * (effective ? 1 : 0) + triangle];
}

}  // namespace

void ActorWeaponHelpText(HelpBoxProc* box) {
  const ForecastWindowProc* window = FirstProcState<ForecastWindowProc>(kForecastWindowScript);
  box->textId = static_cast<uint16_t>(WeaponHelpText(gBattleActor, window ? window->actorEffective : 0));
}

void TargetWeaponHelpText(HelpBoxProc* box) {
  const ForecastWindowProc* window = FirstProcState<ForecastWindowProc>(kForecastWindowScript);
  box->textId = static_cast<uint16_t>(WeaponHelpText(gBattleTarget, window ? window->targetEffective : 0));
}
