/*
 * Computes where units can move and what they can reach, on the shared map grids. The movement
 * generators load a cost table, and StartFill then selects a grid and floods it. The range
 * painters add to whichever grid is the working map, starting from tiles the flood reached, so the
 * order of fills and SetWorkingMap calls matters. BuildMovementPath walks a filled grid back to
 * its start, and TraceMovementPath follows the finished step script to find where hidden things
 * interrupt it.
 */
#include "rules/movement_ranges.h"

#include <algorithm>
#include <cstring>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/flood_fill.h"
#include "rules/items.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr uint8_t kUnreached = 0xFF;
constexpr int kRingFloor = 128;  // only tiles at least this receive a ring
constexpr int kStaffKindAdjacent = 1;
constexpr int kStaffKindShort = 3;
constexpr int kStaffKindLong = 32;

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// The rings a range mask paints: up to two distance bands.
struct RangeRings {
  uint8_t mask;
  uint8_t bands;
  uint8_t min[2];
  uint8_t max[2];
};
// Mask 5 paints distances 1 and 3 but not 2; mask 13 paints 1 and then 3 to 10. Unused second
// bands are zero and skipped through the band count.
constexpr RangeRings kRangeRings[] = {
    {1, 1, {1, 0}, {1, 0}},   {2, 1, {2, 0}, {2, 0}},   {3, 1, {1, 0}, {2, 0}},   {4, 1, {3, 0}, {3, 0}},
    {5, 2, {1, 3}, {1, 3}},   {6, 1, {2, 0}, {3, 0}},   {7, 1, {1, 0}, {3, 0}},   {9, 1, {1, 0}, {4, 0}},
    {12, 1, {3, 0}, {10, 0}}, {13, 2, {1, 3}, {1, 10}}, {15, 1, {1, 0}, {10, 0}},
};

// Paints a mask's rings around (x, y); masks without a row paint nothing.
void PaintMaskRings(int x, int y, int mask) {
  for (const RangeRings& rings : kRangeRings) {
    if (rings.mask != mask) continue;
    for (int band = 0; band < rings.bands; ++band)
      MapAddInBoundedRange(x, y, rings.min[band], rings.max[band]);
    return;
  }
}

// A tile from which ranges are painted: reached, free of units (unless the
// caller lifted the unit) and outside every zone marked on the aux map.
bool PaintsFrom(int x, int y) {
  return gBattleMapGrids.MovementMap[y][x] <= kReachableCost && gBattleMapGrids.UnitMap[y][x] == 0 &&
         gBattleMapGrids.AuxMap[y][x] == 0;
}

void CopyCosts(const int8_t* table) {
  if (table) {
    std::memcpy(MoveCostTable(), table, kTerrainKinds);
  } else {
    // Mended: a unit without a class has no table; it moves nowhere rather
    // than with the previous unit's costs.
    std::memset(MoveCostTable(), kUnreached, kTerrainKinds);
  }
}

// Steps 2 to 8 of every driver: select the grid, set the queues and the
// parameters, clear the grid, queue the start and run the fill.
void StartFill(uint8_t** grid, int x, int y, int limit, int blockerId) {
  MoveFillQueueEntry* queueA = MoveFillQueueA();
  SetWorkingMap(grid);
  gMoveFillParams.writePosition = queueA;
  gMoveFillParams.readPosition = MoveFillQueueB();
  gMoveFillParams.limit = static_cast<uint8_t>(limit);
  // A blocker id of 0 turns blocking off, so the fill passes through units.
  gMoveFillParams.blockFlag = blockerId != 0 ? 1 : 0;
  gMoveFillParams.blockerId = static_cast<uint8_t>(blockerId);
  // Every fill restarts the ring numbering that MarkBorder counts up.
  gMoveFillParams.ringValue = kReachableCost;
  FillMapGrid(grid, kUnreached);
  // Mended: a start off the map (a unit at 255, 255) would write outside the
  // grid; the grid stays unreached instead.
  if (!OnMap(x, y)) {
    // Leaves an empty queue behind, in case a fill is run on it later.
    queueA[0].direction = kMoveFillQueueEnd;
    return;
  }
  *gMoveFillParams.writePosition = {static_cast<int8_t>(x), static_cast<int8_t>(y), kMoveFillStart, 0};
  grid[y][x] = 0;
  ++gMoveFillParams.writePosition;
  gMoveFillParams.writePosition->direction = kMoveFillQueueEnd;
  CallMovementMapFill();
}

