/*
 * Handles a computer unit's retreat and, after its action, the choice of weapon for the coming
 * counterattacks. The retreat flag follows the unit's hit points and is renewed for the whole side
 * at the start of a phase and after each performed action. AiStageRecovery, the first ordinary
 * decision stage, acts on it by trying a healing item, exit points and then a retreat tile,
 * writing its choice into gAiDecision. AiEquipForCounter runs later, from the perform script, and
 * weighs the threat at the tile the unit ended on. Both halves rebuild the shared movement map, so
 * its contents do not survive these calls.
 */
#include "mapplay/ai/ai_retreat.h"

#include "engine/core/play_state.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_phase.h"
#include "port/core/firmware.h"
#include "rules/allegiance.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/unit_table.h"

namespace {

// Used in place of the unit's own movement, so that the movement map shows costs to tiles several
// turns away.
constexpr int kFarMoveLimit = 124;
constexpr uint32_t kAbilityStealer = 0x4;
constexpr uint32_t kAbilityPointsAtAllies = 0x30;
constexpr uint32_t kAbilityNeverRetreats = 0x2000;
constexpr uint32_t kStateStayedArmed = 0x40;  // keeps its weapon after acting
constexpr uint32_t kStateNoCounterThreat = 0x21;
constexpr int kHealingItemA = 108;
constexpr int kHealingItemB = 109;
constexpr int kHealingStaffFirst = 75;
constexpr int kHealingStaffLast = 79;
constexpr int kStaffKind87 = 87;

// Two limits instead of one keep a unit from switching back and forth around a single percentage.
struct RetreatThreshold {
  uint8_t leave;  // stop retreating at or above this percentage
  uint8_t enter;  // start below it
};
// Indexed by the retreat level in aiWord. Level 1 starts below 30 percent and goes on until 80
// percent is reached. Levels 4 to 7 never start, as no percentage is below 0, and clear a flag
// that is already set.
constexpr RetreatThreshold kAiRetreatThresholds[8] = {
    {100, 50}, {80, 30}, {50, 10}, {100, 80}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
};

// The closing 0 ends the list for InList, so terrain 0 cannot be an entry.
constexpr uint8_t kAiRetreatTerrains[] = {10, 0};

// Exit points of the enemy phase; every point walks off nowhere.
constexpr AiExitPoint kExits9[] = {{10, 13, 5}, {kAiExitListEnd, 0, 0}};
constexpr AiExitPoint kExits14[] = {{0, 13, 5}, {kAiExitListEnd, 0, 0}};
constexpr AiExitPoint kExits16[] = {{12, 21, 5}, {kAiExitListEnd, 0, 0}};
constexpr AiExitPoint kExits19[] = {{28, 2, 5}, {kAiExitListEnd, 0, 0}};
constexpr AiExitPoint kExits27[] = {{1, 1, 5}, {kAiExitListEnd, 0, 0}};
// The only list with two points; AiRetreatToPoints takes the one that costs less to reach.
constexpr AiExitPoint kExits49[] = {{0, 27, 5}, {19, 1, 5}, {kAiExitListEnd, 0, 0}};
constexpr AiExitPoint kExits50[] = {{19, 2, 5}, {kAiExitListEnd, 0, 0}};
constexpr AiExitPoint kExits61[] = {{0, 17, 5}, {kAiExitListEnd, 0, 0}};

struct ChapterExits {
  uint8_t chapter;
  const AiExitPoint* points;
};
// Chapters 29 and 32 share the points of 16 and 19.
constexpr ChapterExits kEnemyExits[] = {
    {9, kExits9},   {14, kExits14}, {16, kExits16}, {19, kExits19}, {27, kExits27},
    {29, kExits16}, {32, kExits19}, {49, kExits49}, {50, kExits50}, {61, kExits61},
};
constexpr int kEnemyExitChapters = 66;  // chapters 0..65

// Counts steps along rows and columns: from (2, 3) to (5, 1) is 3 + 2 = 5.
int Distance(int ax, int ay, int bx, int by) {
  const int dx = ax > bx ? ax - bx : bx - ax;
  const int dy = ay > by ? ay - by : by - ay;
  return dx + dy;
}

int UnitMovement(const MapUnit* unit) { return unit->unitClass->movement + unit->moveBonus; }

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// The unit standing on a tile, when it is a live record.
MapUnit* UnitOnTile(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  if (id == 0) return nullptr;
  MapUnit* unit = UnitBySlot(id);
  return unit != nullptr && unit->character != nullptr ? unit : nullptr;
}

// The number of unit records a side has; ids run from side + 1 to side + count.
int SideRecordCount(int side) {
  switch (side) {
    case kSideEnemy: return kEnemyRecordCount;
    case kSideOther: return kOtherRecordCount;
    case kSideFourth: return kFourthRecordCount;
    default: return kPlayerRecordCount;
  }
}

MapUnit* DecidingUnit() { return UnitBySlot(gAiCurrentUnitId); }

// Reads up to the closing 0, so a search for 0 always fails.
bool InList(const uint8_t* list, int value) {
  for (; *list != 0; ++list) {
    if (*list == value) return true;
  }
  return false;
}

// Accepts two sorts of tile: a listed terrain that is free or held by an ally, and a tile of
// another terrain where an ally with a healing staff stands.
bool IsRetreatCandidate(const MapUnit* unit, int x, int y) {
  const MapUnit* holder = UnitOnTile(x, y);
  const bool allied = holder != nullptr && AreUnitsAllied(holder->id, unit->id);
  if (InList(kAiRetreatTerrains, gBattleMapGrids.TerrainMap[y][x])) {
    if (gBattleMapGrids.UnitMap[y][x] == 0) return true;
    if (!allied) return false;
    // An ally ordered to stay on its tile will not make room, so its place counts only if it
    // carries a healing staff.
    return (holder->aiWord & kAiWordStayOnTile) == 0 || (holder->aiFlags & kAiCarriesHealingStaff) != 0;
  }
  return allied && (holder->aiFlags & kAiCarriesHealingStaff) != 0;
}

}  // namespace

