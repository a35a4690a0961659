/*
 * Gives the active unit somewhere to go and tells it how dangerous the ground is. Goal searches
 * and planned moves flood RangeMap with path costs, scan the grid for the best cell, and either
 * hand the tile back or record a decision. Three shared grids carry the data: RangeMap for goal
 * distances, MovementMap for this turn's reach, AuxMap for summed threat. Building the threat map
 * overwrites the first two, so it has to come before a flood whose result is still needed. The
 * planner and the least-threat search read AuxMap as it stands.
 */
#include "mapplay/ai/ai_goals.h"

#include <algorithm>
#include <cstring>

#include "engine/core/random.h"
#include "mapplay/ai/ai_attack.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/active_unit.h"
#include "rules/allegiance.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Differs from the next mask by bit 0x8: a unit with that bit set adds no threat but is still
// summarised at phase start.
constexpr uint32_t kUnitsNotThreatening = 0x1000D;
constexpr uint32_t kUnitsNotSummarised = 0x10005;
// Highest value a byte cell of AuxMap can hold. Threat sums stop here instead of wrapping round to
// a small, harmless-looking number.
constexpr int kThreatCap = 255;
constexpr int kSummaryRadius = 8;
constexpr int kTerrainEntries = 65;

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

int Distance(int x1, int y1, int x2, int y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }

// The rectangle of cells a threatening unit's reach was painted on.
struct PaintedBox {
  int top, bottom, left, right;
};

// Marks in RangeMap every cell within [minRange, maxRange] of some tile of
// the run of tiles [first, last] on `row`. On a row dy away, one tile x
// reaches the columns x - far .. x - near and x + near .. x + far (far =
// maxRange - dy, near = minRange - dy, at least 0); over the whole run those
// join into two spans, so the run is painted with two fills per row rather
// than a ring per tile.
void MarkRunReach(int row, int first, int last, int minRange, int maxRange, PaintedBox* box) {
  const BattleMapGrids& g = gBattleMapGrids;
  for (int dy = -maxRange; dy <= maxRange; ++dy) {
    const int y = row + dy;
    if (y < 0 || y >= g.height) continue;
    const int far = maxRange - std::abs(dy);
    const int near = std::max(0, minRange - std::abs(dy));
    if (near > far) continue;
    // Example: run 4..6 with range 1..2. On its own row far is 2 and near is 1, giving spans 2..5
    // and 5..8, so 2..8 is marked. For the single tile 4 the spans are 2..3 and 5..6, and the tile
    // itself stays unmarked.
    const int spans[2][2] = {{first - far, last - near}, {first + near, last + far}};
    for (const auto& span : spans) {
      const int left = std::max(0, span[0]);
      const int right = std::min(g.width - 1, span[1]);
      if (left > right) continue;
      std::memset(g.RangeMap[y] + left, 1, static_cast<size_t>(right - left + 1));
      // The box grows by the clipped span, so its edges stay inside the grid and the caller can
      // index rows and columns with them unchecked.
      box->top = std::min(box->top, y);
      box->bottom = std::max(box->bottom, y);
      box->left = std::min(box->left, left);
      box->right = std::max(box->right, right);
    }
  }
}

// Marks the runs of reachable tiles on `row`; false when it has none.
bool MarkRowReach(int row, int minRange, int maxRange, PaintedBox* box) {
  const BattleMapGrids& g = gBattleMapGrids;
  const uint8_t* moves = g.MovementMap[row];
  bool any = false;
  for (int x = 0; x < g.width; ++x) {
    if (moves[x] > kReachableCost) continue;
    // Extends x to the last tile of the run. The loop's own step then skips the next cell, which
    // is already known to be out of reach or off the map.
    const int first = x;
    while (x + 1 < g.width && moves[x + 1] <= kReachableCost) ++x;
    MarkRunReach(row, first, x, minRange, maxRange, box);
    any = true;
  }
  return any;
}