int UnitMoveLimit(const MapUnit* unit) {
  const int move = unit->unitClass ? unit->unitClass->movement : 0;
  return static_cast<uint8_t>(move + unit->moveBonus);
}

void MarkBorder(uint8_t** grid) {
  const int ring = gMoveFillParams.ringValue;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      const int value = grid[y][x];
      // Skipping cells equal to ring keeps those painted in this pass from spreading within it. On
      // the pass after, the first ring is no longer equal to ring and still counts as reached, so
      // a second ring forms around it.
      if (value > kReachableCost || value == ring) continue;
      if (x > 0 && grid[y][x - 1] >= kRingFloor) grid[y][x - 1] = static_cast<uint8_t>(ring);
      if (x + 1 < gBattleMapGrids.width && grid[y][x + 1] >= kRingFloor)
        grid[y][x + 1] = static_cast<uint8_t>(ring);
      if (y > 0 && grid[y - 1][x] >= kRingFloor) grid[y - 1][x] = static_cast<uint8_t>(ring);
      if (y + 1 < gBattleMapGrids.height && grid[y + 1][x] >= kRingFloor)
        grid[y + 1][x] = static_cast<uint8_t>(ring);
    }
  }
  ++gMoveFillParams.ringValue;
}

// Visits the diamond of radius `range` around (x, y), clipped to the map.
template <typename Paint>
void ForDiamond(int x, int y, int range, Paint paint) {
  uint8_t** grid = WorkingMap();
  // A negative range visits nothing, which MapAddInBoundedRange relies on when its minimum is 0.
  if (!grid || range < 0) return;
  const int top = std::max(0, y - range);
  const int bottom = std::min(gBattleMapGrids.height - 1, y + range);
  for (int row = top; row <= bottom; ++row) {
    // The width shrinks by one on each side per row away from the centre: with range 3, the row
    // two below y covers x - 1 to x + 1.
    const int span = range - (row > y ? row - y : y - row);
    const int left = std::max(0, x - span);
    const int right = std::min(gBattleMapGrids.width - 1, x + span);
    uint8_t* cells = grid[row];
    for (int column = left; column <= right; ++column) paint(cells[column]);
  }
}

}  // namespace

void SetMovementCostTable(const int8_t* source) { CopyCosts(source); }

uint8_t* GetMovementCostTable() { return MoveCostTable(); }

void GenerateUnitMovementMap(const MapUnit* unit) {
  CopyCosts(UnitMoveCostTable(unit));
  StartFill(gBattleMapGrids.MovementMap, unit->x, unit->y, UnitMoveLimit(unit), unit->id);
}

void GenerateUnitMovementMapWithValue(const MapUnit* unit, int limit) {
  CopyCosts(UnitMoveCostTable(unit));
  StartFill(gBattleMapGrids.MovementMap, unit->x, unit->y, limit, unit->id);
}

void GenerateMovementMapIgnoringUnits(const MapUnit* unit) {
  CopyCosts(UnitMoveCostTable(unit));
  StartFill(gBattleMapGrids.MovementMap, unit->x, unit->y, kIgnoringUnitsLimit, 0);
}

// Uses the cost table already loaded and the grid already selected, so both have to be set by the
// caller.
void GenerateMovementMap(int x, int y, int limit, int unitId) {
  StartFill(WorkingMap(), x, y, limit, unitId);
}

// Starts from the given cell instead of the unit's own, and fills the working map rather than
// always the movement grid.
void GenerateUnitMovementMapFrom(const MapUnit* unit, int x, int y, int limit) {
  CopyCosts(UnitMoveCostTable(unit));
  StartFill(WorkingMap(), x, y, limit, unit->id);
}

void GenerateRangeMapWithCosts(int x, int y, const int8_t* table) {
  CopyCosts(table);
  StartFill(gBattleMapGrids.RangeMap, x, y, kIgnoringUnitsLimit, 0);
}

void GenerateMovementMapFromTile(int x, int y, const int8_t* table) {
  CopyCosts(table);
  StartFill(gBattleMapGrids.MovementMap, x, y, kIgnoringUnitsLimit, 0);
}

void MarkMovementBorder() { MarkBorder(gBattleMapGrids.MovementMap); }

void MarkWorkingMapBorder() {
  if (WorkingMap()) MarkBorder(WorkingMap());
}

