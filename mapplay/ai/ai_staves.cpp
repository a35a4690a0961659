/*
 * Picks the current unit's staff use, and after that its use of keys, lockpicks, antidotes or the
 * chest skill, and hands the result to RecordAiDecision. AiFindTargetWithFilter walks the
 * inventory and sends usable staves to a handler by item kind; the working handlers build
 * MovementMap, look for a target, score tiles to stand on and record a decision. AiTrySpecialItems
 * plans a walk to a door or chest and turns it into an item use if the plan ends on the chosen
 * tile. Both halves share gAiCurrentUnitId, gAiPhase, gAiDecision and the battle grids. RangeMap
 * is scratch space that holds a flood at one time and a 0/1 mask at another, so it must be
 * refilled before each kind of search.
 */
#include "mapplay/ai/ai_staves.h"

#include "engine/core/play_state.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_retreat.h"
#include "rules/allegiance.h"
#include "rules/battle_setup.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Highest MovementMap cost AiStaffStandTile accepts. The scans for the target itself compare with
// kReachableCost instead, so a tile can hold a target without being good to stand on.
constexpr int kStandLimit = 119;
constexpr uint32_t kStateNotPresent = 0x10005;
// kStateNotPresent plus bit 0x20, so AiWarpDestination passes over some units the other scans
// keep. Any one of the bits is enough to exclude a unit.
constexpr uint32_t kStateNoWarpFlood = 0x10025;
constexpr int kFirstStaffKind = 75;
constexpr int kLastStaffKind = 89;
// Bits 0 to 10 and bit 14 are set: kinds 75 to 85 and 89 pass, 86 to 88 do not.
constexpr uint32_t kUsedStaffKinds = 0x47FF;  // bit n: kind 75 + n
// AiWarpDestination tries this many slots whatever the side's record count; its null and character
// checks drop the empty ones.
constexpr int kFactionWalk = 127;

struct AiStaffEntry {
  uint8_t kind;
  AiStaffHandler handler;
};
// The lookup stops at kind 0, so that row must stay last. A new kind also needs its bit in
// kUsedStaffKinds, or it is refused before the table is read.
constexpr AiStaffEntry kAiStaffTable[] = {
    {75, AiStaffHealAdjacent},
    {76, AiStaffHealAdjacent},
    {77, AiStaffHealAdjacent},
    {78, AiStaffHealAtRange},
    {85, AiStaffHealAtRange},
    {79, AiStaffHealArea},
    {84, AiStaffWarp},
    {80, AiStaffRestore},
    {81, AiStaffSilence},
    {82, AiStaffSleepOrRage},
    {83, AiStaffSleepOrRage},
    {89, AiStaffNone},
    {0, nullptr},
};

// Right, left, below, above.
constexpr int8_t kAiStandOffsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Callers use the result without a null check, so gAiCurrentUnitId must name an existing unit
// before any of these functions run.
MapUnit* User() { return UnitBySlot(gAiCurrentUnitId); }

// Steps along the grid, with no regard for terrain or units: from (2,3) to (5,1) is 3 + 2 = 5.
int Distance(int ax, int ay, int bx, int by) {
  const int dx = ax > bx ? ax - bx : bx - ax;
  const int dy = ay > by ? ay - by : by - ay;
  return dx + dy;
}

// Must be asked before a neighbour's coordinates index a grid, since offsets from an edge tile
// fall outside it.
bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

int UnitMovement(const MapUnit* unit) { return unit->unitClass->movement + unit->moveBonus; }

// A tile whose id leads to a record without a character counts as empty here.
MapUnit* UnitOnTile(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  if (id == 0) return nullptr;
  MapUnit* unit = UnitBySlot(id);
  return unit != nullptr && unit->character != nullptr ? unit : nullptr;
}

bool Berserk() { return (gAiPhase.phaseFlags & kAiBerserkPhase) != 0; }

// Outside a berserk phase, an ally is a unit the filter does not accept.
bool IsAlly(const MapUnit* unit, AiUnitFilter filter) {
  return filter == nullptr || Berserk() || !filter(unit);
}

// A null filter makes both this and IsAlly accept every unit. With a filter outside a berserk
// phase the two are exact opposites.
bool IsTarget(const MapUnit* unit, AiUnitFilter filter) { return filter == nullptr || filter(unit); }

// The user's own tile counts as free, because acting without moving is a valid choice.
bool EmptyOrUser(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id == 0 || id == gAiCurrentUnitId;
}

bool IsRetreating(const MapUnit* unit) { return (unit->aiFlags & kAiRetreating) != 0; }

// Magic users may not stand where an enemy's sealing aura reaches.
void CloseSealedZones() {
  // Has to follow AiStaffMovementMap, which would otherwise rebuild the map over the marks. The
  // 255 written lies above the stand limit, so marked tiles drop out of the later searches.
  if (UnitUsesMagic(User())) {
    SetWorkingMap(gBattleMapGrids.MovementMap);
    MarkRangeOfFlaggedEnemies(255);
  }
}

