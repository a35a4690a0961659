#include "mapplay/ai/ai_script_routines.h"

#include "data/ai_script_data.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "mapplay/ai/ai_attack.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_scripts.h"
#include "mapplay/ai/ai_staves.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/allegiance.h"
#include "rules/battle_setup.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Units whose action script runs for a follower's query; a leader already
// among them answers at once, so that a self-leader or a ring of leaders ends.
uint8_t gLeaderQueried[256];
uint8_t gLeaderLoopLogged[256];

// Status kinds (bits of the mask) that keep a unit out of the area item's
// count: kinds 1, 2, 3, 4, 11 and 13.
constexpr uint32_t kNoAreaTargetStatuses = 0x281E;
constexpr int kLastStatusInMask = 13;
constexpr int kAiResultBytes = 8;
constexpr int kTemplateBytes = 20;

// The unit the leader's query named, for the two target filters.
uint8_t gLeaderTargetId;
uint8_t gTemplatesMissingLogged;

MapUnit* CurrentUnit() { return UnitBySlot(gAiCurrentUnitId); }

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

int UnitMoveLimitOf(const MapUnit* unit) {
  return (unit->unitClass ? unit->unitClass->movement : 0) + unit->moveBonus;
}

// Calls `visit` (column, row) for every map tile at distance [minRange,
// maxRange] of (x, y), rows from the bottom up, columns from the right.
template <typename Visit>
void ForRing(int x, int y, int minRange, int maxRange, Visit visit) {
  for (int cy = y + maxRange; cy >= y - maxRange; --cy) {
    const int dy = cy > y ? cy - y : y - cy;
    for (int cx = x + maxRange - dy; cx >= x - (maxRange - dy); --cx) {
      const int dx = cx > x ? cx - x : x - cx;
      if (dx + dy >= minRange && OnMap(cx, cy)) visit(cx, cy);
    }
  }
}

// The unit's attack area: its movement map with `limit`, then in RangeMap
// the weapon's ring around every tile it reaches, marked 1.
void BuildAttackArea(const MapUnit* unit, int weapon, int limit) {
  GenerateUnitMovementMapWithValue(unit, limit);
  const BattleMapGrids& g = gBattleMapGrids;
  FillMapGrid(g.RangeMap, 0);
  const int minRange = ItemMinRange(weapon);
  const int maxRange = ItemMaxRange(weapon);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.MovementMap[y][x] > kReachableCost) continue;
      ForRing(x, y, minRange, maxRange, [](int cx, int cy) { gBattleMapGrids.RangeMap[cy][cx] = 1; });
    }
  }
}

int CountOthersOnMarks(const MapUnit* unit) {
  const BattleMapGrids& g = gBattleMapGrids;
  int count = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const int id = g.UnitMap[y][x];
      if (g.RangeMap[y][x] && id && !AreUnitsAllied(id, unit->id)) ++count;
    }
  }
  return count;
}

// The unit at (x, y) when the area item would count it: not allied with
// `user` and not held by one of the listed statuses.
const MapUnit* AreaTargetAt(const MapUnit* user, int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  if (!id || AreUnitsAllied(id, user->id)) return nullptr;
  const MapUnit* other = UnitBySlot(id);
  if (!other) return nullptr;
  const int kind = UnitStatusKind(other);
  if (kind <= kLastStatusInMask && ((kNoAreaTargetStatuses >> kind) & 1)) return nullptr;
  return other;
}

bool OnlyLeaderTarget(const MapUnit* unit) {
  return unit->id == gLeaderTargetId && !AreUnitsAllied(gAiCurrentUnitId, unit->id);
}

// Units on the same side of the decider as the leader's target, in both
// directions.
bool OnLeaderTargetSide(const MapUnit* unit) {
  if (AreUnitsAllied(gAiCurrentUnitId, unit->id)) return false;
  const MapUnit* self = UnitBySlot(gAiCurrentUnitId);
  const MapUnit* target = UnitBySlot(gLeaderTargetId);
  const int x = self->x;
  const int y = self->y;
  return (target->x - x) * (unit->x - x) >= 0 && (target->y - y) * (unit->y - y) >= 0;
}