// The unit's attack area in RangeMap (the weapon's ring around every tile
// it can reach, the unit's movement map being built); returns the rectangle
// holding the marks. Every reached tile was reached from a neighbour that
// costs no more, so the reachable tiles are joined to the unit's own tile
// and their rows form one band around its row: the scan stops at the first
// row without any.
PaintedBox MarkAttackArea(const MapUnit* unit, int minRange, int maxRange) {
  const BattleMapGrids& g = gBattleMapGrids;
  // Starts inside out, top below bottom and left beyond right. If nothing gets marked, the
  // caller's loops over the box run zero times.
  PaintedBox box = {g.height, -1, g.width, -1};
  if (!OnMap(unit->x, unit->y) || g.MovementMap[unit->y][unit->x] > kReachableCost) return box;
  for (int y = unit->y; y >= 0;) {
    if (!MarkRowReach(y--, minRange, maxRange, &box)) break;
  }
  for (int y = unit->y + 1; y < g.height;) {
    if (!MarkRowReach(y++, minRange, maxRange, &box)) break;
  }
  return box;
}

// The item list ends at its first 0. On equal might the earlier slot wins, because a later weapon
// has to be strictly stronger; 0 means there is no weapon the unit may wield.
int StrongestWeapon(const MapUnit* unit) {
  int best = 0;
  for (int slot = 0; slot < kUnitItemSlots && unit->items[slot]; ++slot) {
    const int item = unit->items[slot];
    if (!UnitMayWieldWeapon(unit, item)) continue;
    if (!best || ItemMight(item) > ItemMight(best)) best = item;
  }
  return best;
}

// Goal distances from (x, y) in RangeMap with `table`.
void FloodRange(int x, int y, const int8_t* table, int blockerId) {
  SetMovementCostTable(table);
  SetWorkingMap(gBattleMapGrids.RangeMap);
  GenerateMovementMap(x, y, kIgnoringUnitsLimit, blockerId);
}

// The unit's costs with every impassable terrain made passable; entry 0
// keeps the value the fill table held.
void AllPassableCosts(const MapUnit* unit, int8_t* out) {
  const int8_t* table = UnitMoveCostTable(unit);
  out[0] = static_cast<int8_t>(GetMovementCostTable()[0]);
  for (int terrain = 1; terrain < kTerrainEntries; ++terrain) {
    const uint8_t cost = table ? static_cast<uint8_t>(table[terrain]) : 255;
    out[terrain] = static_cast<int8_t>(cost == 0 || cost >= 128 ? 1 : cost);
  }
}

// A limit of 0 demands a tile with no threat at all, while 255 lets every tile through, since
// threat is capped there.
bool ThreatAccepted(int threat, int limit) { return limit != 0 ? threat <= limit : threat == 0; }

// Expects RangeMap to hold distances flooded from the goal, not from the unit. The movement map
// built here limits the choice to tiles within this turn's reach that are empty or the unit's own.
void PlanMove(const MapUnit* unit, int x, int y, int kind, int limit) {
  const BattleMapGrids& g = gBattleMapGrids;
  GenerateUnitMovementMap(unit);
  // Starting from the distance at the unit's own tile means a chosen tile is never farther from
  // the goal than where it stands. Standing still is a candidate too, if its threat is accepted.
  int best = g.RangeMap[unit->y][unit->x];
  int choiceX = -1;
  int choiceY = -1;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      if (g.MovementMap[cy][cx] > kReachableCost) continue;
      if (g.UnitMap[cy][cx] && g.UnitMap[cy][cx] != unit->id) continue;
      if (!ThreatAccepted(g.AuxMap[cy][cx], limit)) continue;
      // The scan runs from bottom right to top left and accepts equals, so ties go to the
      // uppermost row, then the leftmost column. If no tile passes, nothing is recorded and any
      // earlier decision stands.
      if (g.RangeMap[cy][cx] <= best) {
        best = g.RangeMap[cy][cx];
        choiceX = cx;
        choiceY = cy;
      }
    }
  }
  (void)x;
  (void)y;
  if (choiceX >= 0) RecordAiDecision(choiceX, choiceY, kind, 0, 0, 0, 0);
}