// Null means there is nowhere to exit to, which holds for every phase but the enemy's and for
// chapters without a list.
const AiExitPoint* AiExitPointsFor(int phase, int chapter) {
  if (phase == kSideEnemy) {
    if (chapter < 0 || chapter >= kEnemyExitChapters) return nullptr;
    for (const ChapterExits& entry : kEnemyExits) {
      if (entry.chapter == chapter) return entry.points;
    }
    return nullptr;
  }
  // Every list of the other army is empty, and the player phase has none.
  return nullptr;
}

// Multiplying first keeps the precision, and the division drops the fraction: 19 of 40 gives 47.
int AiHpPercent(const MapUnit* unit) { return BiosDivide(unit->hp * 100, UnitMaxHp(unit)); }

// Updates the flag and answers its new state. Between the two limits nothing changes: at level 0 a
// unit with 70 percent goes on retreating if it already was, but does not begin to.
bool CheckAiRetreat(MapUnit* unit) {
  const RetreatThreshold& limits = kAiRetreatThresholds[unit->aiWord & kAiWordRetreatLevel];
  const int percent = AiHpPercent(unit);
  if (unit->aiFlags & kAiRetreating) {
    if (percent >= limits.leave) unit->aiFlags = static_cast<uint8_t>(unit->aiFlags & ~kAiRetreating);
  } else if (percent < limits.enter) {
    unit->aiFlags |= kAiRetreating;
  }
  return (unit->aiFlags & kAiRetreating) != 0;
}

