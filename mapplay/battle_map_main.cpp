/*
 * Drives a chapter on the battle map as one looping proc script. After the intro and opening
 * event, each pass advances gPlayState.phase, writes a suspend save, plays the phase's opening
 * steps and runs the player or computer phase as a blocking child, then jumps back for the next
 * side. Chapter, phase and turn live in gPlayState, so a restored game can join the loop partway:
 * BattleMapMainResumeLabel turns the saved suspend point into the label to enter.
 */
#include "mapplay/battle_map_main.h"

#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/sound/music_control.h"
#include "events/chapter_intro.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "flow/world_map.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/phase_display.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/deployment.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/phase_start_effects.h"
#include "rules/save/play_rank.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/supports.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr int kNoIntroChapter = 56;
constexpr int kIntroOnceChapter = 6;
constexpr int kIntroSeenFlag = 136;
constexpr uint8_t kLoopTag = 2;

// Label 0: the title card, except where the chapter has none.
void StartChapterIntroIfAny(Proc* proc) {
  const int chapter = gPlayState.chapter;
  if (chapter == kNoIntroChapter) return;
  // The card of this chapter shows only while the flag is unset. Returning without a child lets
  // the script go straight on.
  if (chapter == kIntroOnceChapter && EventFlagIsSet(kIntroSeenFlag)) return;
  StartChapterIntro(proc);
}

// Label 1: the units of the party, taken off the map for the opening.
void PreparePlayerUnits(Proc*) { SaveDeploymentFlags(); }

// The opening event locks game logic, so the loop waits for it by yielding.
int StartOpeningEvent(Proc*) {
  uint32_t script = GetChapterEventField(kChapterEventOpeningOffset);
  // A skirmish node replaces the chapter's own opening; if the skirmish script is not in ROM, no
  // event starts at all.
  if (GetChapterNodeKind() == kSkirmishNode) {
    script = IsRomRange(kSkirmishOpeningEvent, 4) ? kSkirmishOpeningEvent : 0;
  }
  if (script) StartEvent(ConsoleAddress<const uint8_t>(script), kEventKindMap);
  // The 0 gives up the frame but does not repeat the step; the script resumes at
  // FinishOpeningEvent. It is returned even when no event was started.
  return 0;
}

// Without finished preparations every unit takes part.
void FinishOpeningEvent(Proc*) {
  LowerEventFlag(kFlagHideUnitSprites);
  // With preparations finished, the undeployed marks are the player's choice and must stay.
  if (gPlayState.eventPending[0] & kPlayPreparationsFinished) return;
  for (int id = 1; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) unit->state &= ~kUnitUndeployed;
  }
}

// Label 3: the next side's phase; a new turn after the other army.
int AdvancePhase(Proc*) {
  // Sides go player, enemy, other, then player again, and only that last change counts a turn:
  // other in turn 41 leads to player in turn 42.
  MarkDeployedCharactersForRecords();
  RefreshUnitSprites();
  switch (gPlayState.phase) {
    case kSidePlayer: gPlayState.phase = kSideEnemy; break;
    case kSideEnemy: gPlayState.phase = kSideOther; break;
    case kSideOther:
      gPlayState.phase = kSidePlayer;
      // Kept: the count stops at 999 but the supports still grow.
      if (gPlayState.turn < kMostTurns) ++gPlayState.turn;
      GrowSupportsPerTurn();
      break;
    default: break;
  }
  // Turn events run after the switch, so they see the new phase and turn. The 0 yields to let
  // started events play first; the 1 goes on at once.
  return RunTurnEvents() ? 0 : 1;
}

// Runs after AdvancePhase, so the save already holds the new side. Its suspend point leads back to
// the phase start rather than to the next-phase label, which would skip a side.
void SavePhaseStartSuspend(Proc*) {
  gActionData.suspendPoint = kSuspendPointPhaseChange;
  SaveSuspendedGame(kSuspendBlockA);
}

void TickPhaseUnitStatuses(Proc*) { TickUnitStatuses(); }