int TerrainBonus(const MapUnit* unit, int which, int terrain) {
  const ClassSheet* klass = unit->unitClass;
  // The class holds the table as an address, with 0 for no table; the entries are signed, so
  // terrain can lower a tile's value too.
  if (klass == nullptr || klass->terrainBonus[which] == 0) return 0;
  return WidenRomAddress<int8_t>(klass->terrainBonus[which])[terrain];
}

// The attack choice's tile value without its counter and cost terms.
int StandValue(int x, int y) {
  const MapUnit* user = User();
  const int terrain = gBattleMapGrids.TerrainMap[y][x];
  int value =
      TerrainBonus(user, 0, terrain) + TerrainBonus(user, 1, terrain) + TerrainBonus(user, 2, terrain);
  // Looks at the diamond of tiles up to 3 steps away, leaving out the tile itself. Two allies and
  // one enemy inside it give 5 + 5 - 5 = 5.
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const int d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
      if (d == 0 || d > 3 || !OnMap(x + dx, y + dy)) continue;
      const int id = gBattleMapGrids.UnitMap[y + dy][x + dx];
      if (id == 0) continue;
      value += AreUnitsAllied(id, gAiCurrentUnitId) ? 5 : -5;
    }
  }
  // AuxMap counts for an eighth, with the fraction dropped: 20 takes off 2, while 7 takes off
  // nothing. The result can be negative, so callers need a separate found flag instead of a
  // starting best of 0.
  return value - gBattleMapGrids.AuxMap[y][x] / 8;
}

// Overwrites the whole RangeMap with a 0/1 mask, so any flood costs held there are lost.
// AiBestStaffStandTile reads the mask.
void MarkStaffRangeAround(int x, int y, int range) {
  for (int ty = 0; ty < gBattleMapGrids.height; ++ty)
    for (int tx = 0; tx < gBattleMapGrids.width; ++tx)
      gBattleMapGrids.RangeMap[ty][tx] = Distance(tx, ty, x, y) <= range ? 1 : 0;
}

int SideRecordCount(int side) {
  switch (side) {
    case kSideEnemy: return kEnemyRecordCount;
    case kSideOther: return kOtherRecordCount;
    case kSideFourth: return kFourthRecordCount;
    default: return kPlayerRecordCount;
  }
}

// A quick upper bound for rejecting far targets: range 5 and movement 6 give 11. Terrain may still
// keep the user away, so a target that passes also needs a stand tile.
int StaffReach(const MapUnit* user) { return UnitStaffRange(user) + UnitMovement(user); }

// A flood blocked by the unit's id never enters a tile holding a unit not
// allied with it, so such a unit is as near as its cheapest reached
// neighbour; 256 when none is reached.
int EnemyReachCost(const MapUnit* unit, int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  if (id == 0 || AreUnitsAllied(id, unit->id)) return 256;
  int best = 256;
  for (const auto& offset : kAiStandOffsets) {
    const int tx = x + offset[0];
    const int ty = y + offset[1];
    // A neighbour above kReachableCost was not reached by the flood and cannot lend its cost. With
    // neighbours at 5, 3 and two unreached, the result is 3.
    if (!OnMap(tx, ty) || gBattleMapGrids.RangeMap[ty][tx] > kReachableCost) continue;
    if (gBattleMapGrids.RangeMap[ty][tx] < best) best = gBattleMapGrids.RangeMap[ty][tx];
  }
  return best;
}

}  // namespace

AiStaffHandler AiStaffHandlerFor(int kind) {
  // Also keeps the shift below within 0 to 14, where the mask has its bits.
  if (kind < kFirstStaffKind || kind > kLastStaffKind) return nullptr;
  if (((kUsedStaffKinds >> (kind - kFirstStaffKind)) & 1) == 0) return nullptr;
  for (const AiStaffEntry* entry = kAiStaffTable; entry->kind != 0; ++entry) {
    if (entry->kind == kind) return entry->handler;
  }
  return nullptr;
}

// Tries the staves in slot order and lets a later handler overwrite an earlier decision, provided
// its staff's required rank is not lower than the rank already held.
bool AiFindTargetWithFilter(AiUnitFilter filter) {
  MapUnit* user = User();
  if (UnitStatusKind(user) == kStatusSilence) return false;
  int rank = 0;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = user->items[slot];
    // The first empty slot ends the inventory; items behind a gap would not be seen.
    if (item == 0) break;
    if ((ItemAttributes(item) & kItemStaff) == 0 || !UnitMayUseStaff(user, item)) continue;
    // Kinds are compared by the item's low byte, so the upper bits must be masked off before the
    // lookup.
    const AiStaffHandler handler = AiStaffHandlerFor(item & 0xFF);
    if (handler == nullptr) continue;
    const int required = ItemRequiredRank(item) & 0xFF;
    // Equal ranks go through, so the later of two equal staves can replace the first. If ranks 1
    // and then 3 both decide, a rank 2 staff after them is not tried.
    if (required < rank) continue;
    handler(slot, filter);
    if (gAiDecision.decided) rank = required;
  }
  return gAiDecision.decided != 0;
}

