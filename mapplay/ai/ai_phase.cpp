/*
 * Runs a computer-controlled phase from ordering the units to performing their decisions. A phase
 * script resets gAiPhase and spawns an order script, which lists the units in gAiUnitOrder and
 * spawns the decide script as its child. DecideEachAiUnit then takes ids from the list, lets the
 * stages fill gAiDecision, and hands over to the perform script when there is something to show.
 * The game is saved after each performed decision and the loop goes on with the next id. The
 * berserk phase uses the same loop with another unit filter and another stage table.
 */
#include "mapplay/ai/ai_phase.h"

#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "mapplay/ai/ai_attack.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_perform.h"
#include "mapplay/ai/ai_retreat.h"
#include "mapplay/ai/ai_scripts.h"
#include "mapplay/ai/ai_staves.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

EWRAM_DATA AiDecision gAiDecision;
EWRAM_DATA AiPhaseState gAiPhase;
EWRAM_DATA uint8_t gAiCurrentUnitId;
EWRAM_DATA AiUnitOrder gAiUnitOrder;
// Set by the order step before the decide script starts; DecideAiUnit skips the call when it is
// null.
EWRAM_DATA AiDecisionRoutineFn gAiDecisionRoutine;
EWRAM_DATA AiStageTrail gAiStageTrail;
AiDecisionObserverFn gAiDecisionObserver = nullptr;

namespace {

constexpr int kChapterAiFlagsCount = 65;
// Chapters past the table take the common value.
constexpr uint32_t kChapterAiFlagsCommon = 7;
// Indexed by chapter number: chapter 3 gives 2, chapter 9 gives 6 and chapter 23 gives 3.
constexpr uint32_t kChapterAiFlags[kChapterAiFlagsCount] = {
    7, 7, 7, 2, 7, 7, 7, 7, 7, 6, 7, 7, 7, 7, 2, 7, 2, 7, 7, 7, 7, 2, 7, 3, 7, 7, 7, 2, 7, 2, 7, 7, 7,
    7, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
};

// Units skipped by the order and the loop.
constexpr uint32_t kAiOrderSkipStates = 0x427;
// This bit is also part of kAiOrderSkipStates, so a unit that has decided is left out of any list
// built while the bit is set.
constexpr uint32_t kAiDecidedThisPhase = 0x400;
constexpr int kStatusKindBerserk = 4;
constexpr int kStatusKindSkipped = 2;

// The ability masks are tested against the class and character abilities joined together, so
// either source is enough.
constexpr uint32_t kAbilityActsLast = 0x30;
constexpr uint32_t kAbilityOrder60 = 0x4;
constexpr uint32_t kAbilityOrder87 = 0x2000;
constexpr uint16_t kAiWordStayInPlace = 0x2000;

constexpr int kBerserkSkipClassA = 52;
constexpr int kBerserkSkipClassB = 98;

// Gives how many ids follow the faction's base value. For 0x80 the 50 ids are 0x81 to 0xB2.
int SlotCountOfFaction(int faction) {
  switch (faction) {
    case 0x00: return 62;
    case 0x40: return 20;
    case 0x80: return 50;
    default: return 1;
  }
}

// The low four bits of the status hold its kind. Berserk units go only into the berserk list and
// the skipped kind into neither, so no unit is listed by both.
bool ListableUnit(const MapUnit* unit, bool berserk) {
  if (!unit || !unit->character || (unit->state & kAiOrderSkipStates)) return false;
  const int kind = unit->status & 0xF;
  if (berserk) return kind == kStatusKindBerserk;
  return kind != kStatusKindSkipped && kind != kStatusKindBerserk;
}

void NoteStage(int stage) {
  // Only the first 16 stages are kept. The count goes on to 255 and stops there, so it never wraps
  // back to 0.
  if (gAiStageTrail.count < kAiStageTrailBytes)
    gAiStageTrail.stages[gAiStageTrail.count] = static_cast<uint8_t>(stage);
  if (gAiStageTrail.count < 255) ++gAiStageTrail.count;
}

void BerserkStageNothing() {}

// Tries a target through the enemy filter first and widens the search to anyone but the unit
// itself only if that brought no decision.
void BerserkStageAttack() {
  const MapUnit* unit = ActiveUnit();
  const int classId = unit->unitClass ? unit->unitClass->number : 0;
  if (classId == kBerserkSkipClassA || classId == kBerserkSkipClassB) return;
  if (AiFindTargetWithFilter(AiFilterEnemy)) return;
  if (gAiDecision.decided) return;
  AiAttackBest(AiFilterNotSelf);
}

void BerserkStageMove() {
  const MapUnit* unit = ActiveUnit();
  if (unit->state & kUnitOnBallista) {
    const TrapEntry* trap = GetTrapAt(unit->x, unit->y);
    // A unit already standing on a ballista keeps its place, and the stage ends without a
    // decision.
    if (trap && trap->kind == kTrapBallista) return;
  }
  int x = 0;
  int y = 0;
  if (AiFindNearestFiltered(AiFilterNotSelf, &x, &y)) PlanAiMoveToward(x, y, kAiDecisionMove, 255, true);
}

constexpr AiStageFn kAiStages[kAiNoFurtherStage] = {AiStageRecovery, AiStageFirstScript, AiStageSecondScript,
                                                    AiStageSpecialItems};
// The stage loop expects four entries in either table, so the unused places are filled with a
// stage that does nothing.
constexpr AiStageFn kBerserkStages[kAiNoFurtherStage] = {BerserkStageNothing, BerserkStageAttack,
                                                         BerserkStageMove, BerserkStageNothing};

using AiOrderRoutine = void (*)(Proc* proc);
// One entry runs per step: the first lists the units and starts the decisions, the second ends the
// order script.
constexpr AiOrderRoutine kAiOrderList[] = {AiOrderUnits, EndAiOrder};
constexpr int kAiOrderListCount = sizeof kAiOrderList / sizeof kAiOrderList[0];

void StartPhaseCommon(uint8_t flags) {
  // Assigned, not merged, so a stay-in-place bit left by the last unit of an earlier phase is
  // dropped.
  gAiPhase.phaseFlags = flags;
  gAiPhase.entryThreatLimit = 255;
  std::memset(gAiPhase.result, 0, sizeof gAiPhase.result);
  gAiPhase.chapterAiFlags = ChapterAiFlagsOf(gPlayState.chapter);
  UpdateAiRetreatFlags();
  PrepareAiUnits();
}

}  // namespace

