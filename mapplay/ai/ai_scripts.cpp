/*
 * Runs a computer unit's two scripts, action then movement, one entry at a time until an entry
 * ends the stage. RunStep picks the entry at the unit's stored position, RunEntry publishes it in
 * gAiCurrentEntry and calls the handler for its opcode, and the handler moves the position and may
 * plan a decision. gAiStepResult carries the answer: 1 ends the stage, 0 lets RunStage take the
 * next entry. Broken script data falls back to a default entry instead of stopping the unit. The
 * filters at the end read gAiCurrentUnitId and gAiCurrentEntry, so those must be set before a
 * search uses them.
 */
#include "mapplay/ai/ai_scripts.h"

#include <cstring>

#include "data/ai_script_data.h"
#include "engine/core/random.h"
#include "mapplay/ai/ai_attack.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_retreat.h"
#include "mapplay/ai/ai_staves.h"
#include "port/core/log.h"
#include "rules/allegiance.h"
#include "rules/battle_setup.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

// RunningScript checks script indices against these counts, so a table and its count have to be
// replaced together.
AiScriptTables gAiScriptTables = {kAiActionScripts, kAiMovementScripts, kAiActionScriptCount,
                                  kAiMovementScriptCount};
// Handlers and several filters read their arguments from here. A nested run, such as a leader's
// query or a default entry, overwrites it.
const AiScriptEntry* gAiCurrentEntry;
uint8_t gAiStepResult;
uint8_t gAiRunningScript;