void AiStaffMovementMap() {
  MapUnit* user = User();
  // With a movement of 0 the map leaves a unit told to stay its own tile, and the handlers need no
  // special case for it.
  if (gAiPhase.phaseFlags & kAiStayInPlace) {
    GenerateUnitMovementMapWithValue(user, 0);
  } else {
    GenerateUnitMovementMap(user);
  }
}

// Scores the four tiles beside (x, y) on the current MovementMap, which must be built first. Equal
// values keep the earlier offset, so right beats left, below and above. The outputs are left
// untouched when it returns false.
bool AiStaffStandTile(int x, int y, int* outX, int* outY) {
  bool found = false;
  int best = 0;
  for (const auto& offset : kAiStandOffsets) {
    const int tx = x + offset[0];
    const int ty = y + offset[1];
    if (!OnMap(tx, ty) || gBattleMapGrids.MovementMap[ty][tx] > kStandLimit || !EmptyOrUser(tx, ty)) continue;
    const int value = StandValue(tx, ty);
    // The first usable tile is taken whatever its value; comparing with best alone would turn down
    // a spot where all values are negative.
    if (!found || value > best) {
      found = true;
      best = value;
      *outX = tx;
      *outY = ty;
    }
  }
  return found;
}

// Needs MovementMap for where the user can go and the mask from MarkStaffRangeAround for where the
// staff reaches. Among equal values the first met wins, which is the lowest row and then the
// rightmost tile.
bool AiBestStaffStandTile(int* outX, int* outY) {
  bool found = false;
  int best = 0;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.MovementMap[y][x] > kReachableCost || gBattleMapGrids.RangeMap[y][x] == 0) continue;
      if (!EmptyOrUser(x, y)) continue;
      const int value = StandValue(x, y);
      if (!found || value > best) {
        found = true;
        best = value;
        *outX = x;
        *outY = y;
      }
    }
  }
  return found;
}

// Scans tiles instead of unit ids, since the ally must stand on a tile that MovementMap, once its
// border is marked, has within kReachableCost. It does not turn back in a berserk phase, when
// IsAlly accepts every unit.
void AiStaffHealAdjacent(int slot, AiUnitFilter filter) {
  AiStaffMovementMap();
  CloseSealedZones();
  MarkMovementBorder();
  // A nonzero unitScratch is the highest HP percentage worth healing, for any ally. Zero lifts the
  // limit to 100 but narrows the choice to retreating allies. With 50, an ally at 40 percent
  // qualifies and one at 60 does not.
  const int threshold = gAiPhase.unitScratch != 0 ? gAiPhase.unitScratch : 100;
  int best = -1;
  int bestX = 0;
  int bestY = 0;
  int bestId = 0;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.MovementMap[y][x] > kReachableCost) continue;
      const MapUnit* ally = UnitOnTile(x, y);
      if (ally == nullptr || ally->id == gAiCurrentUnitId || !IsAlly(ally, filter)) continue;
      if (gAiPhase.unitScratch == 0 && !IsRetreating(ally)) continue;
      const int percent = AiHpPercent(ally);
      if (percent > threshold) continue;
      int sx = 0;
      int sy = 0;
      if (!AiStaffStandTile(x, y, &sx, &sy)) continue;
      // The lowest percentage wins, and the last met among equals. An ally without a stand tile
      // has already been dropped and cannot block a healthier one that can be reached.
      if (best < 0 || percent <= best) {
        best = percent;
        bestX = sx;
        bestY = sy;
        bestId = ally->id;
      }
    }
  }
  if (best >= 0) RecordAiDecision(bestX, bestY, kAiDecisionStaff, bestId, slot, 0, 0);
}

// Walks unit ids because a target may stand well outside the user's movement. RangeMap is redrawn
// around each candidate before its stand tile is sought.
void AiStaffHealAtRange(int slot, AiUnitFilter filter) {
  if (Berserk()) return;
  MapUnit* user = User();
  AiStaffMovementMap();
  CloseSealedZones();
  const int threshold = gAiPhase.unitScratch != 0 ? gAiPhase.unitScratch : 100;
  int best = -1;
  int bestX = 0;
  int bestY = 0;
  int bestId = 0;
  for (int id = 1; id <= kLastEnemyId; ++id) {
    const MapUnit* ally = UnitBySlot(id);
    if (ally == nullptr || ally->character == nullptr || id == gAiCurrentUnitId) continue;
    if ((ally->state & kStateNotPresent) || !IsAlly(ally, filter)) continue;
    if (gAiPhase.unitScratch == 0 && !IsRetreating(ally)) continue;
    // Rejects distant allies before the two full map passes that follow.
    if (Distance(user->x, user->y, ally->x, ally->y) > StaffReach(user)) continue;
    MarkStaffRangeAround(ally->x, ally->y, UnitStaffRange(user));
    int sx = 0;
    int sy = 0;
    if (!AiBestStaffStandTile(&sx, &sy)) continue;
    const int percent = AiHpPercent(ally);
    if (percent > threshold) continue;
    // Equal percentages pass to the higher id, as the loop runs upwards.
    if (best < 0 || percent <= best) {
      best = percent;
      bestX = sx;
      bestY = sy;
      bestId = id;
    }
  }
  if (best >= 0) RecordAiDecision(bestX, bestY, kAiDecisionStaff, bestId, slot, 0, 0);
}