void UpdateAiRetreatFlags() {
  const int side = gPlayState.phase & kSideMask;
  const int count = SideRecordCount(side);
  for (int i = 1; i <= count; ++i) {
    // Records start at 1, because side + 0 is not a unit.
    MapUnit* unit = UnitBySlot(side + i);
    if (unit != nullptr && unit->character != nullptr) CheckAiRetreat(unit);
  }
}

void AiStageRecovery() {
  if (gAiPhase.phaseFlags & kAiBerserkPhase) return;
  MapUnit* unit = DecidingUnit();
  if (unit == nullptr || unit->character == nullptr) return;
  // The order is a ranking: healing comes first, then leaving by an exit point, then falling back
  // to a retreat tile. The first that succeeds ends the stage.
  if (CheckAiRetreat(unit)) {
    if (AiUseHealingItem()) return;
    if ((unit->aiFlags & kAiUsesExitPoints) && AiRetreatToPoints()) {
      AiAfterExitMove();
      return;
    }
    int x = 0;
    int y = 0;
    if (AiFindRetreatTile(&x, &y)) {
      PlanAiMoveToward(x, y, kAiDecisionMove, 0, true);
      // The follow-up replaces the plain move with an action from the same tile, so it needs a
      // destination that has been decided.
      if (gAiDecision.decided) AiAfterRetreatMove();
    }
    // A retreating unit that found nothing leaves the decision open, and the later stages may
    // still fill it.
    return;
  }
  // Units that use exit points head for them even when they are not retreating.
  if ((unit->aiFlags & kAiUsesExitPoints) && AiRetreatToPoints()) AiAfterExitMove();
}

bool AiUseHealingItem() {
  MapUnit* unit = DecidingUnit();
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (item == 0) break;
    // The low byte of an item value is its kind.
    const int kind = item & 0xFF;
    if (kind != kHealingItemA && kind != kHealingItemB) continue;
    // A unit that may not move uses the item where it stands; others first look for the tile with
    // the least threat.
    if ((gAiPhase.phaseFlags & kAiStayInPlace) || (unit->aiWord & kAiWordStayOnTile)) {
      RecordAiDecision(unit->x, unit->y, kAiDecisionUseItem, 0, slot, 0, 0);
      return true;
    }
    int x = 0;
    int y = 0;
    if (AiFindLeastThreatTile(unit, &x, &y)) {
      RecordAiDecision(x, y, kAiDecisionUseItem, 0, slot, 0, 0);
      return true;
    }
  }
  return false;
}

bool AiRetreatToPoints() {
  MapUnit* unit = DecidingUnit();
  const AiExitPoint* points = AiExitPointsFor(gPlayState.phase, gPlayState.chapter);
  if (points == nullptr) return false;
  GenerateUnitMovementMapWithValue(unit, kFarMoveLimit);
  const AiExitPoint* best = nullptr;
  // Starting one above the limit means a point with a cost over kReachableCost is never taken.
  int bestCost = kReachableCost + 1;
  for (const AiExitPoint* point = points; point->x != kAiExitListEnd; ++point) {
    if (!OnMap(point->x, point->y)) continue;
    const int cost = gBattleMapGrids.MovementMap[point->y][point->x];
    // On equal cost the point listed first is kept.
    if (cost < bestCost) {
      bestCost = cost;
      best = point;
    }
  }
  if (best == nullptr) return false;
  // The exit lies beyond this turn's movement, so only a step towards it is planned. The answer is
  // false if no move came of it.
  if (UnitMovement(unit) < bestCost) {
    PlanAiMoveToward(best->x, best->y, kAiDecisionMove, 255, false);
    return gAiDecision.decided != 0;
  }
  PlanAiMoveToward(best->x, best->y, kAiDecisionMove, 255, true);
  // Recording again turns the planned move into an exit and keeps its destination. The point's
  // column, row and direction travel in target, slot and tileX, where ActionWalkOff reads the
  // direction.
  RecordAiDecision(gAiDecision.x, gAiDecision.y, kAiDecisionExit, best->x, best->y, best->direction, 0);
  return true;
}