namespace {

constexpr uint32_t kAbsentStates = 0x10005;  // hidden, dead, gone
constexpr uint32_t kTalkAbsentStates = 0x1000C;
constexpr int kObjectTerrainA = 27;
constexpr int kObjectTerrainB = 51;
constexpr int kTerrainCount = 65;
constexpr int kInEntryTerrains = 5;

// One byte of fault bits per unit id, so each kind of fault is logged once per unit until
// ClearAiScriptFaultLog.
uint8_t gFaultsLogged[256];

MapUnit* CurrentUnit() { return UnitBySlot(gAiCurrentUnitId); }

void NoteFault(uint8_t fault, const char* what, int script, int position) {
  uint8_t& logged = gFaultsLogged[gAiCurrentUnitId];
  if (logged & fault) return;
  logged |= fault;
  LogWarning("AI script: %s (unit %d, %s script %d, position %d); not logged again for this unit", what,
             gAiCurrentUnitId, gAiRunningScript ? "movement" : "action", script, position);
}

const AiScript* RunningScript(const MapUnit* unit) {
  const AiScriptTables& t = gAiScriptTables;
  if (gAiRunningScript == 0) return unit->ai1Script < t.actionCount ? &t.action[unit->ai1Script] : nullptr;
  return unit->ai2Script < t.movementCount ? &t.movement[unit->ai2Script] : nullptr;
}

// The position after label `label` of the running script, or -1 when the
// script has no such label.
int FindLabel(int label) {
  // Label 0 needs no label entry: it means the start of the script.
  if (label == 0) return 0;
  const AiScript* script = RunningScript(CurrentUnit());
  if (!script) return -1;
  for (int i = 0; i < script->length; ++i) {
    const AiScriptEntry& entry = script->entries[i];
    // The answer is the entry after the label, so a jump never steps onto the label itself. A
    // label at index 4 gives position 5.
    if (entry.opcode == kAiOpLabel && entry.c == label) return i + 1;
  }
  return -1;
}

void JumpTo(uint8_t* position, int label) {
  const int target = FindLabel(label);
  if (target < 0) {
    // The missing label runs the default entry from the start next time.
    NoteFault(kAiFaultMissingLabel, "jump to a missing label", label, *position);
    *position = 0;
    // The default entry moves the position like any other entry, so it is set back to 0
    // afterwards. Its result replaces the 0 the caller stored.
    gAiStepResult = gAiRunningScript == 0 ? static_cast<uint8_t>(AiRunDefaultActionEntry())
                                          : static_cast<uint8_t>(AiRunDefaultMovementEntry());
    *position = 0;
    return;
  }
  *position = static_cast<uint8_t>(target);
}

// Draws 0..99; above the chance the unit does nothing more this turn.
bool PassChance(int chance) {
  // The comparison is inclusive, so a chance of 0 still passes on a draw of 0. On failure the step
  // result stays 1, which ends this stage too.
  if (RandomPercent() <= chance) return true;
  gAiPhase.stageIndex = kAiNoFurtherStage;
  return false;
}

// Lists end with a 0; a null list holds nobody.
bool ListHolds(const uint16_t* list, int character) {
  if (!list) return false;
  for (; *list; ++list) {
    if (*list == character) return true;
  }
  return false;
}

bool OnMap(const MapUnit* unit) {
  return unit->x < gBattleMapGrids.width && unit->y < gBattleMapGrids.height;
}

// RangeMap := the unit's movement costs flooded from its tile, units ignored.
void FloodFromUnit(const MapUnit* unit, const int8_t* costs) {
  // Passing null costs selects the unit's own cost table.
  GenerateRangeMapWithCosts(unit->x, unit->y, costs ? costs : UnitMoveCostTable(unit));
}

// The entry's byte b is the limit given to the planner here; callers that bypass this helper
// choose their own, often 255.
void PlanMove(int x, int y) { PlanAiMoveToward(x, y, kAiDecisionMove, gAiCurrentEntry->b, true); }

// Opcode handlers.

void OpTest(uint8_t* position) {
  const AiScriptEntry& e = *gAiCurrentEntry;
  // A null pointer reads as 0, so the comparison still has a defined answer. With a byte of 3, a
  // value of 2 and the "greater" comparison, the test holds and the script jumps to label c.
  const uint32_t byte = e.p.byte ? *e.p.byte : 0;
  bool holds = false;
  switch (e.a) {
    case kAiCompareGreater: holds = byte > e.value; break;
    case kAiCompareAtLeast: holds = byte >= e.value; break;
    case kAiCompareEqual: holds = byte == e.value; break;
    case kAiCompareAtMost: holds = byte <= e.value; break;
    case kAiCompareLess: holds = byte < e.value; break;
    case kAiCompareNotEqual: holds = byte != e.value; break;
    default: break;
  }
  // Cleared before JumpTo, because a missing label makes JumpTo store the default entry's result
  // instead.
  gAiStepResult = 0;
  if (holds) {
    JumpTo(position, e.c);
  } else {
    ++*position;
  }
}

void OpCall(uint8_t* position) {
  const AiScriptEntry& e = *gAiCurrentEntry;
  // The routine runs before the advance: a leader's query may run this very
  // script from its current place.
  gAiStepResult = e.p.routine ? e.p.routine(e.user) : 0;
  // The step result is assigned only after the routine returns, so whatever a nested run left in
  // it is overwritten.
  ++*position;
}

void OpChangeScripts(uint8_t* position) {
  const AiScriptEntry& e = *gAiCurrentEntry;
  MapUnit* unit = CurrentUnit();
  // Set when the script now running is the one exchanged. Its position was just set to 0, and
  // stepping on would skip the new script's first entry.
  bool replaced = false;
  if (e.a != 255) {
    unit->ai1Script = e.a;
    unit->ai1Position = 0;
    replaced |= gAiRunningScript == 0;
  }
  if (e.b != 255) {
    unit->ai2Script = e.b;
    unit->ai2Position = 0;
    replaced |= gAiRunningScript == 1;
  }
  if (!replaced) ++*position;
  // The step result stays 1, so the current stage ends and the stages start again from 0 with the
  // new scripts.
  gAiPhase.stageIndex = 0;
}

void OpJump(uint8_t* position) {
  gAiStepResult = 0;
  JumpTo(position, gAiCurrentEntry->c);
}

void OpAttackCharacter(uint8_t* position) {
  ++*position;
  if (!PassChance(gAiCurrentEntry->a)) return;
  if (AiFindTargetWithFilter(AiFilterEnemy)) return;
  const MapUnit* other = FindUnitByCharacter(static_cast<int>(gAiCurrentEntry->value));
  // A carried unit counts as present even when an absent bit is set, so that it can get its own
  // answer below.
  const bool present = other && (!(other->state & kAbsentStates) || (other->state & kUnitCarried));
  if (!present) {
    // Result 1 means absent and 3 carried. Both let the script go on, so following tests can
    // branch on them; otherwise the stage ends even if no attack was found.
    gAiPhase.result[0] = 1;
    gAiStepResult = 0;
  } else if (other->state & kUnitCarried) {
    gAiPhase.result[0] = 3;
    gAiStepResult = 0;
  } else {
    AiAttackBest(AiFilterCharacter);
  }
}

void OpAttack(uint8_t* position) {
  ++*position;
  if (!PassChance(gAiCurrentEntry->a)) return;
  if (gAiCurrentEntry->p.list) {
    // The first search also accepts listed units that are allies, while the attack leaves listed
    // units out even when they are enemies.
    if (!AiFindTargetWithFilter(AiFilterListedOrEnemy)) AiAttackBest(AiFilterEnemyNotListed);
  } else {
    if (!AiFindTargetWithFilter(AiFilterEnemy)) AiAttackBest(AiFilterEnemy);
  }
}

void OpNothing(uint8_t* position) { ++*position; }

void OpNothingStepOn(uint8_t* position) {
  ++*position;
  gAiStepResult = 0;
}

void OpAttackInPlace(uint8_t* position) {
  ++*position;
  if (!PassChance(gAiCurrentEntry->a)) return;
  // Set only once the chance has passed, and before the searches, which run with it in force.
  gAiPhase.phaseFlags |= kAiStayInPlace;
  if (!AiFindTargetWithFilter(AiFilterEnemy)) AiAttackBest(AiFilterEnemy);
}

void OpAttackClass(uint8_t* position) {
  ++*position;
  if (!PassChance(gAiCurrentEntry->a)) return;
  if (!AiFindTargetWithFilter(AiFilterClass)) AiAttackBest(AiFilterClass);
}

void OpStaves(uint8_t* position) {
  ++*position;
  AiFindTargetWithFilter(AiFilterEnemy);
}

void OpMoveToTile(uint8_t* position) {
  const AiScriptEntry& e = *gAiCurrentEntry;
  PlanMove(e.a, e.c);
  // The position moves on only when the planned move ends exactly on the tile. Until then the same
  // entry runs again on the unit's next run of this script.
  if (gAiDecision.decided && gAiDecision.x == e.a && gAiDecision.y == e.c) ++*position;
}

void OpTalk(uint8_t* position) {
  const int character = static_cast<int>(gAiCurrentEntry->value);
  ++*position;
  int x = 0, y = 0;
  const MapUnit* goal = nullptr;
  if (!AiFindCharacterGoal(character, &x, &y, &goal)) {
    const MapUnit* first = FindUnitByCharacter(character);
    // Result 1 means the character is missing or absent, 4 that it is there but no goal was found
    // for it.
    gAiPhase.result[0] = (!first || (first->state & kTalkAbsentStates)) ? 1 : 4;
    gAiStepResult = 0;
    return;
  }
  PlanMove(x, y);
  // Still more than one tile away: the planned move stands and ends the stage.
  if (!gAiDecision.decided || !AiWithinDistance(gAiDecision.x, gAiDecision.y, x, y, 1)) return;
  if (goal->state & kUnitCarried) {
    gAiPhase.result[0] = 3;
    return;
  }
  AmendAiDecision(kAiDecisionMove, 0, 0, 0, goal->id);
  // The amended decision keeps its contents but no longer counts as made, so the script goes on
  // with result 2 and later entries can still decide.
  gAiDecision.decided = 0;
  gAiPhase.result[0] = 2;
  gAiStepResult = 0;
}

void OpMoveToClass(uint8_t* position) {
  ++*position;
  int x = 0, y = 0;
  if (AiFindClassGoal(static_cast<int>(gAiCurrentEntry->value), &x, &y)) PlanMove(x, y);
}

void OpRaid(uint8_t* position) {
  MapUnit* unit = CurrentUnit();
  AiTrySpecialItems();
  // A decision made by the special items skips the search for a raid tile but still counts as a
  // step below.
  if (!gAiDecision.decided) {
    int x = 0, y = 0, keySlot = 0;
    if (!AiFindRaidTile(&x, &y, &keySlot)) {
      ++*position;
      gAiStepResult = 0;
      return;
    }
    PlanAiMoveToward(x, y, kAiDecisionMove, 255, true);
    // A move that stops short of a raid tile is kept but not counted, and the entry runs again
    // next time.
    if (!gAiDecision.decided || !AiIsRaidTile(gAiDecision.x, gAiDecision.y)) return;
    RecordAiDecision(gAiDecision.x, gAiDecision.y, kAiDecisionRaid, 0, keySlot, 0, 0);
  }
  const uint8_t steps = gAiCurrentEntry->c;
  // With c at 0 the entry repeats until no raid tile is found. With c at 2 and the counter at 0,
  // the first raid leaves the position alone and the second moves it on.
  if (steps == 0) return;
  if (++unit->aiCounter == steps) {
    ++*position;
    gAiStepResult = 0;
  }
}

void OpLeastThreat(uint8_t* position) {
  ++*position;
  int x = 0, y = 0;
  if (AiFindLeastThreatTile(CurrentUnit(), &x, &y)) RecordAiDecision(x, y, kAiDecisionMove, 0, 0, 0, 0);
}

void OpChase(uint8_t* position) {
  ++*position;
  // Without a list every enemy qualifies; with one, the listed characters are spared.
  const AiUnitFilter filter = gAiCurrentEntry->p.list ? AiFilterEnemyNotListed : AiFilterEnemy;
  int x = 0, y = 0;
  if (AiFindNearestFiltered(filter, &x, &y)) PlanMove(x, y);
}

void OpChaseOverAll(uint8_t* position) {
  ++*position;
  const AiUnitFilter filter = gAiCurrentEntry->p.list ? AiFilterEnemyNotListed : AiFilterEnemy;
  int x = 0, y = 0;
  if (AiFindNearestFilteredOverAll(filter, &x, &y)) {
    PlanAiMoveTowardOverAll(x, y, kAiDecisionMove, gAiCurrentEntry->b, true);
  }
}

void OpWander(uint8_t* position) {
  ++*position;
  AiWanderTarget();
}

void OpExitPoints(uint8_t* position) {
  ++*position;
  // The bit is kAiUsesExitPoints. It stays on the unit after this entry has passed.
  CurrentUnit()->aiFlags |= 8;
  AiRetreatToPoints();
}

void OpObjectAttack(uint8_t* position) {
  const MapUnit* unit = CurrentUnit();
  int8_t costs[kTerrainCount];
  const int8_t* own = UnitMoveCostTable(unit);
  // A private copy, so that the two object terrains can be opened at cost 1 without changing the
  // shared table. The flood can then enter the object's own tile.
  for (int i = 0; i < kTerrainCount; ++i) costs[i] = own ? own[i] : -1;
  costs[kObjectTerrainA] = 1;
  costs[kObjectTerrainB] = 1;
  FloodFromUnit(unit, costs);
  static const uint8_t kObjectTerrains[] = {kObjectTerrainA, kObjectTerrainB, 0};
  int tileX = 0, tileY = 0;
  if (!AiFindTerrainGoal(kObjectTerrains, 0, &tileX, &tileY)) {
    gAiPhase.result[0] = 4;
    gAiStepResult = 0;
    ++*position;
    return;
  }
  int standX = 0, standY = 0, slot = 0;
  if (!AiBestObjectAttackTile(tileX, tileY, &standX, &standY, &slot)) {
    // No tile to strike from was found, so the unit only closes in on the object.
    PlanAiMoveToward(tileX, tileY, kAiDecisionMove, 255, true);
    ++*position;
    return;
  }
  // With no trap entry on the tile nothing is recorded and the position stays, though the stage
  // ends.
  if (!GetTrapAt(tileX, tileY)) return;
  // The target unit is 0; the object is named by its tile in the last two arguments.
  RecordAiDecision(standX, standY, kAiDecisionAttack, 0, slot, tileX, tileY);
  ++*position;
}

// The terrain goal of opcodes 25 and 26 over the unit's own flood.
void MoveToTerrain(uint8_t* position, const uint8_t* terrains) {
  ++*position;
  FloodFromUnit(CurrentUnit(), nullptr);
  int x = 0, y = 0;
  if (!AiFindTerrainGoal(terrains, 0, &x, &y)) {
    // Result 4 reports that no such terrain was found, and the script goes on to its next entry.
    gAiPhase.result[0] = 4;
    gAiStepResult = 0;
    return;
  }
  PlanMove(x, y);
}

void OpTerrainInEntry(uint8_t* position) {
  // The list runs from byte c through the compare value, the entry's plain
  // bytes; a list that fills them all ends there.
  const AiScriptEntry& e = *gAiCurrentEntry;
  // The extra zeroed byte ends a list that uses all five places. On a little-endian machine c = 27
  // with value 51 gives 27, 51, 0.
  uint8_t terrains[kInEntryTerrains + 1] = {};
  terrains[0] = e.c;
  std::memcpy(terrains + 1, &e.value, sizeof e.value);
  MoveToTerrain(position, terrains);
}

void OpTerrainList(uint8_t* position) {
  static const uint8_t kNoTerrains[] = {0};
  const uint8_t* list = gAiCurrentEntry->p.byte;
  // A null list becomes an empty one.
  MoveToTerrain(position, list ? list : kNoTerrains);
}

void OpLabel(uint8_t* position) {
  // Reached only by running straight on, since jumps land behind the label. It costs a step but
  // changes no decision.
  NoteFault(kAiFaultLabelStepped, "label entry stepped onto", gAiCurrentEntry->c, *position);
  ++*position;
  gAiStepResult = 0;
}

using AiOpHandler = void (*)(uint8_t* position);

// Indexed by opcode, so the order must match the opcode numbers: OpTest is 0 and OpLabel is 28.
const AiOpHandler kAiOpHandlers[kAiOpcodeCount] = {
    OpTest,           OpCall,        OpChangeScripts, OpJump,        OpAttackCharacter,
    OpAttack,         OpNothing,     OpAttackInPlace, OpAttackClass, OpStaves,
    OpStaves,         OpStaves,      OpMoveToTile,    OpTalk,        OpNothing,
    OpMoveToClass,    OpRaid,        OpLeastThreat,   OpChase,       OpChaseOverAll,
    OpNothing,        OpNothing,     OpWander,        OpExitPoints,  OpObjectAttack,
    OpTerrainInEntry, OpTerrainList, OpNothingStepOn, OpLabel,
};

int RunEntry(const AiScriptEntry* entry, uint8_t* position) {
  gAiCurrentEntry = entry;
  // Ending the stage is the default answer; a handler that wants the script to continue has to
  // store 0.
  gAiStepResult = 1;
  gAiPhase.entryThreatLimit = entry->b;
  // The opcode is not checked here. RunStep does that for script entries, and the default entries
  // must hold valid ones.
  kAiOpHandlers[entry->opcode](position);
  return gAiStepResult;
}

int RunDefault(uint8_t running, uint8_t* position) {
  gAiRunningScript = running;
  return RunEntry(running == 0 ? &kDefaultActionEntry : &kDefaultMovementEntry, position);
}

int RunStep(uint8_t running) {
  MapUnit* unit = CurrentUnit();
  gAiRunningScript = running;
  uint8_t* position = running == 0 ? &unit->ai1Position : &unit->ai2Position;
  const int index = running == 0 ? unit->ai1Script : unit->ai2Script;
  const AiScript* script = RunningScript(unit);
  if (!script) {
    NoteFault(kAiFaultBadIndex, "script index outside its table", index, *position);
    return RunDefault(running, position);
  }
  // A script that runs off its end takes the default entry once and begins again at its first
  // entry next time.
  if (*position >= script->length) {
    NoteFault(kAiFaultPastEnd, "position past the script's end", index, *position);
    *position = 0;
    const int result = RunDefault(running, position);
    *position = 0;
    return result;
  }
  const AiScriptEntry* entry = &script->entries[*position];
  if (entry->opcode >= kAiOpcodeCount) {
    // The default entry stands in for the unknown opcode; the position stays.
    const uint8_t kept = *position;
    // The default entry would move the position, so the kept value is put back and the unit meets
    // the same entry again next time.
    const int result = RunDefault(running, position);
    *position = kept;
    return result;
  }
  return RunEntry(entry, position);
}

void RunStage(int (*step)(), int (*fallback)()) {
  // The limit ends loops of tests and jumps that never give a 1; the fallback entry then acts for
  // the unit.
  for (int i = 0; i < kAiScriptStepLimit; ++i) {
    if (step()) return;
  }
  fallback();
}

bool OnBallistaTile(const MapUnit* unit) {
  if (!OnMap(unit)) return false;
  const TrapEntry* entry = GetTrapAt(unit->x, unit->y);
  return entry && IsBallistaEntry(entry);
}

}  // namespace