int AiCountRetreatingInFaction() {
  // The side bits of the phase are the base of that side's slots, which are numbered from 1.
  const int side = gPlayState.phase & kSideMask;
  const int count = SideRecordCount(side);
  int retreating = 0;
  for (int i = 1; i <= count; ++i) {
    const MapUnit* unit = UnitBySlot(side + i);
    if (unit == nullptr || unit->character == nullptr || (unit->state & kStateNotPresent)) continue;
    if (IsRetreating(unit)) ++retreating;
  }
  return retreating;
}

// Counts from the given tile, not from where the user stands, so AiStaffHealArea can try out each
// place the user might move to.
int AiCountRetreatingAllies(int x, int y) {
  const MapUnit* user = User();
  const int range = UnitStaffRange(user);
  int count = 0;
  for (int id = 1; id <= kLastEnemyId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit == nullptr || unit->character == nullptr || (unit->state & kStateNotPresent)) continue;
    if (!AreUnitsAllied(id, gAiCurrentUnitId) || !IsRetreating(unit)) continue;
    if (Distance(unit->x, unit->y, x, y) <= range) ++count;
  }
  return count;
}

// Needs at least three retreating units in the acting side before it scans the map, then a tile
// whose range covers at least two. The filter is ignored; AreUnitsAllied picks the allies.
void AiStaffHealArea(int slot, AiUnitFilter) {
  if (Berserk() || AiCountRetreatingInFaction() <= 2) return;
  AiStaffMovementMap();
  int best = 0;
  int bestX = 0;
  int bestY = 0;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.MovementMap[y][x] > kReachableCost || !EmptyOrUser(x, y)) continue;
      const int count = AiCountRetreatingAllies(x, y);
      // Strictly greater, so with counts of 1, 3 and 3 the first tile with 3 is kept.
      if (count > best) {
        best = count;
        bestX = x;
        bestY = y;
      }
    }
  }
  // Target id 0, as the staff is aimed at no single unit.
  if (best > 1) RecordAiDecision(bestX, bestY, kAiDecisionStaff, 0, slot, 0, 0);
}

// Floods RangeMap from each unit of the acting side and looks for the cheapest empty tile that the
// user's terrain costs allow but its movement does not reach. MovementMap must still hold the
// user's own map, and RangeMap is overwritten.
bool AiWarpDestination(int* outX, int* outY) {
  const MapUnit* user = User();
  int8_t userCosts[kTerrainIdCount];
  const int8_t* table = UnitMoveCostTable(user);
  // Without a cost table each terrain gets -1, which the entry check below refuses, so no
  // destination is found.
  for (int i = 0; i < kTerrainIdCount; ++i) userCosts[i] = table != nullptr ? table[i] : -1;
  const int side = gPlayState.phase & kSideMask;
  int nearestEnemy = 256;  // E
  int freeCost = 256;      // F
  int freeX = 0;
  int freeY = 0;
  int kept = 256;
  bool found = false;
  for (int i = 1; i <= kFactionWalk; ++i) {
    const MapUnit* unit = UnitBySlot(side + i);
    if (unit == nullptr || unit->character == nullptr || (unit->state & kStateNoWarpFlood)) continue;
    SetWorkingMap(gBattleMapGrids.RangeMap);
    GenerateUnitMovementMapFrom(unit, unit->x, unit->y, UnitMovement(unit));
    for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
      for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
        // Must come before the cost check: an enemy's tile is not entered by the flood, so the
        // continue below would skip it.
        const int enemy = EnemyReachCost(unit, x, y);
        if (enemy < nearestEnemy) nearestEnemy = enemy;
        const int cost = gBattleMapGrids.RangeMap[y][x];
        if (cost > kReachableCost) continue;
        const int id = gBattleMapGrids.UnitMap[y][x];
        if (id != 0) continue;
        const int entry = userCosts[gBattleMapGrids.TerrainMap[y][x]];
        // Accepts terrain with a cost of 1 to 127 for the user, and drops tiles it could simply
        // walk to.
        if (entry < 1 || entry > 127 || gBattleMapGrids.MovementMap[y][x] <= kReachableCost) continue;
        if (cost < freeCost) {
          freeCost = cost;
          freeX = x;
          freeY = y;
        }
      }
    }
    // The minima run on from unit to unit, so the tile written is the cheapest over the units
    // flooded so far. A free tile alone is not enough: until some unit can get next to an enemy,
    // nearestEnemy stays 256 and nothing is found.
    if (nearestEnemy <= 255 && nearestEnemy <= kept && freeCost <= 255) {
      kept = nearestEnemy;
      *outX = freeX;
      *outY = freeY;
      found = true;
    }
  }
  return found;
}