// Searches the map for a tile to fall back to; x and y are written only as better tiles turn up,
// so they mean nothing when the answer is false.
bool AiFindRetreatTile(int* outX, int* outY) {
  MapUnit* unit = DecidingUnit();
  if ((unit->aiWord & kAiWordStayOnTile) || (UnitAbilities(unit) & kAbilityNeverRetreats)) return false;
  GenerateUnitMovementMapWithValue(unit, kFarMoveLimit);
  int bestEnemies = 10000;
  int bestCost = 255;
  bool found = false;
  // The search runs from the bottom right corner to the top left, and a tile that equals the best
  // replaces it, so ties go to the tile seen last.
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      const int cost = gBattleMapGrids.MovementMap[y][x];
      if (cost > kReachableCost || !IsRetreatCandidate(unit, x, y)) continue;
      const int enemies = AiCountEnemiesNear(x, y);
      // A new tile must be no worse in both counts. After a best of 2 enemies at cost 5, a tile
      // with no enemies at cost 6 is passed over, so the result depends on the search order.
      if (enemies > bestEnemies || cost > bestCost) continue;
      bestEnemies = enemies;
      bestCost = cost;
      *outX = x;
      *outY = y;
      found = true;
    }
  }
  if (!found) return false;
  MapUnit* holder = UnitOnTile(*outX, *outY);
  // Marks the ally already on the chosen tile; the retreating unit itself is never marked.
  if (holder != nullptr && holder != unit) holder->aiFlags |= kAiRetreatPartner;
  return true;
}

// A unit with ability 4 would try a steal from its destination here; the
// search can never find a standing tile (its one free tile costs 120), so
// such a unit simply ends.
void AiAfterExitMove() {
  // A unit that is leaving the map has no further action. One still on its way may point at an
  // ally from its destination.
  if (gAiDecision.kind == kAiDecisionExit) return;
  AiPointAtAlly(gAiDecision.x, gAiDecision.y);
}

void AiAfterRetreatMove() {
  // Pointing at an ally comes before an attack, and units with the stealing ability do not attack
  // from here.
  if (AiPointAtAlly(gAiDecision.x, gAiDecision.y)) return;
  if (UnitAbilities(DecidingUnit()) & kAbilityStealer) return;
  AiAttackUncounterable(gAiDecision.x, gAiDecision.y);
}