// With no hook pending the script continues in the same frame; otherwise the hook runs and the
// frame is given up.
int RunPhaseEndHookStep(Proc*) {
  if (!IsPhaseEndHookPending()) return 1;
  PhaseEndHook();
  return 0;
}

// A routine: runs once, and the script goes on when the child has ended.
void StartPhaseController(Proc* proc) {
  switch (gPlayState.phase) {
    case kSidePlayer: ProcSpawnBlocking(kPlayerPhaseScript, proc); break;
    case kSideEnemy:
    case kSideOther: ProcSpawnBlocking(kComputerPhaseScript, proc); break;
    default: break;
  }
  // Without this the routine would run again once the child has ended and start the same phase
  // anew. It is also reached for an unknown phase, which then passes with no child.
  ProcStopRoutine(proc);
}

// The timed traps act once a turn, after the other army, even without one.
int RunOtherPhaseTraps(Proc* proc) {
  if (gPlayState.phase != kSideOther) return 1;
  StartTrapPhase(proc);
  // The timers tick in the same call that starts the trap phase, not after that phase has ended.
  TickTrapTimers();
  return 0;
}

// Label 2: the next chapter's map replaces this one; the loop stays.
void RestartChapterInPlace(Proc*) {
  // The record and the evaluation come before the unit reset and StartChapter, while the play
  // state still describes the chapter being left.
  if (EventFlagIsSet(kFlagChapterGoalReached)) AppendChapterClearRecord();
  UpdateChapterEvaluation();
  // Read before StartChapter and put back after it, so that FinishOpeningEvent on the next map
  // still finds the preparations finished and leaves the deployment alone.
  const uint8_t finished = gPlayState.eventPending[0] & kPlayPreparationsFinished;
  ResetUnitsForNextChapter();
  StartChapter(nullptr);
  gPlayState.eventPending[0] |= finished;
}

// Labels 6 and 10: the player phase carries out the saved action.
void ResumePlayerPhaseAtAction(Proc* proc) {
  // The label jump directly follows the spawn, so the phase enters at the saved action instead of
  // at its beginning. The parent's routine stops even if no child came back.
  if (Proc* phase = ProcSpawnBlocking(kPlayerPhaseScript, proc)) {
    ProcGotoLabel(phase, kPlayerPhaseCarryOutAction);
  }
  ProcStopRoutine(proc);
}

// These wrappers only give plain functions the Proc* parameter that script calls expect.
void RedrawMapLayer(Proc*) { RenderMapBg3(); }
void PlayPhaseMusicStep(Proc*) { PlayPhaseMusic(); }
void StartMapFadeIn(Proc*) { StartFadeFromBlack(); }

}  // namespace

void PlayPhaseMusic() { CrossFadeToSong(PhaseMusicId(), 3, nullptr); }

// Player idle and computer action can share a label because it leads to StartPhaseController,
// which picks the child from the saved phase. An unknown point gives -1, which is no label.
int BattleMapMainResumeLabel(int suspendPoint) {
  switch (suspendPoint) {
    case kSuspendPointPlayerIdle:
    case kSuspendPointComputerAction: return kBattleMapMainResumeIdle;
    case kSuspendPointAfterAction: return kBattleMapMainResumeAction;
    case kSuspendPointComputerForPlayer: return kBattleMapMainResumeComputerPlayer;
    case kSuspendPointArena: return kBattleMapMainResumeArena;
    case kSuspendPointPhaseChange: return kBattleMapMainResumePhaseStart;
    default: return -1;
  }
}