namespace {

bool WarpCandidate(const MapUnit* ally) { return !(ally->aiFlags & (kAiRetreating | kAiUsesExitPoints)); }
bool RestoreCandidate(const MapUnit* ally) { return UnitStatusKind(ally) != 0; }

// The staff's best target among the allies in reach that `wanted` accepts:
// the highest level (the last of equals in the bottom-up, right-to-left
// scan) with a tile to stand on beside it. Null when none has a level
// above 0.
const MapUnit* AiBestStaffAlly(AiUnitFilter filter, bool (*wanted)(const MapUnit*), int* standX,
                               int* standY) {
  AiStaffMovementMap();
  CloseSealedZones();
  MarkMovementBorder();
  const MapUnit* best = nullptr;
  int bestLevel = 0;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.MovementMap[y][x] > kReachableCost) continue;
      const MapUnit* ally = UnitOnTile(x, y);
      if (ally == nullptr || !IsAlly(ally, filter) || !wanted(ally)) continue;
      // Compares with the level of the best ally that also had a stand tile, so an unreachable
      // level 20 ally does not shut out a reachable level 8 one.
      if (ally->level < bestLevel) continue;
      int sx = 0;
      int sy = 0;
      if (!AiStaffStandTile(x, y, &sx, &sy)) continue;
      best = ally;
      bestLevel = ally->level;
      *standX = sx;
      *standY = sy;
    }
  }
  return best != nullptr && best->level > 0 ? best : nullptr;
}

}  // namespace

// Chooses the ally first, because AiBestStaffAlly builds the MovementMap that AiWarpDestination
// then reads. If either search fails, nothing is recorded and any earlier decision stands.
void AiStaffWarp(int slot, AiUnitFilter filter) {
  if (Berserk()) return;
  int standX = 0;
  int standY = 0;
  const MapUnit* best = AiBestStaffAlly(filter, WarpCandidate, &standX, &standY);
  if (best == nullptr) return;
  int destX = 0;
  int destY = 0;
  if (AiWarpDestination(&destX, &destY))
    RecordAiDecision(standX, standY, kAiDecisionStaff, best->id, slot, destX, destY);
}

void AiStaffRestore(int slot, AiUnitFilter filter) {
  if (Berserk()) return;
  int standX = 0;
  int standY = 0;
  if (const MapUnit* best = AiBestStaffAlly(filter, RestoreCandidate, &standX, &standY))
    RecordAiDecision(standX, standY, kAiDecisionStaff, best->id, slot, 0, 0);
}

// Carrying a magic item or staff is not enough; the unit must also be able to use it.
bool AiUnitUsesMagicItem(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (item == 0) break;
    if ((ItemAttributes(item) & (kItemMagic | kItemStaff)) && UnitMayUseItem(unit, item)) return true;
  }
  return false;
}

bool AiUnitCanUseAnItem(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (item == 0) break;
    if ((ItemAttributes(item) & (kItemWeapon | kItemStaff | kItemSpecialWeapon)) &&
        UnitMayUseItem(unit, item))
      return true;
  }
  return false;
}

namespace {

// Silence (magic users, keyed by hit + power) or sleep and rage (any unit
// without a status, keyed by hit + level); keys are bytes.
void OffensiveStaff(int slot, AiUnitFilter filter, bool silence) {
  if (Berserk()) return;
  MapUnit* user = User();
  AiStaffMovementMap();
  CloseSealedZones();
  int best = -1;
  int bestX = 0;
  int bestY = 0;
  int bestId = 0;
  for (int id = 1; id <= kLastEnemyId; ++id) {
    MapUnit* target = UnitBySlot(id);
    if (target == nullptr || target->character == nullptr || (target->state & kStateNotPresent)) continue;
    if (!IsTarget(target, filter)) continue;
    const int status = UnitStatusKind(target);
    // Silence passes over units already silenced or without usable magic; sleep and rage pass over
    // units with any status at all.
    if (silence ? (status == kStatusSilence || !AiUnitUsesMagicItem(target)) : status != 0) continue;
    if (Distance(user->x, user->y, target->x, target->y) > StaffReach(user)) continue;
    if (!AiUnitCanUseAnItem(target)) continue;
    const int hit = ComputeOffensiveStaffHit(user, target);
    if (hit < 5) continue;
    int key = 0;
    if (silence) {
      // Wraps at 256 both here and after the doubling. Hit 100 and power 20 give 120, or 240 with
      // a magic weapon in hand; a sum of 130 doubles to 260 and becomes 4.
      key = (hit + UnitPower(target)) & 0xFF;
      const int weapon = UnitActiveWeapon(target);
      if (weapon != 0 && (ItemAttributes(weapon) & kItemMagic)) key = (key * 2) & 0xFF;
      if (key == 0) continue;
    } else {
      key = (hit + target->level) & 0xFF;
    }
    // Tested before the range mask is drawn, to save a map pass on a target that cannot win. Equal
    // keys go on, so the higher id wins if it has a stand tile.
    if (key < best) continue;
    MarkStaffRangeAround(target->x, target->y, UnitStaffRange(user));
    int sx = 0;
    int sy = 0;
    if (!AiBestStaffStandTile(&sx, &sy)) continue;
    best = key;
    bestX = sx;
    bestY = sy;
    bestId = id;
  }
  if (best >= 0) RecordAiDecision(bestX, bestY, kAiDecisionStaff, bestId, slot, 0, 0);
}

}  // namespace