void MapAddInRange(int x, int y, int range, int delta) {
  // Adds modulo 256, so adding 1 and then -1 restores a cell exactly.
  ForDiamond(x, y, range, [delta](uint8_t& cell) { cell = static_cast<uint8_t>(cell + delta); });
}

void MapSetInRange(int x, int y, int range, int value) {
  ForDiamond(x, y, range, [value](uint8_t& cell) { cell = static_cast<uint8_t>(value); });
}

void MapAddInBoundedRange(int x, int y, int min, int max) {
  // Adds the full diamond, then takes the inner one back. For 2 to 3, distances 0 and 1 get +1 and
  // -1 while 2 and 3 keep +1, so overlapping calls count how often a tile is covered.
  MapAddInRange(x, y, max, 1);
  MapAddInRange(x, y, min - 1, -1);
}

void MapAddItemRange(const MapUnit* unit, int kind) {
  // Kinds 1 to 31 are treated as range masks; 32 means a reach computed for the unit.
  if (kind < 1 || kind > kStaffKindLong) return;
  if (kind == kStaffKindLong) {
    MapAddInBoundedRange(unit->x, unit->y, 1, UnitStaffRange(unit));
    return;
  }
  PaintMaskRings(unit->x, unit->y, kind);
}

void PaintItemRangeShape(const MapUnit* unit) {
  const int mask = UnitSlotRangeMask(unit, -1);
  const int height = gBattleMapGrids.height;
  const int width = gBattleMapGrids.width;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = width - 1; x >= 0; --x) {
      // Paints into the working map, which the caller has to select beforehand; the movement grid
      // must already hold this unit's fill.
      if (PaintsFrom(x, y)) PaintMaskRings(x, y, mask);
    }
  }
  if (UnitAbilities(unit) & kAbilityBallistaUser) {
    for (int y = height - 1; y >= 0; --y) {
      for (int x = width - 1; x >= 0; --x) {
        if (!PaintsFrom(x, y)) continue;
        const int ballista = GetBallistaItemAt(x, y);
        if (ballista != 0) MapAddInBoundedRange(x, y, ItemMinRange(ballista), ItemMaxRange(ballista));
      }
    }
  }
  // Leaves the movement grid selected, so a caller painting several units has to select its range
  // grid again for each one.
  SetWorkingMap(gBattleMapGrids.MovementMap);
}

void PaintStaffRange(const MapUnit* unit) {
  const int kind = UnitStaffRangeMask(unit);
  int reach;
  switch (kind) {
    case kStaffKindAdjacent: reach = 1; break;
    case kStaffKindShort: reach = 2; break;
    case kStaffKindLong: reach = UnitStaffRange(unit); break;
    // Any other kind, including none, paints nothing.
    default: return;
  }
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (PaintsFrom(x, y)) MapAddInBoundedRange(x, y, 1, reach);
    }
  }
}

void MarkRangeOfFlaggedEnemies(int value) {
  for (int id = kSideEnemy + 1; id < kSideFourth; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    // Writes to the working map; PaintEnemyAttackRanges calls this right after clearing the aux
    // grid, which makes that grid the working one.
    if (UnitAbilities(unit) & kAbilitySealsMagic) MapSetInRange(unit->x, unit->y, kSealingZoneRadius, value);
  }
}

void PaintEnemyAttackRanges(bool staffMode) {
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  // Picks the opposing half of the unit ids: 0 when the phase has the enemy bit, otherwise
  // kSideEnemy.
  const int base = ~gPlayState.phase & kSideEnemy;
  // Matches neither 0 nor 1, so the first unit handled always prepares the aux grid.
  int previous = -1;
  for (int id = base + 1; id < base + kSideEnemy; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    if (staffMode && !UnitUsesMagic(unit)) continue;
    // Mended: a unit off the map has no tile to read or lift.
    if (!OnMap(unit->x, unit->y)) continue;
    if (gPlayState.fogVision != 0 && gBattleMapGrids.FogMap[unit->y][unit->x] == 0) continue;
    if (unit->state & kUnitOnTerrain34) continue;
    GenerateUnitMovementMap(unit);
    uint8_t& standing = gBattleMapGrids.UnitMap[unit->y][unit->x];
    const uint8_t kept = standing;
    // Lifts the unit so that PaintsFrom accepts its own tile; the kept value has to go back before
    // the next unit, whose fill reads the same grid.
    standing = 0;
    const int magic = UnitUsesMagic(unit) ? 1 : 0;
    // Sealing zones restrict only magic users, so the aux grid is rebuilt only when this differs
    // from the unit before.
    if (magic != previous) {
      FillMapGrid(gBattleMapGrids.AuxMap, 0);
      if (magic) MarkRangeOfFlaggedEnemies(1);
      previous = magic;
    }
    // The movement fill and the aux clearing both changed the working map, so the range grid is
    // selected here, after them.
    SetWorkingMap(gBattleMapGrids.RangeMap);
    if (staffMode) {
      PaintStaffRange(unit);
    } else {
      PaintItemRangeShape(unit);
    }
    standing = kept;
  }
}