// Sections fall through to the next label unless a goto ends them. Each resume path rejoins where
// its save left off: idle goes to the phase controller, past the status and terrain steps; phase
// start repeats those steps, since its save came before them. The action, arena and
// computer-for-player paths go through the berserk phase to the next side, bypassing the trap
// step, which acts only in the other army's phase. The arena path alone does no redraw, music or
// fade here.
const ProcCommand kBattleMapMainScript[] = {
    ProcCmdYield(),
    ProcCmdName("E_BMAPMAIN"),
    ProcCmdSetTag(kLoopTag),
    ProcCmdYield(),

    ProcCmdLabel(kBattleMapMainIntro),
    ProcCmdCall(StartChapterIntroIfAny),
    ProcCmdYield(),

    ProcCmdLabel(kBattleMapMainOpening),
    ProcCmdCall(RaiseFlag132),
    ProcCmdCall(PreparePlayerUnits),
    ProcCmdCallOrYield(StartOpeningEvent),
    ProcCmdCall(FinishOpeningEvent),

    ProcCmdLabel(kBattleMapMainOpeningDone),
    ProcCmdCall(LowerFlag132),

    ProcCmdLabel(kBattleMapMainNextPhase),
    ProcCmdCallOrYield(AdvancePhase),
    ProcCmdCall(SavePhaseStartSuspend),

    ProcCmdLabel(kBattleMapMainPhaseStart),
    ProcCmdStartChild(kPhaseStartCameraScript),
    ProcCmdStartChildBlocking(kPhaseBannerScript),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(TickPhaseUnitStatuses),
    ProcCmdStartChildBlocking(kStatusExpiryProcScript),
    ProcCmdStartChildBlocking(kTerrainRecoveryProcScript),
    ProcCmdStartChildBlocking(kPoisonDamageProcScript),
    ProcCmdStartChildBlocking(kTransformTileProcScript),
    ProcCmdStartChildBlocking(kPhaseStartCameraScript),
    ProcCmdCallOrYield(RunPhaseEndHookStep),

    ProcCmdLabel(kBattleMapMainPhaseController),
    ProcCmdSetRoutine(StartPhaseController),
    ProcCmdStartChildBlocking(kBerserkPhaseScript),
    ProcCmdCallOrYield(RunOtherPhaseTraps),
    ProcCmdGoto(kBattleMapMainNextPhase),

    ProcCmdLabel(kBattleMapMainChapterChange),
    ProcCmdCall(RestartChapterInPlace),
    ProcCmdYield(),
    ProcCmdStartChildBlocking(kChapterChangeTitleScript),
    ProcCmdYield(),
    ProcCmdGoto(kBattleMapMainOpening),

    ProcCmdLabel(kBattleMapMainResumeIdle),
    ProcCmdCall(RedrawMapLayer),
    ProcCmdCall(PlayPhaseMusicStep),
    ProcCmdCall(StartMapFadeIn),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdGoto(kBattleMapMainPhaseController),

    ProcCmdLabel(kBattleMapMainResumeAction),
    ProcCmdCall(RedrawMapLayer),
    ProcCmdCall(PlayPhaseMusicStep),
    ProcCmdCall(StartMapFadeIn),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdSetRoutine(ResumePlayerPhaseAtAction),
    ProcCmdStartChildBlocking(kBerserkPhaseScript),
    ProcCmdGoto(kBattleMapMainNextPhase),

    ProcCmdLabel(kBattleMapMainResumeArena),
    ProcCmdYield(),
    ProcCmdSetRoutine(ResumePlayerPhaseAtAction),
    ProcCmdStartChildBlocking(kBerserkPhaseScript),
    ProcCmdGoto(kBattleMapMainNextPhase),

    ProcCmdLabel(kBattleMapMainResumePhaseStart),
    ProcCmdCall(RedrawMapLayer),
    ProcCmdCall(PlayPhaseMusicStep),
    ProcCmdCall(StartMapFadeIn),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdGoto(kBattleMapMainPhaseStart),

    ProcCmdLabel(kBattleMapMainResumeComputerPlayer),
    ProcCmdCall(RedrawMapLayer),
    ProcCmdCall(PlayPhaseMusicStep),
    ProcCmdCall(StartMapFadeIn),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdStartChildBlocking(kBerserkPhaseScript),
    ProcCmdGoto(kBattleMapMainNextPhase),

    ProcCmdEnd(),
};