// Runs a single entry, not the whole stage. A caller has to loop until the result is nonzero and
// bound that loop itself.
int AiRunActionScript() { return RunStep(0); }
int AiRunMovementScript() { return RunStep(1); }

int AiRunDefaultActionEntry() {
  MapUnit* unit = CurrentUnit();
  return RunDefault(0, &unit->ai1Position);
}

int AiRunDefaultMovementEntry() {
  MapUnit* unit = CurrentUnit();
  return RunDefault(1, &unit->ai2Position);
}

void AiStageFirstScript() {
  const MapUnit* unit = CurrentUnit();
  const int klass = UnitClassNumber(unit);
  if (klass == kObjectClassA || klass == kObjectClassB) return;
  if (gAiPhase.phaseFlags & kAiBerserkPhase) {
    // A berserk unit bypasses its script, so its position does not move. The attack accepts anyone
    // but the unit itself, allies included.
    if (!AiFindTargetWithFilter(AiFilterEnemy)) AiAttackBest(AiFilterNotSelf);
    return;
  }
  RunStage(AiRunActionScript, AiRunDefaultActionEntry);
}

void AiStageSecondScript() {
  const MapUnit* unit = CurrentUnit();
  // The state bit and a ballista on the tile are both required; such a unit gets no movement from
  // this stage.
  if ((unit->state & kUnitOnBallista) && OnBallistaTile(unit)) return;
  if (gAiPhase.phaseFlags & kAiBerserkPhase) {
    int x = 0, y = 0;
    if (AiFindNearestFiltered(AiFilterNotSelf, &x, &y)) PlanAiMoveToward(x, y, kAiDecisionMove, 255, true);
    return;
  }
  RunStage(AiRunMovementScript, AiRunDefaultMovementEntry);
}