// Picks the unit with the lowest flooded value, the last one scanned on ties. A null filter
// accepts any unit but the searcher itself. On failure x and y are left untouched.
bool NearestFiltered(const MapUnit* unit, AiUnitFilter filter, int* x, int* y) {
  const BattleMapGrids& g = gBattleMapGrids;
  int best = kThreatCap + 1;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      const int value = g.RangeMap[cy][cx];
      if (value > kReachableCost) continue;
      const int id = g.UnitMap[cy][cx];
      if (!id || id == unit->id) continue;
      if (filter && !filter(UnitBySlot(id))) continue;
      if (value <= best) {
        best = value;
        *x = cx;
        *y = cy;
      }
    }
  }
  return best <= kReachableCost;
}

}  // namespace

// Sums, per cell, the threat of the units hostile to the active unit that could strike there this
// turn. Each such unit counts with its strongest weapon only, and is skipped when the meeting test
// with that weapon fails.
void BuildAiThreatMap() {
  const BattleMapGrids& g = gBattleMapGrids;
  FillMapGrid(g.AuxMap, 0);
  const MapUnit* decider = ActiveUnit();
  if (!decider) return;
  for (int id = kFirstPlayerId; id <= kLastEnemyId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & kUnitsNotThreatening)) continue;
    if (AreUnitsAllied(unit->id, decider->id)) continue;
    const int weapon = StrongestWeapon(unit);
    if (!weapon || !AiUnitsCanMeetWith(decider, unit, weapon)) continue;
    GenerateUnitMovementMap(unit);
    // Marks of the previous unit must go first, or its area would be counted again with this
    // unit's threat.
    FillMapGrid(g.RangeMap, 0);
    const PaintedBox box = MarkAttackArea(unit, ItemMinRange(weapon), ItemMaxRange(weapon));
    // Integer half: power 7 with might 8 gives 7. Two such units covering one cell make 14, while
    // 200 plus 100 is held at 255.
    const int threat = (UnitPower(unit) + ItemMight(weapon)) / 2;
    for (int y = box.top; y <= box.bottom; ++y) {
      const uint8_t* marks = g.RangeMap[y];
      uint8_t* cells = g.AuxMap[y];
      for (int x = box.left; x <= box.right; ++x) {
        if (marks[x]) cells[x] = static_cast<uint8_t>(std::clamp(cells[x] + threat, 0, kThreatCap));
      }
    }
  }
}

// Builds once until threatMapReady is cleared. Units that move in between are not reflected in
// AuxMap unless BuildAiThreatMap is called directly.
void EnsureAiThreatMap() {
  if (gAiPhase.threatMapReady) return;
  BuildAiThreatMap();
  gAiPhase.threatMapReady = 1;
}