void AiStaffSilence(int slot, AiUnitFilter filter) { OffensiveStaff(slot, filter, true); }

void AiStaffSleepOrRage(int slot, AiUnitFilter filter) { OffensiveStaff(slot, filter, false); }

// Gives kind 89 a handler that records nothing, so the staff is passed over without a null entry
// in the table.
void AiStaffNone(int, AiUnitFilter) {}

namespace {

constexpr int kAntidote = 111;
constexpr int kTerrainDoorTile = 30;
constexpr int kTerrainChestTile = 33;
// Movement budget for floods that look beyond one turn's walk; what they find is still checked
// against kReachableCost.
constexpr int kFarLimit = 124;
constexpr uint32_t kAbilityOpensLocks = 0x4;
constexpr int kLockpickClass = 28;
constexpr int kChestSkillClass = 51;
constexpr int kChestSkillChapter = 14;
// Terrain lists end with 0, so terrain 0 cannot be searched for.
constexpr uint8_t kDoorList[] = {kTerrainDoorTile, 0};
constexpr uint8_t kChestList[] = {kTerrainChestTile, 0};

int CountItems(const MapUnit* unit) {
  int count = 0;
  while (count < kUnitItemSlots && unit->items[count] != 0) ++count;
  return count;
}

// A full inventory sends the unit to the exit points: its stages run again.
bool TurnFullUnitToExits(MapUnit* unit) {
  // Acts at five items or more. The flag is tested as well as set, so the stages are restarted
  // once and not on every pass.
  if (CountItems(unit) <= 4 || (unit->aiFlags & kAiUsesExitPoints)) return false;
  unit->aiFlags |= kAiUsesExitPoints;
  // AiTrySpecialItems reads a stage index of 0 as handled, which is how the restart gets through
  // callers that return early.
  gAiPhase.stageIndex = 0;
  return true;
}

// Floods RangeMap from the unit with its own costs, doors costing 1.
void FloodThroughDoors(const MapUnit* unit, int blocker) {
  int8_t costs[kTerrainIdCount];
  const int8_t* table = UnitMoveCostTable(unit);
  // Works on a copy, so that the door cost changed below does not alter the unit's own table.
  for (int i = 0; i < kTerrainIdCount; ++i) costs[i] = table != nullptr ? table[i] : -1;
  costs[kTerrainDoorTile] = 1;
  SetMovementCostTable(costs);
  SetWorkingMap(gBattleMapGrids.RangeMap);
  GenerateMovementMap(unit->x, unit->y, kFarLimit, blocker);
}

// The cheapest of a tile's four neighbours on RangeMap (below 120, empty or
// holding the user); ties to the first.
bool CheapestNeighbour(int x, int y, int* outX, int* outY) {
  // Starting at the limit with a strict comparison leaves out tiles at kReachableCost itself.
  int best = kReachableCost;
  bool found = false;
  for (const auto& offset : kAiStandOffsets) {
    const int tx = x + offset[0];
    const int ty = y + offset[1];
    if (!OnMap(tx, ty) || !EmptyOrUser(tx, ty)) continue;
    const int cost = gBattleMapGrids.RangeMap[ty][tx];
    if (cost < best) {
      best = cost;
      found = true;
      *outX = tx;
      *outY = ty;
    }
  }
  return found;
}

bool EmptyOrAllied(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id == 0 || AreUnitsAllied(id, gAiCurrentUnitId);
}

// A planned move may stop short of its goal. The item use is recorded if the plan ends exactly on
// the stand tile; otherwise the plain move remains.
bool PlannedOnto(int x, int y) { return gAiDecision.decided && gAiDecision.x == x && gAiDecision.y == y; }

}  // namespace