// Each round performs at most one decision. The jump back has no condition because
// DecideEachAiUnit terminates the process at the end of the list.
const ProcCommand kAiDecideScript[] = {
    ProcCmdName("E_CPDECIDE"),
    ProcCmdLabel(0),
    ProcCmdCall(DecideEachAiUnit),
    ProcCmdYield(),
    ProcCmdCall(SaveAfterAiAction),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};
const ProcCommand kAiOrderScript[] = {ProcCmdName("E_CPORDER"), ProcCmdSetRoutine(RunAiOrderStep),
                                      ProcCmdEnd()};
const ProcCommand kAiBerserkOrderScript[] = {ProcCmdName("E_BSKORDER"), ProcCmdCall(AiOrderBerserkUnits),
                                             ProcCmdSetRoutine(EndAiOrder), ProcCmdEnd()};
const ProcCommand kComputerPhaseScript[] = {ProcCmdName("E_CPPHASE"), ProcCmdCall(BeginAiPhase),
                                            ProcCmdYield(), ProcCmdCall(EndAiPhase), ProcCmdEnd()};
const ProcCommand kBerserkPhaseScript[] = {ProcCmdName("E_BSKPHASE"), ProcCmdCall(BeginBerserkPhase),
                                           ProcCmdYield(), ProcCmdCall(EndAiPhase), ProcCmdEnd()};

uint32_t ChapterAiFlagsOf(int chapter) {
  if (chapter < 0 || chapter >= kChapterAiFlagsCount) return kChapterAiFlagsCommon;
  return kChapterAiFlags[chapter];
}

void BeginAiPhase(Proc* proc) {
  // Without this reset a second phase would begin past the end of kAiOrderList and finish without
  // listing a unit. The berserk script calls its order routine directly and does not use the step.
  gAiPhase.orderStep = 0;
  StartPhaseCommon(kAiPhaseRunning);
  ProcSpawnBlocking(kAiOrderScript, proc);
}

void BeginBerserkPhase(Proc* proc) {
  StartPhaseCommon(kAiBerserkPhase);
  ProcSpawnBlocking(kAiBerserkOrderScript, proc);
}

void EndAiPhase(Proc*) { gAiPhase.phaseFlags = 0; }

void RunAiOrderStep(Proc* proc) {
  const int step = gAiPhase.orderStep;
  // The step moves on before the routine runs, so the next call takes the next entry; past the
  // list the order simply ends.
  gAiPhase.orderStep = static_cast<uint8_t>(step + 1);
  if (step < kAiOrderListCount) {
    kAiOrderList[step](proc);
  } else {
    EndAiOrder(proc);
  }
}

void EndAiOrder(Proc* proc) { ProcStopRoutine(proc); }