// Fills in the facts about player units: the largest movement among them, item flags for each one,
// and how many hostile units stand near it. Flags are added to aiFlags without clearing what was
// there.
void PrepareAiUnits() {
  gAiPhase.maxPlayerMove = 0;
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & kUnitsNotSummarised)) continue;
    const int move = (unit->unitClass ? unit->unitClass->movement : 0) + unit->moveBonus;
    if (move > gAiPhase.maxPlayerMove) gAiPhase.maxPlayerMove = static_cast<uint8_t>(move);
    for (int slot = 0; slot < kUnitItemSlots && unit->items[slot]; ++slot) {
      const int item = unit->items[slot];
      if (!UnitMayWieldWeapon(unit, item) && !UnitMayUseStaff(unit, item)) continue;
      // The low byte alone identifies the kind, so 0x0352 and 0x0152 both count as 0x52. One item
      // can set several bits, as the tests below are independent.
      const int kind = item & 0xFF;
      uint8_t bits = 0;
      if (ItemAttributes(item) & 2) bits |= 0x1;
      if (UnitMayUseStaff(unit, item)) {
        if (kind == 0x51) {
          bits |= 0x8;
        } else if (kind == 0x52) {
          bits |= 0x10;
        } else if (kind == 0x53) {
          bits |= 0x20;
        } else {
          bits |= 0x2;
        }
      }
      const int effect = ItemUseEffect(item);
      if ((effect >= 1 && effect <= 5) || effect == 33 || effect == 34) bits |= 0x4;
      if (UnitMayWieldWeapon(unit, item) && ItemMaxRange(item) >= 2) bits |= 0x40;
      unit->aiFlags |= bits;
    }
    // The units standing on the map: carried and dead ones are not counted.
    int near = 0;
    for (int dy = -kSummaryRadius; dy <= kSummaryRadius; ++dy) {
      for (int dx = -kSummaryRadius; dx <= kSummaryRadius; ++dx) {
        const int distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        const int x = unit->x + dx;
        const int y = unit->y + dy;
        // Cuts the 17 by 17 square down to a diamond and leaves out the unit's own tile. That is
        // at most 2 * 8 * 9 = 144 cells, so the count fits the byte it is stored in.
        if (distance < 1 || distance > kSummaryRadius || !OnMap(x, y)) continue;
        const int id = gBattleMapGrids.UnitMap[y][x];
        if (id && !AreUnitsAllied(id, unit->id)) ++near;
      }
    }
    unit->aiCounter = static_cast<uint8_t>(near);
  }
}

void PlanAiMoveToward(int x, int y, int kind, int threatLimit, bool ignoreUnits) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return;
  // A unit already on the goal records staying there without checking the threat limit.
  if (unit->x == x && unit->y == y) {
    RecordAiDecision(x, y, kind, 0, 0, 0, 0);
    return;
  }
  FloodRange(x, y, UnitMoveCostTable(unit), ignoreUnits ? 0 : unit->id);
  PlanMove(unit, x, y, kind, threatLimit);
}

void PlanAiMoveTowardOverAll(int x, int y, int kind, int threatLimit, bool ignoreUnits) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return;
  if (unit->x == x && unit->y == y) {
    RecordAiDecision(x, y, kind, 0, 0, 0, 0);
    return;
  }
  int8_t costs[kTerrainEntries];
  AllPassableCosts(unit, costs);
  // The relaxed costs shape only the distances to the goal. PlanMove still uses the unit's own
  // movement map, so the unit heads for a goal behind impassable ground and stops where its real
  // reach ends.
  FloodRange(x, y, costs, ignoreUnits ? 0 : unit->id);
  PlanMove(unit, x, y, kind, threatLimit);
}

bool AiFindNearestFiltered(AiUnitFilter filter, int* x, int* y) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  FloodRange(unit->x, unit->y, UnitMoveCostTable(unit), 0);
  return NearestFiltered(unit, filter, x, y);
}

bool AiFindNearestFilteredOverAll(AiUnitFilter filter, int* x, int* y) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  int8_t costs[kTerrainEntries];
  AllPassableCosts(unit, costs);
  FloodRange(unit->x, unit->y, costs, 0);
  return NearestFiltered(unit, filter, x, y);
}

// Hostility is judged from the active unit's side, whatever stands at (x, y). The centre tile is
// not among the 24 cells and is not counted.
int AiCountEnemiesNear(int x, int y) {
  const MapUnit* decider = ActiveUnit();
  if (!decider) return 0;
  int count = 0;
  for (const AiCell& cell : kAiNearCells) {
    const int cx = x + cell.dx;
    const int cy = y + cell.dy;
    if (!OnMap(cx, cy)) continue;
    const int id = gBattleMapGrids.UnitMap[cy][cx];
    if (id && !AreUnitsAllied(id, decider->id)) ++count;
  }
  return count;
}