// Expects flood costs in RangeMap and returns the tile beside the listed terrain, not that terrain
// itself. Flag 1 drops terrain tiles held by units that are not allies, and flag 2 drops those
// with enemies near.
bool AiFindDoorStand(const uint8_t* terrains, int flags, int* outX, int* outY) {
  int best = 256;
  bool found = false;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.RangeMap[y][x] > kReachableCost) continue;
      bool listed = false;
      for (const uint8_t* t = terrains; *t != 0; ++t)
        listed = listed || *t == gBattleMapGrids.TerrainMap[y][x];
      if (!listed) continue;
      if ((flags & 1) && !EmptyOrAllied(x, y)) continue;
      if ((flags & 2) && AiCountEnemiesNear(x, y) != 0) continue;
      int sx = 0;
      int sy = 0;
      if (!CheapestNeighbour(x, y, &sx, &sy)) continue;
      if (gBattleMapGrids.RangeMap[sy][sx] < best) {
        best = gBattleMapGrids.RangeMap[sy][sx];
        *outX = sx;
        *outY = sy;
        found = true;
      }
    }
  }
  return found;
}

bool AiDoorKeyGoal(const MapUnit* unit, int* outX, int* outY) {
  FloodThroughDoors(unit, 0);
  if (!AiFindDoorStand(kDoorList, 0, outX, outY)) return false;
  SetWorkingMap(gBattleMapGrids.RangeMap);
  // The first flood passes through doors to find one; this one uses the unit's real costs. A stand
  // tile that was reached by crossing another door the unit cannot enter fails the check below.
  GenerateUnitMovementMapFrom(unit, unit->x, unit->y, kFarLimit);
  return gBattleMapGrids.RangeMap[*outY][*outX] < kReachableCost;
}

// Searches for chests, which are opened from their own tile, and doors, which are opened from a
// neighbour. It needs real costs in MovementMap and door-crossing costs in RangeMap. Flag 4 leaves
// out chests and flag 8 doors; flags 1 and 2 check the stand tile for units that are not allies
// and for enemies near.
bool AiFindThiefGoal(int flags, int* standX, int* standY, int* goalX, int* goalY) {
  const MapUnit* thief = User();
  const int move = UnitMovement(thief);
  bool counted = false;
  bool found = false;
  int best = 256;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.RangeMap[y][x] > kReachableCost) continue;
      const int terrain = gBattleMapGrids.TerrainMap[y][x];
      int sx = x;
      int sy = y;
      if (terrain == kTerrainChestTile) {
        // Set before the flags are looked at, so a chest left out by flag 4 still counts as
        // present for result[0].
        counted = true;
        if (flags & 4) continue;
        // A chest within this turn's movement is taken at once, even if a door has a lower cost,
        // and returns before either result is written.
        if (gBattleMapGrids.MovementMap[y][x] <= move) {
          if ((flags & 1) && !EmptyOrAllied(x, y)) continue;
          if ((flags & 2) && AiCountEnemiesNear(x, y) != 0) continue;
          *standX = *goalX = x;
          *standY = *goalY = y;
          return true;
        }
      } else if (terrain == kTerrainDoorTile) {
        counted = true;
        if (flags & 8) continue;
        if (!CheapestNeighbour(x, y, &sx, &sy)) continue;
      } else {
        continue;
      }
      if ((flags & 1) && !EmptyOrAllied(sx, sy)) continue;
      if ((flags & 2) && AiCountEnemiesNear(sx, sy) != 0) continue;
      if (gBattleMapGrids.RangeMap[sy][sx] < best) {
        best = gBattleMapGrids.RangeMap[sy][sx];
        *standX = sx;
        *standY = sy;
        *goalX = x;
        *goalY = y;
        found = true;
      }
    }
  }
  if (!counted) gAiPhase.result[0] = 5;
  gAiPhase.result[1] = 1;
  return found;
}

// The first pass wants a stand tile free of other sides' units and reachable at real costs. The
// second repeats the search with a blocker of 0 and without that occupancy check.
bool AiThiefGoalTwoPass(const MapUnit* unit, int flags, int* standX, int* standY, int* goalX, int* goalY) {
  GenerateUnitMovementMapWithValue(unit, kFarLimit);
  FloodThroughDoors(unit, unit->id);
  // Adding 1 sets flag 1, so callers must pass flags with that bit clear: 12 becomes 13.
  if (AiFindThiefGoal(flags + 1, standX, standY, goalX, goalY) &&
      gBattleMapGrids.MovementMap[*standY][*standX] < kReachableCost)
    return true;
  FloodThroughDoors(unit, 0);
  if (!AiFindThiefGoal(flags, standX, standY, goalX, goalY)) return false;
  // The second pass keeps a stand tile that is occupied or too costly to reach now. An empty one
  // at cost 30 gives false; at 125 it gives true.
  return !(gBattleMapGrids.UnitMap[*standY][*standX] == 0 &&
           gBattleMapGrids.MovementMap[*standY][*standX] <= kStandLimit);
}

