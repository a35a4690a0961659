/*
 * Chooses an attack, a theft or an attack on a map object for the active unit. AiAttackBest is the
 * widest path: it prepares the movement map, walks weapons and targets, lets a tile scan pick
 * where to stand, scores a battle forecast from there and records the winner as the AI decision.
 * The steps talk through shared state: the movement and range grids, the working map and the two
 * global battle units, so each step relies on what the one before left there. The ballista search
 * overwrites movement costs and therefore has to come after the weapon search.
 */
#include "mapplay/ai/ai_attack.h"

#include <algorithm>

#include "engine/core/play_state.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/active_unit.h"
#include "rules/allegiance.h"
#include "rules/battle_setup.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

// clang-format off
const uint8_t kAiWeightRows[kAiWeightRowCount][kAiWeightColumns] = {
    {2, 1, 1, 1, 1, 1, 1, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {1, 2, 2, 2, 0, 0, 0, 0, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {1, 2, 2, 2, 2, 2, 1, 2, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 2, 2, 2, 0, 1, 1, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {1, 0, 0, 0, 2, 0, 0, 0, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 0, 0, 0, 10, 15, 0, 0, 5, 40, 0, 0, 0},
    {2, 2, 2, 2, 0, 1, 1, 1, 10, 5, 0, 0, 5, 5, 40, 0, 0},
    {2, 2, 2, 2, 0, 1, 1, 1, 10, 5, 0, 0, 5, 5, 0, 40, 0},
    {2, 1, 1, 2, 0, 1, 1, 1, 5, 0, 0, 40, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 1, 10, 0, 40, 0, 40, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 2, 10, 15, 0, 0, 5, 0, 0, 0, 40},
    {2, 1, 1, 2, 1, 1, 1, 1, 20, 20, 20, 0, 20, 20, 20, 20, 20},
    {1, 2, 1, 2, 1, 2, 2, 2, 20, 25, 0, 20, 25, 20, 20, 20, 20},
    {2, 1, 0, 0, 0, 2, 0, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 1, 0, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 2, 2, 2, 0, 1, 1, 1, 10, 5, 0, 0, 5, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 0, 0, 0, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 0, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 2, 2, 2, 0, 1, 1, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {1, 0, 0, 0, 2, 0, 0, 0, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 0, 0, 0, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {2, 1, 1, 2, 1, 1, 1, 1, 10, 5, 0, 0, 5, 5, 50, 0, 0},
    {2, 1, 1, 2, 1, 1, 1, 1, 10, 5, 0, 0, 5, 5, 0, 50, 0},
    {2, 1, 1, 2, 0, 1, 1, 1, 5, 0, 0, 80, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 1, 10, 25, 40, 0, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 1, 2, 10, 15, 0, 0, 5, 0, 0, 0, 40},
    {2, 1, 1, 2, 1, 1, 1, 1, 20, 20, 20, 0, 20, 20, 20, 20, 20},
    {1, 2, 1, 1, 1, 2, 1, 2, 20, 25, 0, 20, 25, 20, 20, 20, 20},
    {2, 1, 0, 0, 0, 2, 0, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 1, 0, 1, 10, 15, 0, 0, 5, 0, 0, 0, 0},
};
// clang-format on

const AiCell kAiNearCells[24] = {
    {0, -3}, {-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1},
    {2, -1}, {-3, 0},  {-2, 0}, {-1, 0}, {1, 0},   {2, 0},   {3, 0},  {-2, 1},
    {-1, 1}, {0, 1},   {1, 1},  {2, 1},  {-1, 2},  {0, 2},   {1, 2},  {0, 3},
};

namespace {

// The weight is 4 minus the distance in tiles: (0, -1) gives 3, (1, -1) gives 2, (2, -1) gives 1.
// The sum over allied units becomes the support term of the score.
struct AiSupportCell {
  int8_t dx;
  int8_t dy;
  uint8_t weight;
};

// (-1, -2) is missing: its place holds (-3, +1) with weight 0.
const AiSupportCell kAiSupportCells[24] = {
    {0, -3, 1}, {-3, 1, 0}, {0, -2, 2}, {1, -2, 1}, {-2, -1, 1}, {-1, -1, 2}, {0, -1, 3}, {1, -1, 2},
    {2, -1, 1}, {-3, 0, 1}, {-2, 0, 2}, {-1, 0, 3}, {1, 0, 3},   {2, 0, 2},   {3, 0, 1},  {-2, 1, 1},
    {-1, 1, 2}, {0, 1, 3},  {1, 1, 2},  {2, 1, 1},  {-1, 2, 1},  {0, 2, 2},   {1, 2, 1},  {0, 3, 1},
};

// The position in this list is the rank, and a lower rank is wanted more: kind 114 has rank 0,
// kind 123 at the end has rank 39. Moving an entry changes what is stolen first.
const uint8_t kAiStealPriority[] = {
    114, 115, 124, 113, 107, 137, 136, 100, 101, 102, 103, 104, 138, 193, 116, 125, 126, 127, 128, 93,
    95,  91,  96,  92,  94,  97,  98,  99,  183, 117, 118, 109, 105, 106, 110, 112, 108, 111, 122, 123,
};
// Lies above the ranks 0..39, so it can start a search for the lowest rank and also mean that
// nothing was found.
constexpr int kNotStealable = 255;

// One of these state bits is enough to drop a unit from the target scans.
constexpr uint32_t kUnitsNotTargeted = 0x10025;
constexpr uint32_t kAbilitySteals = 0x4;
constexpr int kSkippedItemKind = 166;
constexpr int kStealFullInventory = 5;
// Tile values are unsigned, while their terms can add up to less than zero. Starting in the middle
// of the range keeps the comparison right: terms of -30 give 0x7FFFFFE1, still below a tile with
// terms of 0, where a base of 0 would wrap to a huge value.
constexpr uint32_t kTileBase = 0x7FFFFFFF;
constexpr uint32_t kUncounteredBonus = 50;
constexpr int kBallistaKinds[] = {53, 54, 55};
// Differs from the three ballista kinds, so a reachable tile without a ballista fails the kind
// test in PickTile.
constexpr int kNoBallista = 255;

// Has to be asked before a grid is indexed with a cell offset, since those offsets can lead over
// the map's edge.
bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

int Distance(int x1, int y1, int x2, int y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }

// A unit without a class still counts its movement bonus.
int UnitMove(const MapUnit* unit) {
  return (unit->unitClass ? unit->unitClass->movement : 0) + unit->moveBonus;
}

// A slot without a character is empty and is passed over like a null unit.
bool IsCandidateTarget(const MapUnit* unit) {
  return unit && unit->character && !(unit->state & kUnitsNotTargeted);
}

// The class's signed terrain bonuses (avoid, defence, resistance) summed.
int TerrainBonusSum(const MapUnit* unit, int terrain) {
  const ClassSheet* klass = unit->unitClass;
  if (!klass) return 0;
  int sum = 0;
  for (uint32_t address : klass->terrainBonus) {
    // The class holds ROM addresses of tables indexed by terrain; a null table adds nothing.
    const int8_t* table = WidenRomAddress<int8_t>(address);
    if (table) sum += table[terrain];
  }
  return sum;
}

// +5 for each unit allied with the decider on the near cells, -5 for others.
int NearUnitsBalance(const MapUnit* decider, int x, int y) {
  int sum = 0;
  for (const AiCell& cell : kAiNearCells) {
    const int cx = x + cell.dx;
    const int cy = y + cell.dy;
    if (!OnMap(cx, cy)) continue;
    const int id = gBattleMapGrids.UnitMap[cy][cx];
    if (!id) continue;
    sum += AreUnitsAllied(id, decider->id) ? 5 : -5;
  }
  return sum;
}

// The base tile value shared by the weapon, ballista and object choices.
uint32_t TileValue(const MapUnit* decider, int x, int y, uint32_t base) {
  // In the ballista choice this grid holds ballista kinds instead of costs. PickTile compares
  // tiles of one kind at a time there, so the same number, 53 for instance, comes off every
  // candidate and the order stays as it is.
  const int cost = static_cast<int8_t>(gBattleMapGrids.MovementMap[y][x]);
  const int threat = gBattleMapGrids.AuxMap[y][x];
  // Terrain and friendly neighbours raise the value, path cost and an eighth of the threat lower
  // it. With terrain 3, one more ally than others nearby (+5), cost 4 and threat 20, the terms are
  // 3 + 5 - (4 + 2) = 2.
  const int terms = TerrainBonusSum(decider, gBattleMapGrids.TerrainMap[y][x]) +
                    NearUnitsBalance(decider, x, y) - (cost + threat / 8);
  return base + static_cast<uint32_t>(terms);
}

// Scan rows bottom up and columns right to left; the first greatest wins.
bool PickTile(AiAttackOption* option, int ballistaKind) {
  // The caller must have filled the movement map and set the range map around this target. The
  // scan uses cheap tile values, and the battle forecast runs once, for the winning tile.
  MapUnit* decider = ActiveUnit();
  const MapUnit* target = UnitBySlot(option->target);
  if (!decider || !target) return false;
  const BattleMapGrids& g = gBattleMapGrids;
  const int counter = UnitActiveWeapon(target);
  bool found = false;
  uint32_t best = 0;
  for (int y = g.height - 1; y >= 0; --y) {
    for (int x = g.width - 1; x >= 0; --x) {
      if (g.MovementMap[y][x] > kReachableCost || !g.RangeMap[y][x]) continue;
      // A tile held by another unit is no place to stand, but the decider's own tile is.
      if (g.UnitMap[y][x] && g.UnitMap[y][x] != decider->id) continue;
      // A negative kind means a weapon attack and turns this test off.
      if (ballistaKind >= 0 && g.MovementMap[y][x] != ballistaKind) continue;
      uint32_t base = kTileBase;
      if (counter) {
        const int distance = Distance(x, y, target->x, target->y);
        // Standing where the target's active weapon cannot answer is worth 50 points: against a
        // weapon of range 1 to 1, a tile at distance 2 gets them. A target without an active
        // weapon gives no tile the bonus, as it would be the same for all of them.
        if (distance > ItemMaxRange(counter) || distance < ItemMinRange(counter)) base += kUncounteredBonus;
      }
      const uint32_t value = TileValue(decider, x, y, base);
      if (!found || value > best) {
        found = true;
        best = value;
        option->x = static_cast<uint8_t>(x);
        option->y = static_cast<uint8_t>(y);
      }
    }
  }
  if (!found) return false;
  return AiEvaluateTargetOption(option);
}

// The grid is emptied first so that tiles in range of the previous target do not stay marked. The
// range map is still the working map afterwards.
void ClearRangeAround(const MapUnit* target, int minRange, int maxRange) {
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  SetWorkingMap(gBattleMapGrids.RangeMap);
  MapAddInBoundedRange(target->x, target->y, minRange, maxRange);
}

// Leaves the unit's own tile as the single reachable one, at cost 0, so the usual tile scans work
// unchanged for a unit that must not move.
void OwnTileOnly(const MapUnit* unit) {
  FillMapGrid(gBattleMapGrids.MovementMap, 255);
  if (OnMap(unit->x, unit->y)) gBattleMapGrids.MovementMap[unit->y][unit->x] = 0;
}

int StealRank(int item) {
  // The low byte of an item is its kind; the rest is ignored. Item 0x0572 has kind 0x72, which is
  // 114, so its rank is 0.
  const int kind = item & 0xFF;
  for (int i = 0; i < static_cast<int>(sizeof kAiStealPriority); ++i) {
    if (kAiStealPriority[i] == kind) return i;
  }
  return kNotStealable;
}

}  // namespace

// Each row is a list of class numbers ended by a 0, which the search below needs in order to stop.
const uint8_t kAiClassGroups[kAiClassGroupCount][1] = {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}};

// The result doubles as a column offset into the weight rows; kAiClassGroupCount means the class
// is in no group.
int AiClassGroupOf(int klass) {
  for (int group = 0; group < kAiClassGroupCount; ++group) {
    for (const uint8_t* id = kAiClassGroups[group]; *id != 0; ++id) {
      if (*id == klass) return group;
    }
  }
  return kAiClassGroupCount;
}

// A class in no group reads the byte after the row's nine group values: the
// next row's first weight, and 1 after the last row.
int AiClassGroupValue(int row, int klass) {
  const int group = AiClassGroupOf(klass);
  if (group < kAiClassGroupCount) return kAiWeightRows[row][8 + group];
  // Row 0 therefore yields 1, the first weight of row 1.
  return row + 1 < kAiWeightRowCount ? kAiWeightRows[row + 1][0] : 1;
}

// Worked example with row 0: target HP 18, damage 7 at hit 80, support 4, class term 1, turn 3,
// counter damage 4 at hit 50, threat 16, attacker HP 15. The gains are 2 + 10 + 4 + 1 + 3 = 20,
// the costs 2 + 2 + 5 = 9, so the total is 11 and the score 440.
uint32_t AiComputeAttackScore(const AiScoreTerms& t) {
  // The mask keeps the row inside the table because the table has 32 rows; it works for a power of
  // two only.
  const uint8_t* w = kAiWeightRows[t.row & (kAiWeightRowCount - 1)];
  int k;
  int r;
  if (t.targetHp == 0) {
    k = 50;
    r = 20;
  } else {
    // Negative damage counts as 0, and the division drops the fraction: 7 * 80 / 100 is 5.
    const int d = std::max(0, t.damage * t.hit) / 100;
    k = std::min(w[0] * d, 40);
    r = 20 - t.targetHp;
  }
  const int h = std::min(w[3] * AiClassGroupValue(t.row & (kAiWeightRowCount - 1), t.targetClass), 20);
  const int p = w[4] * t.turn;
  // This term is subtracted below, so a target without a weapon adds 10 to the total.
  int m = -10;
  if (t.targetHasWeapon) {
    const int e = std::max(0, t.counterDamage * t.counterHit) / 100;
    m = std::min(w[5] * e, 40);
  }
  const int q = std::min(w[6] * (t.threat / 8), 20);
  // Low HP of the attacker counts against the attack; from 20 HP up the term is 0.
  const int v = std::max(0, w[7] * (20 - t.attackerHp));
  const int total = std::max(0, w[1] * r) + k + std::min(w[2] * t.support, 10) + h + p - (q + m + v);
  // A total of 0 or less falls back to the damage term alone, so a poor attack that still hurts
  // ranks above one that does nothing.
  return total > 0 ? static_cast<uint32_t>(40 * total) : static_cast<uint32_t>(k);
}

// Reads the global battle units, so a forecast for this option has to be set up just before. The
// attacker's position is taken from there too, not from the option.
void AiScoreAttack(AiAttackOption* option) {
  const BattleUnit& a = gBattleActor;
  const BattleUnit& t = gBattleTarget;
  AiScoreTerms terms{};
  terms.row = gAiPhase.weightRow;
  terms.targetHp = t.unit.hp;
  terms.damage = a.attack - t.defense;
  terms.hit = a.battleHit;
  terms.targetHasWeapon = t.weapon != 0;
  terms.counterDamage = t.attack - a.defense;
  terms.counterHit = t.battleHit;
  terms.attackerHp = a.unit.hp;
  const int ax = a.unit.x;
  const int ay = a.unit.y;
  for (const AiSupportCell& cell : kAiSupportCells) {
    const int cx = ax + cell.dx;
    const int cy = ay + cell.dy;
    if (!OnMap(cx, cy)) continue;
    const int id = gBattleMapGrids.UnitMap[cy][cx];
    if (id && AreUnitsAllied(id, a.unit.id)) terms.support += cell.weight;
  }
  terms.threat = OnMap(ax, ay) ? gBattleMapGrids.AuxMap[ay][ax] : 0;
  terms.turn = gPlayState.turn;
  terms.targetClass = UnitClassNumber(&t.unit);
  option->score = AiComputeAttackScore(terms);
}

// On a missing unit the option's score is left as it was, so callers must check the result before
// they compare scores.
bool AiEvaluateTargetOption(AiAttackOption* option) {
  MapUnit* decider = ActiveUnit();
  MapUnit* target = UnitBySlot(option->target);
  if (!decider || !target) return false;
  if (option->slot == kAiBallistaSlot) {
    SetupBallistaBattleForecast(decider, target, option->x, option->y);
  } else {
    SetupBattleForecast(decider, target, option->x, option->y, option->slot);
  }
  AiScoreAttack(option);
  return true;
}

bool AiPickWeaponAttackTile(AiAttackOption* option) { return PickTile(option, -1); }

bool AiPickBallistaTile(AiAttackOption* option, int ballistaKind) { return PickTile(option, ballistaKind); }

// A cheap bound that ignores terrain and other units: move 5 with range 2 passes at distance 7 and
// fails at 8. Passing does not prove that a tile exists; the tile scan settles that.
bool AiUnitCanReachWith(const MapUnit* unit, const MapUnit* target, int item) {
  return UnitMove(unit) + ItemMaxRange(item) >= Distance(unit->x, unit->y, target->x, target->y);
}

// The same bound with both units moving toward each other: moves 5 and 6 with range 1 pass up to
// distance 12.
bool AiUnitsCanMeetWith(const MapUnit* unit, const MapUnit* other, int item) {
  return UnitMove(unit) + UnitMove(other) + ItemMaxRange(item) >=
         Distance(unit->x, unit->y, other->x, other->y);
}

// Looks for a unit not allied with the thief, no faster than the thief, that carries a listed item
// and has a free reachable tile beside it. The best rank over the whole map wins. Success records
// the decision and raises the thief's counter; either way the movement map has been rebuilt.
bool AiTrySteal() {
  MapUnit* thief = ActiveUnit();
  if (!thief) return false;
  GenerateUnitMovementMap(thief);
  MarkMovementBorder();
  const BattleMapGrids& g = gBattleMapGrids;
  int bestRank = kNotStealable;
  int bestTarget = 0;
  int bestSlot = 0;
  int bestX = 0;
  int bestY = 0;
  // The computer players' scan order: bottom row up, right to left.
  for (int y = g.height - 1; y >= 0; --y) {
    for (int x = g.width - 1; x >= 0; --x) {
      if (g.MovementMap[y][x] > kReachableCost) continue;
      const int id = g.UnitMap[y][x];
      if (!id || AreUnitsAllied(id, thief->id)) continue;
      // Right, left, below, above: the cheapest free standing tile.
      static const AiCell kSides[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      int standX = -1;
      int standY = -1;
      int standCost = 0;
      for (const AiCell& side : kSides) {
        const int sx = x + side.dx;
        const int sy = y + side.dy;
        if (!OnMap(sx, sy) || g.MovementMap[sy][sx] >= kReachableCost) continue;
        if (g.UnitMap[sy][sx] && g.UnitMap[sy][sx] != thief->id) continue;
        // The strict comparison keeps the earlier side on equal cost, so right comes before left,
        // below and above.
        if (standX < 0 || g.MovementMap[sy][sx] < standCost) {
          standX = sx;
          standY = sy;
          standCost = g.MovementMap[sy][sx];
        }
      }
      if (standX < 0) continue;
      const MapUnit* target = UnitBySlot(id);
      // Equal speed is enough to steal.
      if (!target || UnitSpeed(target) > UnitSpeed(thief)) continue;
      int rank = kNotStealable;
      int slot = 0;
      for (int s = 0; s < kUnitItemSlots && target->items[s]; ++s) {
        const int itemRank = StealRank(target->items[s]);
        // On equal rank the later slot wins, as when the target carries two items of the same
        // kind.
        if (itemRank <= rank && itemRank != kNotStealable) {
          rank = itemRank;
          slot = s;
        }
      }
      // An equal rank passes here, so among equally good thefts the last one scanned, nearest the
      // top and then the left, is taken.
      if (rank == kNotStealable || rank > bestRank) continue;
      bestRank = rank;
      bestTarget = id;
      bestSlot = slot;
      bestX = standX;
      bestY = standY;
    }
  }
  if (!bestTarget) return false;
  RecordAiDecision(bestX, bestY, kAiDecisionSteal, bestTarget, bestSlot, 0, 0);
  ++thief->aiCounter;
  return true;
}

// Expects the movement map of the decider and destroys it: reachable tiles get the kind of their
// ballista, or 255 without one, even when the result is false. A null filter accepts every
// candidate.
bool AiBestBallistaOption(AiUnitFilter filter, AiAttackOption* option) {
  MapUnit* decider = ActiveUnit();
  if (!decider) return false;
  const BattleMapGrids& g = gBattleMapGrids;
  bool any = false;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.MovementMap[y][x] > kReachableCost) continue;
      const int ballista = GetBallistaItemAt(x, y);
      g.MovementMap[y][x] = static_cast<uint8_t>(ballista ? (ballista & 0xFF) : kNoBallista);
      if (ballista) any = true;
    }
  }
  if (!any) return false;
  *option = AiAttackOption{0, 0, 0, kAiBallistaSlot, 0};
  for (int kind : kBallistaKinds) {
    const int move = UnitMove(decider);
    for (int id = kFirstPlayerId; id <= kLastEnemyId; ++id) {
      const MapUnit* target = UnitBySlot(id);
      if (!IsCandidateTarget(target) || (filter && !filter(target))) continue;
      if (move + ItemMaxRange(kind) < Distance(decider->x, decider->y, target->x, target->y)) continue;
      ClearRangeAround(target, ItemMinRange(kind), ItemMaxRange(kind));
      AiAttackOption candidate{0, 0, static_cast<uint8_t>(id), kAiBallistaSlot, 0};
      // The kind must match the tile, so each pass of the outer loop considers ballistas of that
      // kind alone. Ties go to the later candidate.
      if (AiPickBallistaTile(&candidate, kind) && candidate.score >= option->score) *option = candidate;
    }
  }
  // A score of 0 can still belong to a real target, so the target id is checked as well.
  return option->score != 0 || option->target != 0;
}

bool AiAttackBest(AiUnitFilter filter) {
  MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  AiAttackOption best{0, 0, 0, 0, 0};
  bool weapons = true;
  if (unit->state & kUnitOnBallista) {
    // A mounted unit stays where it is. If the ballista is still on its tile the carried weapons
    // are left out; otherwise it dismounts and may use them from that same tile.
    OwnTileOnly(unit);
    if (GetBallistaAt(unit->x, unit->y)) {
      weapons = false;
    } else {
      UnmountBallista(unit);
    }
  } else {
    int carried = 0;
    while (carried < kUnitItemSlots && unit->items[carried]) ++carried;
    // Stealing comes before any attack and ends the search when it succeeds. It needs fewer than
    // five carried items. It also rebuilds the movement map, which is why that map is prepared
    // after it.
    if ((UnitAbilities(unit) & kAbilitySteals) && carried < kStealFullInventory && AiTrySteal()) return true;
    if (gAiPhase.phaseFlags & kAiStayInPlace) {
      OwnTileOnly(unit);
    } else {
      GenerateUnitMovementMap(unit);
    }
    if (UnitUsesMagic(unit)) {
      SetWorkingMap(gBattleMapGrids.MovementMap);
      MarkRangeOfFlaggedEnemies(255);
    }
  }
  for (int slot = 0; weapons && slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    // Items are packed from the first slot, so the first empty one ends the list.
    if (!item) break;
    if ((item & 0xFF) == kSkippedItemKind || !UnitMayWieldWeapon(unit, item)) continue;
    for (int id = kFirstPlayerId; id <= kLastEnemyId; ++id) {
      const MapUnit* target = UnitBySlot(id);
      if (!IsCandidateTarget(target) || (filter && !filter(target))) continue;
      if (!AiUnitCanReachWith(unit, target, item)) continue;
      ClearRangeAround(target, ItemMinRange(item), ItemMaxRange(item));
      AiAttackOption option{0, 0, static_cast<uint8_t>(id), static_cast<uint16_t>(slot), 0};
      // Starting from score 0 with >= lets an attack scored 0 still be chosen, and gives ties to
      // the later slot or target.
      if (AiPickWeaponAttackTile(&option) && option.score >= best.score) best = option;
    }
  }
  // Comes after the weapon loop because it replaces the movement costs that loop needs.
  if (UnitAbilities(unit) & kAbilityBallistaUser) {
    AiAttackOption option{};
    if (AiBestBallistaOption(filter, &option) && option.score >= best.score) best = option;
  }
  // Target 0 means no option was ever accepted.
  if (best.score == 0 && best.target == 0) return false;
  // The recorded decision marks a ballista attack with slot 255 instead of an inventory slot.
  const int slot = best.slot == kAiBallistaSlot ? 255 : best.slot;
  RecordAiDecision(best.x, best.y, kAiDecisionAttack, best.target, slot, 0, 0);
  if (slot != 255 && (unit->state & kUnitOnBallista)) UnmountBallista(unit);
  return true;
}

// Chooses weapon and tile together for hitting the object at (x, y). The outputs are written when
// a better tile turns up, so they keep the caller's values if the result is false.
bool AiBestObjectAttackTile(int x, int y, int* outX, int* outY, int* outSlot) {
  MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  GenerateUnitMovementMap(unit);
  const BattleMapGrids& g = gBattleMapGrids;
  bool found = false;
  uint32_t best = 0;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (!item) break;
    if (!UnitMayWieldWeapon(unit, item)) continue;
    // The range differs per weapon, so it is marked anew for each slot, while the movement map
    // serves them all.
    FillMapGrid(g.RangeMap, 0);
    SetWorkingMap(g.RangeMap);
    MapAddInBoundedRange(x, y, ItemMinRange(item), ItemMaxRange(item));
    for (int cy = g.height - 1; cy >= 0; --cy) {
      for (int cx = g.width - 1; cx >= 0; --cx) {
        if (g.MovementMap[cy][cx] > kReachableCost || !g.RangeMap[cy][cx]) continue;
        if (g.UnitMap[cy][cx] && g.UnitMap[cy][cx] != unit->id) continue;
        // Might joins the base, so weapons compete on one scale: 3 more might makes up for a tile
        // whose terms are 3 lower. On equal values the earlier slot stays.
        const uint32_t value = TileValue(unit, cx, cy, kTileBase + static_cast<uint32_t>(ItemMight(item)));
        if (!found || value > best) {
          found = true;
          best = value;
          *outX = cx;
          *outY = cy;
          *outSlot = slot;
        }
      }
    }
  }
  // Whether the object's trap entry exists is opcode 24's question, not this one's.
  return found;
}