// Smaller keys act first. The leader's number times 256 keeps a leader's units together, and the
// added amount sorts them inside the group: melee 20, ranged 40, ability 60, staff 72, then 87 for
// the leader or a unit without usable weapons. With leader 3, movement 5 and a ranged weapon the
// key is 5 + 768 + 40 = 813.
uint32_t AiOrderKey(const MapUnit* unit) {
  const int move = unit->unitClass->movement + unit->moveBonus;
  const uint32_t abilities = unit->unitClass->abilities | unit->character->abilities;
  // The result is negative for ordinary movement and turns into a huge unsigned number. Movement 5
  // gives -144, stored as 4294967152, which sorts behind the leader groups.
  if (abilities & kAbilityActsLast) return static_cast<uint32_t>(move - 149);
  // No leader part is added, so these units come ahead of the units grouped under a nonzero
  // leader.
  if (unit->aiFlags & 1) return static_cast<uint32_t>(move);
  const int leader = unit->supports[kLeaderByte];
  const uint32_t key = static_cast<uint32_t>(move + 256 * leader);
  if (abilities & kAbilityOrder60) return key + 60;
  if (leader == unit->character->number || (abilities & kAbilityOrder87)) return key + 87;
  bool ranged = false;
  bool melee = false;
  for (int slot = 0; slot < kUnitItemSlots && unit->items[slot]; ++slot) {
    const int item = unit->items[slot];
    // A usable staff settles the key at once, whatever weapons were seen in earlier slots.
    if ((ItemAttributes(item) & kItemStaff) && UnitMayUseStaff(unit, item)) return key + 72;
    if (!UnitMayWieldWeapon(unit, item)) continue;
    // A weapon that reaches from 1 to 2 counts as ranged here, and ranged wins over melee when a
    // unit carries both.
    if (ItemMaxRange(item) >= 2) {
      ranged = true;
    } else {
      melee = true;
    }
  }
  if (ranged) return key + 40;
  if (melee) return key + 20;
  return key + 87;
}

bool BuildAiUnitOrder(bool berserk) {
  const int faction = gPlayState.phase;
  const int slots = SlotCountOfFaction(faction);
  int count = 0;
  // The limit leaves one byte free for the 0 that ends the list.
  for (int id = faction + 1; id <= faction + slots && count < kAiUnitOrderBytes - 1; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!ListableUnit(unit, berserk)) continue;
    gAiUnitOrder.ids[count] = static_cast<uint8_t>(id);
    // Berserk units get equal keys and are not sorted, so they act in slot order.
    gAiUnitOrder.keys[count] = berserk ? 0 : AiOrderKey(unit);
    ++count;
  }
  // Adjacent exchanges only, so equal keys keep slot order; the keys
  // compare unsigned, which puts the negative ones last.
  if (!berserk) {
    // Each pass carries the largest remaining key to position pass. With no unit or one unit there
    // is no pass at all.
    for (int pass = count - 1; pass > 0; --pass) {
      for (int i = 0; i < pass; ++i) {
        if (gAiUnitOrder.keys[i] <= gAiUnitOrder.keys[i + 1]) continue;
        const uint32_t key = gAiUnitOrder.keys[i];
        gAiUnitOrder.keys[i] = gAiUnitOrder.keys[i + 1];
        gAiUnitOrder.keys[i + 1] = key;
        const uint8_t id = gAiUnitOrder.ids[i];
        gAiUnitOrder.ids[i] = gAiUnitOrder.ids[i + 1];
        gAiUnitOrder.ids[i + 1] = id;
      }
    }
  }
  gAiUnitOrder.ids[count] = 0;
  gAiUnitOrder.cursor = 0;
  return count > 0;
}

void AiOrderUnits(Proc* proc) {
  // With nobody to act no child is spawned, and the order script runs on to its end.
  if (!BuildAiUnitOrder(false)) return;
  gAiDecisionRoutine = RunAiDecisionStages;
  ProcSpawnBlocking(kAiDecideScript, proc);
}

void AiOrderBerserkUnits(Proc* proc) {
  if (!BuildAiUnitOrder(true)) return;
  // The same routine serves both phases; it picks the stage table from the berserk bit in
  // phaseFlags.
  gAiDecisionRoutine = RunAiDecisionStages;
  ProcSpawnBlocking(kAiDecideScript, proc);
}