void AiUseDoorKey(int slot) {
  // Either of the two bits turns door keys on; lockpicks and antidotes have a bit each.
  if ((gAiPhase.chapterAiFlags & 0x80000001u) == 0) return;
  int x = 0;
  int y = 0;
  if (!AiDoorKeyGoal(User(), &x, &y)) return;
  PlanAiMoveToward(x, y, kAiDecisionMove, gAiPhase.entryThreatLimit, true);
  if (PlannedOnto(x, y)) RecordAiDecision(x, y, kAiDecisionUseItem, 0, slot, 0, 0);
}

void AiUseLockpick(int slot) {
  if ((gAiPhase.chapterAiFlags & 0x2) == 0) return;
  MapUnit* unit = User();
  if (TurnFullUnitToExits(unit)) return;
  if ((UnitAbilities(unit) & kAbilityOpensLocks) == 0) return;
  // Five items get past TurnFullUnitToExits when the exit flag was set already; the unit then
  // looks for doors alone, having no room for a chest's contents.
  int flags = CountItems(unit) > 4 ? 4 : 0;
  if (UnitClassNumber(unit) == kLockpickClass) flags |= unit->aiFlags & kAiUsesExitPoints;
  int sx = 0;
  int sy = 0;
  int gx = 0;
  int gy = 0;
  if (!AiThiefGoalTwoPass(unit, flags, &sx, &sy, &gx, &gy)) return;
  PlanAiMoveToward(sx, sy, kAiDecisionMove, gAiPhase.entryThreatLimit, false);
  if (PlannedOnto(sx, sy)) RecordAiDecision(sx, sy, kAiDecisionUseItem, 0, slot, 0, 0);
}

void AiUseAntidote(int slot) {
  if ((gAiPhase.chapterAiFlags & 0x4) == 0) return;
  const MapUnit* unit = User();
  if (UnitStatusKind(unit) != kStatusPoison) return;
  int x = 0;
  int y = 0;
  // No move is planned first: the tile found serves directly as the place to use the item.
  if (AiFindLeastThreatTile(unit, &x, &y)) RecordAiDecision(x, y, kAiDecisionUseItem, 0, slot, 0, 0);
}

// Returns true when it has recorded a decision. False may also mean that the stages were
// restarted, which AiTrySpecialItems picks up from the stage index.
bool AiClassChestSkill() {
  MapUnit* unit = User();
  if (UnitClassNumber(unit) != kChestSkillClass) return false;
  if (TurnFullUnitToExits(unit)) return false;
  const int count = CountItems(unit);
  if (gPlayState.chapter == kChestSkillChapter) {
    int sx = 0;
    int sy = 0;
    int gx = 0;
    int gy = 0;
    // 12 is flags 4 and 8 together, which leaves out chests and doors alike, so with five items
    // the search finds nothing and the function returns false.
    if (!AiThiefGoalTwoPass(unit, count == 5 ? 12 : 0, &sx, &sy, &gx, &gy)) return false;
    PlanAiMoveToward(sx, sy, kAiDecisionMove, gAiPhase.entryThreatLimit, false);
    if (!PlannedOnto(sx, sy)) return false;
    // The stand tile and the goal are both passed: they are the same for a chest, but a door is
    // opened from the tile beside it.
    RecordAiDecision(sx, sy, kAiDecisionUseItemOnTile, 0, 0, gx, gy);
    return true;
  }
  if (count >= 5) return false;
  SetWorkingMap(gBattleMapGrids.RangeMap);
  GenerateUnitMovementMapFrom(unit, unit->x, unit->y, kFarLimit);
  int x = 0;
  int y = 0;
  if (!AiFindTerrainGoal(kChestList, 0, &x, &y)) return false;
  PlanAiMoveToward(x, y, kAiDecisionMove, gAiPhase.entryThreatLimit, false);
  if (!PlannedOnto(x, y)) return false;
  RecordAiDecision(x, y, kAiDecisionUseItemOnTile, 0, 0, x, y);
  return true;
}

bool AiTrySpecialItems() {
  if (gAiPhase.phaseFlags & kAiStayInPlace) return false;
  if (AiClassChestSkill()) return true;
  const MapUnit* unit = User();
  // The loop does not stop at a decision, so an item in a later slot can replace the use recorded
  // for an earlier one.
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (item == 0) break;
    if (ItemWeaponType(item) == 0) continue;
    switch (item & 0xFF) {
      case kDoorKey: AiUseDoorKey(slot); break;
      case kLockpick: AiUseLockpick(slot); break;
      case kAntidote: AiUseAntidote(slot); break;
      default: break;
    }
  }
  return gAiPhase.stageIndex == 0 || gAiDecision.decided != 0;
}

void AiStageSpecialItems() {
  if (Berserk()) return;
  AiTrySpecialItems();
}