const AiPatrolPoint* PatrolRoute(int index) {
  return index < kAiPatrolRouteCount ? kAiPatrolRoutes[index] : nullptr;
}

int PatrolLength(const AiPatrolPoint* route) {
  int length = 0;
  while (route[length].x != kAiPatrolEnd) ++length;
  return length;
}

// The decider's allies on the map that match one of the second summon's
// monster templates.
int CountPlacedHelpers(const MapUnit* unit) {
  const uint32_t size = kSecondSummonTemplateCount * kTemplateBytes;
  if (!IsRomRange(kSecondSummonTemplates, size)) {
    if (!gTemplatesMissingLogged) {
      gTemplatesMissingLogged = 1;
      LogWarning("summon templates at 0x%08X lie outside the ROM; no helper is counted",
                 static_cast<unsigned>(kSecondSummonTemplates));
    }
    return 0;
  }
  const uint8_t* templates = ConsoleAddress<const uint8_t>(kSecondSummonTemplates);
  int count = 0;
  for (int id = 1; id < kUnitSlotCount; ++id) {
    const MapUnit* other = UnitBySlot(id);
    if (!other || !other->character || other == unit || !AreUnitsAllied(id, unit->id)) continue;
    if ((other->state & kUnitsAbsentMask) || !OnMap(other->x, other->y)) continue;
    for (int t = 0; t < kSecondSummonTemplateCount; ++t) {
      const uint8_t* entry = templates + t * kTemplateBytes;
      if (entry[0] == 0) break;
      if (entry[0] == UnitCharacterNumber(other) && entry[1] == UnitClassNumber(other)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

}  // namespace

uint8_t AiCountEnemiesInReach(const uint8_t* args) {
  const MapUnit* unit = CurrentUnit();
  const int reach = static_cast<uint16_t>(UnitMoveLimitOf(unit) * args[0]) / 16;
  const BattleMapGrids& g = gBattleMapGrids;
  const int weapon = UnitActiveWeapon(unit);
  const bool byWeapon = args[1] == 1 && weapon != 0;
  if (byWeapon) {
    BuildAttackArea(unit, weapon, reach);
  } else {
    SetMovementCostTable(UnitMoveCostTable(unit));
    SetWorkingMap(g.RangeMap);
    GenerateMovementMap(unit->x, unit->y, reach, 0);
  }
  int count = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      // The attack area marks its tiles; the plain flood counts what it reached.
      const bool counts = byWeapon ? g.RangeMap[y][x] != 0 : g.RangeMap[y][x] <= kReachableCost;
      const int id = g.UnitMap[y][x];
      if (counts && id && ((id ^ unit->id) & 0x80)) ++count;
    }
  }
  // The index comes from script data; it stays within the AiResult bytes.
  gAiPhase.result[args[2] % kAiResultBytes] = static_cast<uint8_t>(count);
  return 0;
}

uint8_t AiPatrol(const uint8_t*) {
  MapUnit* unit = CurrentUnit();
  const int weapon = UnitActiveWeapon(unit);
  if (weapon) {
    BuildAttackArea(unit, weapon, UnitMoveLimitOf(unit));
    const int count = CountOthersOnMarks(unit);
    if (count != 0) {
      gAiPhase.result[0] = static_cast<uint8_t>(count);
      return 0;
    }
  } else {
    GenerateUnitMovementMap(unit);
  }
  const AiPatrolPoint* route = PatrolRoute((unit->aiWord >> 8) & 0x1F);
  if (!route) return 0;
  int i = unit->aiCounter;
  // Mended: the counter is shared with raids and steals, so a count past the
  // route's end starts the route again as its end marker does.
  if (i >= PatrolLength(route)) {
    i = 0;
    unit->aiCounter = 0;
  }
  const AiPatrolPoint& point = route[i];
  if (OnMap(point.x, point.y) && gBattleMapGrids.MovementMap[point.y][point.x] != 255) {
    unit->aiCounter = static_cast<uint8_t>(i + 1);
  }
  PlanAiMoveToward(point.x, point.y, kAiDecisionMove, 255, true);
  return 1;
}

uint8_t AiAreaItemBestTile(const uint8_t* args) {
  if (gPlayState.turn <= 1) {
    gAiPhase.result[0] = 0;
    gAiPhase.result[1] = 0;
    return 0;
  }
  MapUnit* unit = CurrentUnit();
  int slot = -1;
  for (int s = 0; s < kUnitItemSlots && unit->items[s]; ++s) {
    if ((unit->items[s] & 0xFF) == kAreaItemKind) {
      slot = s;
      break;
    }
  }
  if (slot < 0) return 0;
  const int item = unit->items[slot];
  AiStaffMovementMap();
  if (UnitUsesMagic(unit)) {
    SetWorkingMap(gBattleMapGrids.MovementMap);
    MarkRangeOfFlaggedEnemies(255);
  }
  const BattleMapGrids& g = gBattleMapGrids;
  int most = 0;
  int bestSure = -1;
  int choiceX = -1;
  int choiceY = -1;
  int choiceTarget = 0;
  for (int y = g.height - 1; y >= 0; --y) {
    for (int x = g.width - 1; x >= 0; --x) {
      if (g.MovementMap[y][x] > kReachableCost) continue;
      if (g.UnitMap[y][x] && g.UnitMap[y][x] != unit->id) continue;
      int targets = 0;
      int sure = 0;
      int firstSure = 0;
      ForRing(x, y, ItemMinRange(item), ItemMaxRange(item), [&](int cx, int cy) {
        const MapUnit* other = AreaTargetAt(unit, cx, cy);
        if (!other) return;
        ++targets;
        if (ComputeOffensiveStaffHit(unit, other) < args[2]) return;
        if (sure++ == 0) firstSure = other->id;
      });
      if (targets > most) most = targets;
      if (targets >= args[0] && sure >= args[1] && sure > bestSure) {
        bestSure = sure;
        choiceX = x;
        choiceY = y;
        choiceTarget = firstSure;
      }
    }
  }
  uint8_t* r = gAiPhase.result;
  if (choiceX < 0) {
    r[0] = 0;
    r[1] = static_cast<uint8_t>(most);
    return 0;
  }
  r[0] = 1;
  r[1] = static_cast<uint8_t>(choiceX);
  r[2] = static_cast<uint8_t>(choiceY);
  r[3] = static_cast<uint8_t>(choiceTarget);
  r[4] = static_cast<uint8_t>(slot);
  r[5] = static_cast<uint8_t>(most);
  return 0;
}

uint8_t AiAttackLeaderTarget(const uint8_t*) {
  const int t = gAiPhase.result[0];
  if (t == 0) return 1;
  const MapUnit* target = UnitBySlot(t);
  // The byte may name a unit that has gone since it was written: AiResult
  // outlives the unit that wrote it.
  if (!target || !target->character || !OnMap(target->x, target->y)) return 1;
  gLeaderTargetId = static_cast<uint8_t>(t);
  if (AiAttackBest(OnlyLeaderTarget)) return 1;
  if (AiAttackBest(OnLeaderTargetSide)) return 1;
  PlanAiMoveToward(target->x, target->y, kAiDecisionMove, 255, true);
  return 1;
}

uint8_t AiSummonCheck(const uint8_t* args) {
  const MapUnit* unit = CurrentUnit();
  if (gPlayState.turn != 1) {
    int targets = 0;
    const int item = kAreaItemKind;
    ForRing(unit->x, unit->y, ItemMinRange(item), ItemMaxRange(item), [&](int cx, int cy) {
      if (AreaTargetAt(unit, cx, cy)) ++targets;
    });
    if (targets < args[0] || CountPlacedHelpers(unit) >= args[1]) {
      gAiPhase.result[0] = 0;
      return 0;
    }
  }
  gAiPhase.result[0] = 1;
  gAiPhase.result[1] = unit->x;
  gAiPhase.result[2] = unit->y;
  return 0;
}

uint8_t AiLoadCounter(const uint8_t*) {
  gAiPhase.result[0] = CurrentUnit()->aiCounter;
  return 0;
}

uint8_t AiRestartStages(const uint8_t*) {
  gAiPhase.stageIndex = 0;
  return 0;
}

uint8_t AiTestInRectangle(const uint8_t* args) {
  const MapUnit* unit = CurrentUnit();
  gAiPhase.result[0] = args[0] <= unit->x && unit->x <= args[2] && args[1] <= unit->y && unit->y <= args[3];
  return 0;
}

uint8_t AiMoveTowardsTileRoutine(const uint8_t* args) {
  PlanAiMoveToward(args[0], args[1], kAiDecisionMove, 255, true);
  return 1;
}

uint8_t AiStaffOrAttack(const uint8_t* args) {
  gAiPhase.unitScratch = args[1];
  if (RandomPercent() > args[0]) {
    gAiPhase.stageIndex = kAiNoFurtherStage;
    return 1;
  }
  if (!AiFindTargetWithFilter(AiFilterEnemy)) AiAttackBest(AiFilterEnemy);
  return 1;
}

uint8_t AiSpecialItemsOrAttack(const uint8_t* args) {
  if (RandomPercent() > args[0]) {
    gAiPhase.stageIndex = kAiNoFurtherStage;
    return 1;
  }
  // A restart of the stages (a full thief heading for the exits) answers
  // as a decision does.
  if (AiTrySpecialItems()) return 1;
  if (RandomPercent() > args[1]) return 1;
  AiAttackBest(AiFilterEnemy);
  return 1;
}

uint8_t AiRecordAreaItemAttack(const uint8_t*) {
  const uint8_t* r = gAiPhase.result;
  RecordAiDecision(r[1], r[2], kAiDecisionAttackWithSlot, r[3], r[4], 0, 0);
  return 1;
}

uint8_t AiRecordSummon(const uint8_t*) {
  RecordAiDecision(gAiPhase.result[1], gAiPhase.result[2], kAiDecisionSecondSummon, 0, 0, 0, 0);
  return 1;
}

uint8_t AiQueryLeaderTarget(const uint8_t*) {
  MapUnit* unit = CurrentUnit();
  const int leaderCharacter = (unit->id & 0xC0) ? unit->supports[kLeaderByte] : 0;
  if (leaderCharacter == 0) return 0;
  MapUnit* leader = FindUnitByCharacter(leaderCharacter);
  if (!leader) {
    gAiPhase.result[1] = 1;
    return 0;
  }
  if (gLeaderQueried[leader->id]) {
    if (!gLeaderLoopLogged[unit->id]) {
      gLeaderLoopLogged[unit->id] = 1;
      LogWarning("AI leader of unit %d is already being asked; answering no target", unit->id);
    }
    gAiPhase.result[0] = 0;
    gAiPhase.result[1] = 0;
    return 0;
  }
  const uint8_t savedId = gAiCurrentUnitId;
  MapUnit* savedActive = ActiveUnit();
  const uint8_t savedPosition = leader->ai1Position;
  gLeaderQueried[leader->id] = 1;
  gAiCurrentUnitId = leader->id;
  SetActiveUnitPointer(leader);
  bool stepped = false;
  for (int i = 0; i < kAiScriptStepLimit && !stepped; ++i) stepped = AiRunActionScript() != 0;
  if (!stepped) AiRunDefaultActionEntry();
  gLeaderQueried[leader->id] = 0;
  leader->ai1Position = savedPosition;
  gAiPhase.result[0] =
      (gAiDecision.decided && gAiDecision.kind == kAiDecisionAttack) ? gAiDecision.target : 0;
  ClearAiDecision();
  gAiCurrentUnitId = savedId;
  SetActiveUnitPointer(savedActive);
  return 0;
}