namespace {

constexpr int kAbilityStealsKeys = 0x4;
constexpr int kOpeningKey = 105;
constexpr int kThiefKey = 107;
constexpr int kChestTerrain = 33;
constexpr uint8_t kRaidTerrains[] = {3, 36, 55};
constexpr uint8_t kExitPointsBit = 0x8;

// Flood from the active unit with its costs, no unit blocking, and turn
// every unreached value into 255.
void FloodFromUnit(const MapUnit* unit) { FloodRange(unit->x, unit->y, UnitMoveCostTable(unit), 0); }

bool IsRaidTerrain(int terrain, bool withChests) {
  for (uint8_t raid : kRaidTerrains) {
    if (terrain == raid) return true;
  }
  return withChests && terrain == kChestTerrain;
}

// The nearest raid tile in RangeMap, the first in scan order on equal
// values; `anyone` accepts tiles held by any unit.
bool NearestRaidTile(const MapUnit* unit, bool withChests, bool anyone, int* x, int* y) {
  const BattleMapGrids& g = gBattleMapGrids;
  int best = kReachableCost + 1;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      const int value = g.RangeMap[cy][cx];
      if (value > kReachableCost || value >= best) continue;
      if (!IsRaidTerrain(g.TerrainMap[cy][cx], withChests)) continue;
      const int id = g.UnitMap[cy][cx];
      if (!anyone && id && !AreUnitsAllied(id, unit->id)) continue;
      best = value;
      *x = cx;
      *y = cy;
    }
  }
  return best <= kReachableCost;
}

}  // namespace

bool AiWithinDistance(int x1, int y1, int x2, int y2, int distance) {
  return Distance(x1, y1, x2, y2) <= distance;
}

// A dead match sets result[0] to 1 and fails the search; a carried one sets 3 but still counts as
// found. Matches that are off the map or out of the flood's reach are passed over before their
// state is looked at. With several matches the highest id wins.
bool AiFindCharacterGoal(int character, int* x, int* y, const MapUnit** goal) {
  const MapUnit* decider = ActiveUnit();
  if (!decider) return false;
  FloodFromUnit(decider);
  const BattleMapGrids& g = gBattleMapGrids;
  bool found = false;
  for (int id = kFirstPlayerId; id <= kLastEnemyId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || UnitCharacterNumber(unit) != character) continue;
    if (!OnMap(unit->x, unit->y) || g.RangeMap[unit->y][unit->x] > kReachableCost) continue;
    if (unit->state & kUnitDead) {
      gAiPhase.result[0] = 1;
      return false;
    }
    if (unit->state & kUnitCarried) gAiPhase.result[0] = 3;
    *x = unit->x;
    *y = unit->y;
    if (goal) *goal = unit;
    found = true;
  }
  return found;
}

bool AiFindClassGoal(int klass, int* x, int* y) {
  const MapUnit* decider = ActiveUnit();
  if (!decider) return false;
  FloodFromUnit(decider);
  const BattleMapGrids& g = gBattleMapGrids;
  int best = kReachableCost + 1;
  for (int id = kFirstPlayerId; id <= kLastEnemyId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & 0x10025) || UnitClassNumber(unit) != klass) continue;
    if (!OnMap(unit->x, unit->y)) continue;
    const int value = g.RangeMap[unit->y][unit->x];
    // Equal values pass, so of two units equally near, the one with the higher id is returned.
    if (value > kReachableCost || value > best) continue;
    best = value;
    *x = unit->x;
    *y = unit->y;
  }
  return best <= kReachableCost;
}

bool AiFindTerrainGoal(const uint8_t* terrains, int flags, int* x, int* y) {
  const MapUnit* decider = ActiveUnit();
  if (!decider) return false;
  const BattleMapGrids& g = gBattleMapGrids;
  int best = kReachableCost + 1;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      const int value = g.RangeMap[cy][cx];
      // Strictly smaller values win here, so on ties the first tile scanned stays: the lowest row,
      // then the rightmost column.
      if (value > kReachableCost || value >= best) continue;
      bool listed = false;
      for (const uint8_t* t = terrains; *t; ++t) listed = listed || *t == g.TerrainMap[cy][cx];
      if (!listed) continue;
      const int id = g.UnitMap[cy][cx];
      if ((flags & 1) && id && !AreUnitsAllied(id, decider->id)) continue;
      if ((flags & 2) && AiCountEnemiesNear(cx, cy) != 0) continue;
      best = value;
      *x = cx;
      *y = cy;
    }
  }
  return best <= kReachableCost;
}