// Picks the allied unit of the highest level on the destination tile or the four around it, and
// answers false when there is none or the unit lacks the ability.
bool AiPointAtAlly(int x, int y) {
  const MapUnit* unit = DecidingUnit();
  if ((UnitAbilities(unit) & kAbilityPointsAtAllies) == 0) return false;
  static constexpr int8_t kCells[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const MapUnit* best = nullptr;
  int bestLevel = 0;
  for (const auto& cell : kCells) {
    const int cx = x + cell[0];
    const int cy = y + cell[1];
    if (!OnMap(cx, cy)) continue;
    const MapUnit* other = UnitOnTile(cx, cy);
    if (other == nullptr || !AreUnitsAllied(other->id, unit->id)) continue;
    // Leaves out others with the same ability, and with them the deciding unit itself if the unit
    // map shows it on one of these cells.
    if (UnitAbilities(other) & kAbilityPointsAtAllies) continue;
    // Only a higher level replaces the choice, so ties go to the earlier cell.
    if (other->level > bestLevel) {
      bestLevel = other->level;
      best = other;
    }
  }
  if (best == nullptr) return false;
  RecordAiDecision(x, y, kAiDecisionPointAtAlly, best->id, 0, 0, 0);
  return true;
}

// Looks for an armed opponent that can be hit from (x, y) at a distance its own weapon does not
// cover. The first one found from the bottom right corner is taken, without comparing damage.
bool AiAttackUncounterable(int x, int y) {
  const MapUnit* unit = DecidingUnit();
  const int weapon = UnitActiveWeapon(unit);
  if (weapon == 0) return false;
  const int minRange = ItemMinRange(weapon);
  const int maxRange = ItemMaxRange(weapon);
  for (int ty = gBattleMapGrids.height - 1; ty >= 0; --ty) {
    for (int tx = gBattleMapGrids.width - 1; tx >= 0; --tx) {
      const int distance = Distance(tx, ty, x, y);
      if (distance < minRange || distance > maxRange) continue;
      const MapUnit* other = UnitOnTile(tx, ty);
      if (other == nullptr || AreUnitsAllied(other->id, unit->id)) continue;
      const int answer = UnitActiveWeapon(other);
      // Unarmed opponents are passed over, although they could not answer either.
      if (answer == 0) continue;
      // With a weapon of range 2 against one of range 1, distance 2 lies outside the answer's
      // range and the target is accepted.
      if (distance <= ItemMaxRange(answer) && distance >= ItemMinRange(answer)) continue;
      RecordAiDecision(x, y, kAiDecisionAttack, other->id, UnitActiveWeaponSlot(unit), 0, 0);
      return true;
    }
  }
  return false;
}

bool AiMayReequip(const MapUnit* unit) {
  if (unit->state & kStateStayedArmed) return false;
  // After an ordinary attack the unit keeps the weapon it fought with. Kind 11 is not excluded
  // here.
  if (gAiDecision.kind == kAiDecisionAttack) return false;
  return UnitStatusKind(unit) != kStatusBerserk;
}

// Fills one value per slot: bit 1 for reach 1 only, bit 2 for a least range of 2 or more, bit 4
// for 10 percent or less of its uses left, bit 8 for a staff, and the might in the high byte. A
// weapon of might 8 and range 1 with 3 of 40 uses left gives 0x0805. Slots that are unusable or
// empty stay 0.
bool AiWeaponProfile(MapUnit* unit, uint16_t* profile) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) profile[slot] = 0;
  if (unit->items[0] == 0) return false;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (item == 0) break;
    const uint32_t attributes = ItemAttributes(item);
    if ((attributes & (kItemWeapon | kItemStaff)) == 0 || (attributes & kItemSpecialWeapon)) continue;
    const bool usable =
        (attributes & kItemStaff) ? UnitMayUseStaff(unit, item) : UnitMayWieldWeapon(unit, item);
    if (!usable) continue;
    int value = 0;
    // A weapon that reaches from 1 to 2 gets neither range bit, so AiEquipByProfile does not pick
    // it by these masks.
    if (ItemMinRange(item) >= 2) value |= 2;
    if (ItemMaxRange(item) == 1) value |= 1;
    if (BiosDivide(ItemUsesLeft(item) * 100, ItemMaxUses(item)) <= 10) value |= 4;
    if (attributes & kItemStaff) {
      value |= 8;
      const int kind = item & 0xFF;
      // A lasting side effect: IsRetreatCandidate reads this flag to find allies worth retreating
      // to.
      if (kind >= kHealingStaffFirst && kind <= kHealingStaffLast) unit->aiFlags |= kAiCarriesHealingStaff;
      if (kind == kStaffKind87) unit->aiFlags |= kAiCarriesStaff87;
    }
    value |= (ItemMight(item) & 0xFF) << 8;
    profile[slot] = static_cast<uint16_t>(value);
  }
  return true;
}