// The mask keeps any id inside the 256 entries.
uint8_t AiScriptFaultsLogged(int unitId) { return gFaultsLogged[unitId & 0xFF]; }

void ClearAiScriptFaultLog() {
  for (uint8_t& logged : gFaultsLogged) logged = 0;
}

bool AiFilterEnemy(const MapUnit* unit) { return !AreUnitsAllied(gAiCurrentUnitId, unit->id); }

bool AiFilterNotSelf(const MapUnit* unit) { return unit->id != gAiCurrentUnitId; }

bool AiFilterEnemyNotListed(const MapUnit* unit) {
  // With a null list this is the same as AiFilterEnemy.
  return AiFilterEnemy(unit) && !ListHolds(gAiCurrentEntry->p.list, UnitCharacterNumber(unit));
}

bool AiFilterListedOrEnemy(const MapUnit* unit) {
  return ListHolds(gAiCurrentEntry->p.list, UnitCharacterNumber(unit)) || AiFilterEnemy(unit);
}

bool AiFilterCharacter(const MapUnit* unit) {
  // Reads the running entry's value, so it is meaningful only while an entry that stores a
  // character number there is being handled.
  return AiFilterEnemy(unit) && UnitCharacterNumber(unit) == static_cast<int>(gAiCurrentEntry->value);
}

bool AiFilterClass(const MapUnit* unit) {
  return AiFilterEnemy(unit) && UnitClassNumber(unit) == static_cast<int>(gAiCurrentEntry->value);
}