bool AiFindLeastThreatTile(const MapUnit* unit, int* x, int* y) {
  const BattleMapGrids& g = gBattleMapGrids;
  if (gAiPhase.phaseFlags & kAiStayInPlace) {
    // With every other cell at 255, the unit's own tile is the one candidate left for the scan
    // below.
    FillMapGrid(g.MovementMap, 255);
    if (OnMap(unit->x, unit->y)) g.MovementMap[unit->y][unit->x] = 0;
  } else {
    GenerateUnitMovementMap(unit);
  }
  int best = kThreatCap;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      if (g.MovementMap[cy][cx] > kReachableCost) continue;
      if (g.UnitMap[cy][cx] && g.UnitMap[cy][cx] != unit->id) continue;
      if (g.AuxMap[cy][cx] > best) continue;
      best = g.AuxMap[cy][cx];
      *x = cx;
      *y = cy;
    }
  }
  // A tile at the cap can still be written to x and y, yet the result is then false, so callers
  // must check it before using the coordinates.
  return best < kThreatCap;
}

bool AiHasOpeningItem(int* slot) {
  MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  int carried = 0;
  while (carried < kUnitItemSlots && unit->items[carried]) ++carried;
  // A full inventory ends the search before the items are looked at, so no key is reported even
  // when one is carried, and the unit's flag is set instead.
  if (carried == kUnitItemSlots) {
    unit->aiFlags |= kExitPointsBit;
    return false;
  }
  for (int s = 0; s < carried; ++s) {
    const int kind = unit->items[s] & 0xFF;
    if (kind == kOpeningKey || (kind == kThiefKey && (UnitAbilities(unit) & kAbilityStealsKeys))) {
      *slot = s;
      return true;
    }
  }
  return false;
}

bool AiIsRaidTile(int x, int y) {
  int slot = 0;
  const int terrain = gBattleMapGrids.TerrainMap[y][x];
  // The key is looked up only on chest terrain, which keeps the flag set by a full inventory from
  // changing on other tiles. The coordinates must be on the map.
  return IsRaidTerrain(terrain, false) || (terrain == kChestTerrain && AiHasOpeningItem(&slot));
}

// Tries twice: first with units blocking the path and hostile-held tiles refused, then with both
// restrictions dropped, so the unit can at least head for an occupied tile. keySlot is 0 both for
// a key in slot 0 and for no key.
bool AiFindRaidTile(int* x, int* y, int* keySlot) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  int slot = 0;
  const bool withChests = AiHasOpeningItem(&slot);
  *keySlot = slot;
  FloodRange(unit->x, unit->y, UnitMoveCostTable(unit), unit->id);
  if (NearestRaidTile(unit, withChests, false, x, y)) return true;
  FloodFromUnit(unit);
  return NearestRaidTile(unit, withChests, true, x, y);
}

// Draws a number for each free reachable tile and keeps the highest, the later tile on ties. The
// amount of random numbers used therefore depends on the tile count. Occupied tiles are excluded,
// and with no free tile nothing is recorded.
void AiWanderTarget() {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return;
  GenerateUnitMovementMap(unit);
  const BattleMapGrids& g = gBattleMapGrids;
  int best = -1;
  int bestX = 0;
  int bestY = 0;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      if (g.MovementMap[cy][cx] > kReachableCost || g.UnitMap[cy][cx]) continue;
      const int draw = RandomBelow(256);
      if (draw < best) continue;
      best = draw;
      bestX = cx;
      bestY = cy;
    }
  }
  if (best >= 0) RecordAiDecision(bestX, bestY, kAiDecisionMove, 0, 0, 0, 0);
}