// Adds up the strength of the opponents that can walk to (x, y), split by weapon range, and leaves
// in AuxMap the summed strength over every tile they can reach.
void AiCounterThreat(const MapUnit* unit, int x, int y, int* ranged, int* melee, int* total) {
  *ranged = 0;
  *melee = 0;
  *total = 0;
  FillMapGrid(gBattleMapGrids.AuxMap, 0);
  for (int id = 1; id <= kLastEnemyId; ++id) {
    const MapUnit* other = UnitBySlot(id);
    if (other == nullptr || other->character == nullptr) continue;
    if ((other->state & kStateNoCounterThreat) || AreUnitsAllied(id, unit->id)) continue;
    // Units too far off even in a straight count of tiles are dropped before the costly movement
    // map is built.
    if (UnitMovement(other) < Distance(other->x, other->y, x, y)) continue;
    GenerateUnitMovementMap(other);
    if (gBattleMapGrids.MovementMap[y][x] > kReachableCost) continue;
    const int weapon = UnitActiveWeapon(other);
    // An unarmed unit counts with its power alone, which goes into the total but into neither
    // range sum.
    const int strength = UnitPower(other) + (weapon != 0 ? ItemMight(weapon) : 0);
    if (weapon != 0 && ItemMinRange(weapon) >= 2) *ranged += strength;
    if (weapon != 0 && ItemMaxRange(weapon) == 1) *melee += strength;
    *total += strength;
    for (int ty = 0; ty < gBattleMapGrids.height; ++ty) {
      for (int tx = 0; tx < gBattleMapGrids.width; ++tx) {
        if (gBattleMapGrids.MovementMap[ty][tx] > kReachableCost) continue;
        const int sum = gBattleMapGrids.AuxMap[ty][tx] + strength;
        // Cells hold one byte, so the sum is held at 255 instead of wrapping: 200 + 80 stays 255.
        gBattleMapGrids.AuxMap[ty][tx] = static_cast<uint8_t>(sum > 255 ? 255 : sum < 0 ? 0 : sum);
      }
    }
  }
}

void AiChooseCounterWeapon(MapUnit* unit, int ranged, int melee, const uint16_t* profile) {
  if (ranged == 0 && melee == 0) return;
  // Answers the stronger kind of threat with the same kind of weapon: ranged 12 against melee 9
  // asks for bit 2. Equal sums ask for a melee weapon.
  AiEquipByProfile(unit, melee < ranged ? 2 : 1, profile);
}

// Finds the strongest slot whose profile matches the mask and moves that item to the front, where
// the active weapon is expected.
void AiEquipByProfile(MapUnit* unit, int mask, const uint16_t* profile) {
  int best = -1;
  int bestMight = 0;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    if ((profile[slot] & mask) == 0) continue;
    const int might = profile[slot] >> 8;
    // Without this an item of no might in the first slot would be held as the best so far, and
    // other matching items of no might could not replace it.
    if (slot == 0 && might == 0) continue;
    if (best < 0 || might > bestMight) {
      best = slot;
      bestMight = might;
    }
  }
  // -1 means nothing matched and 0 that the best item is already in front; both leave the
  // inventory alone.
  if (best <= 0) return;
  const uint16_t chosen = unit->items[best];
  // The items before the chosen one move back one place, keeping their order: A, B, C with C
  // chosen becomes C, A, B.
  for (int slot = best; slot > 0; --slot) unit->items[slot] = unit->items[slot - 1];
  unit->items[0] = chosen;
}

void AiEquipForCounter(Proc*) {
  // Uses the unit named in the decision, which RecordAiDecision fills in and AmendAiDecision does
  // not.
  MapUnit* unit = UnitBySlot(gAiDecision.unit);
  if (unit == nullptr || unit->character == nullptr) return;
  if (!AiMayReequip(unit)) return;
  uint16_t profile[kUnitItemSlots];
  if (!AiWeaponProfile(unit, profile)) return;
  int ranged = 0;
  int melee = 0;
  int total = 0;
  // The position is the tile where the walk ended, because AiPerformMove has updated the decision.
  // The profile goes by slot number, so it must be built before any item is moved.
  AiCounterThreat(unit, gAiDecision.x, gAiDecision.y, &ranged, &melee, &total);
  AiChooseCounterWeapon(unit, ranged, melee, profile);
}
