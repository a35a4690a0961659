/*
 * Answers the computer players' scripts for the unit in gAiCurrentUnitId, from the argument bytes
 * of the script. Findings go to gAiPhase.result and choices to gAiDecision, which both outlive the
 * call. Routines that record a decision or give up return 1; those that load or test a value
 * return 0, so that the script steps on.
 */
#include "mapplay/ai_script_routines.h"

#include "engine/core/random.h"
#include "mapplay/ai_attack.h"
#include "mapplay/ai_goals.h"
#include "mapplay/ai_phase.h"
#include "mapplay/ai_scripts.h"
#include "mapplay/ai_staves.h"
#include "port/core/log.h"
#include "rules/active_unit.h"
#include "rules/unit_table.h"

namespace {

constexpr int kLeaderByte = kSupportSlots - 1;  // non-player units: the last support byte

// Units whose action script runs for a follower's query; a leader already
// among them answers at once, so that a self-leader or a ring of leaders ends.
uint8_t gLeaderQueried[256];
uint8_t gLeaderLoopLogged[256];

MapUnit* CurrentUnit() { return UnitBySlot(gAiCurrentUnitId); }

}  // namespace

// NOT BUILT YET: the reach count, the patrol and the area item answer
// nothing and let the script step on.
uint8_t AiCountEnemiesInReach(const uint8_t*) { return 0; }
uint8_t AiPatrol(const uint8_t*) { return 0; }
uint8_t AiAreaItemBestTile(const uint8_t*) { return 0; }
uint8_t AiAttackLeaderTarget(const uint8_t*) { return 1; }
uint8_t AiSummonCheck(const uint8_t*) {
  gAiPhase.result[0] = 0;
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
  // Both edges count: the arguments are left, top, right and bottom, so 2, 3, 5, 6 accepts x 2..5
  // and y 3..6.
  gAiPhase.result[0] = args[0] <= unit->x && unit->x <= args[2] && args[1] <= unit->y && unit->y <= args[3];
  return 0;
}

uint8_t AiMoveTowardsTileRoutine(const uint8_t* args) {
  PlanAiMoveToward(args[0], args[1], kAiDecisionMove, 255, true);
  return 1;
}

uint8_t AiStaffOrAttack(const uint8_t* args) {
  gAiPhase.unitScratch = args[1];
  // A roll above args[0] gives up the turn: stageIndex 4 also keeps the later stages from running.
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
  AiTrySpecialItems();
  // Both steps write the same record, so an item already decided must not be overwritten by the
  // attack.
  if (gAiDecision.decided) return 1;
  if (RandomPercent() > args[1]) return 1;
  AiAttackBest(AiFilterEnemy);
  return 1;
}

uint8_t AiRecordAreaItemAttack(const uint8_t*) {
  // Entries 1..4 must already hold tile x, tile y, target and item slot when this runs; entry 0 is
  // not read.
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
  // Leaves both results as they were, while a leader that cannot be found sets only result[1].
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
  // The leader's script runs on its real position counter, which is put back afterwards so that
  // the query does not advance the leader's own script.
  const uint8_t savedPosition = leader->ai1Position;
  gLeaderQueried[leader->id] = 1;
  gAiCurrentUnitId = leader->id;
  SetActiveUnitPointer(leader);
  bool stepped = false;
  for (int i = 0; i < kAiScriptStepLimit && !stepped; ++i) stepped = AiRunActionScript() != 0;
  if (!stepped) AiRunDefaultActionEntry();
  gLeaderQueried[leader->id] = 0;
  leader->ai1Position = savedPosition;
  // Only a plain attack passes a target on; a steal, a staff or no decision answers 0.
  gAiPhase.result[0] =
      (gAiDecision.decided && gAiDecision.kind == kAiDecisionAttack) ? gAiDecision.target : 0;
  // The leader's decision must not be left for the follower to carry out.
  ClearAiDecision();
  gAiCurrentUnitId = savedId;
  SetActiveUnitPointer(savedActive);
  return 0;
}