bool DecideAiUnit(int id) {
  MapUnit* unit = UnitBySlot(id);
  gAiPhase.unitScratch = 0;
  // The current id and active unit are set before the test below, so they change even when the
  // answer is false.
  gAiCurrentUnitId = static_cast<uint8_t>(id);
  SetActiveUnitPointer(unit);
  if (!unit || !unit->character || (unit->state & (kUnitActed | kUnitDead))) return false;
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
  // phaseFlags outlives the unit, so the bit has to be cleared as well as set, or one unit's order
  // to stay would bind the next.
  if (unit->aiWord & kAiWordStayInPlace) {
    gAiPhase.phaseFlags |= kAiStayInPlace;
  } else {
    gAiPhase.phaseFlags &= static_cast<uint8_t>(~kAiStayInPlace);
  }
  // Drops the lowest three bits of the low byte, giving a row from 0 to 31: 0x2D becomes 5.
  gAiPhase.weightRow = static_cast<uint8_t>((unit->aiWord & 0xFF) >> 3);
  gAiPhase.threatMapReady = 0;
  BuildAiThreatMap();
  // The decided mark must be 0 before the stages run, or RunAiStages would stop before the first
  // one.
  ClearAiDecision();
  gAiStageTrail.count = 0;
  if (gAiDecisionRoutine) gAiDecisionRoutine();
  unit->state |= kAiDecidedThisPhase;
  if (gAiDecisionObserver) gAiDecisionObserver(unit, gAiDecision, gAiStageTrail);
  return true;
}

void DecideEachAiUnit(Proc* proc) {
  for (;;) {
    // Each unit starts again at stage 0, since the index still holds where the last unit stopped.
    gAiPhase.stageIndex = 0;
    const int id = gAiUnitOrder.ids[gAiUnitOrder.cursor];
    if (id == 0) {
      ProcTerminate(proc);
      return;
    }
    const bool decided = DecideAiUnit(id);
    // The cursor moves on before anything is spawned, so the next call begins with the next unit.
    ++gAiUnitOrder.cursor;
    // Units that were passed over or found nothing to do are handled within the same call, without
    // a save.
    if (!decided || !gAiDecision.decided) continue;
    const MapUnit* unit = ActiveUnit();
    // Staying put performs nothing and costs no frame.
    if (gAiDecision.kind == kAiDecisionMove && gAiDecision.x == unit->x && gAiDecision.y == unit->y) continue;
    ProcSpawnBlocking(kAiPerformScript, proc);
    // Returning leaves the script to continue at its yield; the save and the next unit come after
    // the performance.
    return;
  }
}

void SaveAfterAiAction(Proc*) {
  const MapUnit* unit = ActiveUnit();
  // Ids below 0x40 get suspend point 3; other ids, or no active unit, get 2.
  gActionData.suspendPoint = unit && unit->id < 0x40 ? 3 : 2;
  SaveSuspendedGame(3);
}

// Writes the whole record and marks it decided, so a later call replaces an earlier decision
// completely. Values are cut to a byte.
void RecordAiDecision(int x, int y, int kind, int target, int slot, int tileX, int tileY) {
  gAiDecision.kind = static_cast<uint8_t>(kind);
  gAiDecision.unit = gAiCurrentUnitId;
  gAiDecision.x = static_cast<uint8_t>(x);
  gAiDecision.y = static_cast<uint8_t>(y);
  gAiDecision.target = static_cast<uint8_t>(target);
  gAiDecision.slot = static_cast<uint8_t>(slot);
  gAiDecision.tileX = static_cast<uint8_t>(tileX);
  gAiDecision.tileY = static_cast<uint8_t>(tileY);
  gAiDecision.decided = 1;
}

// Unit, x and y are not touched, so after a clear they stay 0 unless RecordAiDecision has run.
// Since 255 keeps a field, this call cannot select the ballista slot.
void AmendAiDecision(int kind, int target, int slot, int tileX, int tileY) {
  if (kind != 255) gAiDecision.kind = static_cast<uint8_t>(kind);
  if (target != 255) gAiDecision.target = static_cast<uint8_t>(target);
  if (slot != 255) gAiDecision.slot = static_cast<uint8_t>(slot);
  if (tileX != 255) gAiDecision.tileX = static_cast<uint8_t>(tileX);
  if (tileY != 255) gAiDecision.tileY = static_cast<uint8_t>(tileY);
  gAiDecision.decided = 1;
}

void ClearAiDecision() { std::memset(&gAiDecision, 0, sizeof gAiDecision); }

void RunAiDecisionStages() {
  RunAiStages((gAiPhase.phaseFlags & kAiBerserkPhase) ? kBerserkStages : kAiStages);
}

void RunAiStages(const AiStageFn stages[4]) {
  while (gAiPhase.stageIndex < kAiNoFurtherStage && !gAiDecision.decided) {
    const int stage = gAiPhase.stageIndex;
    // The index moves on before the stage runs, so a value the stage writes itself is kept: 0
    // starts over and 4 ends the loop.
    gAiPhase.stageIndex = static_cast<uint8_t>(stage + 1);
    NoteStage(stage);
    stages[stage]();
  }
}