void BuildMovementPath(int x, int y, uint8_t* out) {
  uint8_t** grid = WorkingMap();
  // Written first, so every early return, a refused path included, leaves an empty script.
  out[0] = kStepEnd;
  if (!grid || !OnMap(x, y) || grid[y][x] == 0) return;
  const int targetX = x;
  const int targetY = y;
  uint8_t codes[kMovePathBytes];
  int count = 0;
  while (grid[y][x] != 0) {
    // Keeps one byte free for the end code.
    if (count == kMovePathBytes - 1) {
      LogWarning("movement path to (%d, %d) is longer than %d steps; refused", targetX, targetY,
                 kMovePathBytes - 1);
      return;
    }
    // Right, left, up, down: walked backwards from the tile, so the codes
    // read forwards are left, right, down, up.
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    int values[4];
    int smallest = 0x100;
    for (int i = 0; i < 4; ++i) {
      const int nx = x + kSteps[i][0];
      const int ny = y + kSteps[i][1];
      values[i] = OnMap(nx, ny) ? grid[ny][nx] : kUnreached;
      smallest = std::min(smallest, values[i]);
    }
    int candidates[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      if (values[i] == smallest) candidates[n++] = i;
    }
    // A random number is drawn only on a tie, so an unambiguous step leaves the random sequence
    // alone.
    const int code = n == 1 ? candidates[0] : candidates[RandomBelow(n)];
    codes[count++] = static_cast<uint8_t>(code);
    x += kSteps[code][0];
    y += kSteps[code][1];
    if (!OnMap(x, y)) break;  // only an all-unreached grid leads here
  }
  // The codes were gathered from the target back to the start, so they are reversed here.
  for (int i = 0; i < count; ++i) out[i] = codes[count - 1 - i];
  out[count] = kStepEnd;
}

void TraceMovementPath(const MapUnit* unit, int x, int y) {
  uint8_t* script = gBattleMapGrids.MoveScriptBuffer;
  const bool passesTraps = (UnitAbilities(unit) & kAbilitiesPassingTraps) != 0;
  for (int i = 0; i < kMovePathBytes; ++i) {
    // Updated before each step, so on a normal end it holds the last tile reached.
    gActionData.destinationX = static_cast<uint8_t>(x);
    gActionData.destinationY = static_cast<uint8_t>(y);
    const int code = script[i];
    int nx = x;
    int ny = y;
    switch (code) {
      case kStepLeft: --nx; break;
      case kStepRight: ++nx; break;
      case kStepDown: ++ny; break;
      case kStepUp: --ny; break;
      default: break;
    }
    const int hidden = OnMap(nx, ny) ? gBattleMapGrids.HiddenMap[ny][nx] : 0;
    // The buffer's last byte only ever holds an end code.
    const bool room = i + 1 < kMovePathBytes;
    // A hidden object is stepped on: moving right from (4, 6), the step stays, the script ends
    // after it and the destination becomes (5, 6).
    if (!passesTraps && (hidden & kHiddenTileObject) && room) {
      script[i + 1] = kStepEnd;
      gActionData.actionId = kActionMoveInterrupted;
      gActionData.destinationX = static_cast<uint8_t>(nx);
      gActionData.destinationY = static_cast<uint8_t>(ny);
      return;
    }
    // A hidden enemy blocks the tile: the step turns into a bump and the destination remains the
    // tile before it, (4, 6) in the same case.
    if ((hidden & kHiddenEnemy) && room) {
      script[i] = kStepBump;
      script[i + 1] = kStepEnd;
      gActionData.actionId = kActionMoveInterrupted;
      return;
    }
    if (code == kStepEnd) return;
    x = nx;
    y = ny;
  }
}
