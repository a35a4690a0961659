// Screen scaffolds.
#include "screens/kit/screen_scaffold.h"

#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/sound/music_control.h"
#include "flow/game_controller.h"
#include "rules/mapview/map_animations.h"

namespace {

constexpr int kScaffoldMusicFadeSpeed = 6;

bool StillWaiting(Proc* proc, ScaffoldState* s) {
  switch (s->waitKind) {
    case kStepWait:
      // The count drops before it is tested, so a wait of 1 ends on the routine's next run.
      if (s->waitFrames > 0) --s->waitFrames;
      return s->waitFrames > 0;
    case kStepFadeOut: return IsBrightnessFadeOutRunning();
    case kStepFadeIn: return IsBrightnessFadeInRunning();
    case kStepRunChild: return proc->holdCount > 0;
    default: return false;
  }
}

void ScaffoldStepRoutine(Proc* proc) {
  ScaffoldState* s = ProcUserArea<ScaffoldState>(proc);
  if (StillWaiting(proc, s)) return;
  // The finished wait is cleared before the steps go on, so reaching the end of the list leaves no
  // wait recorded.
  s->waitKind = kStepEnd;
  for (;;) {
    // The index moves on before the step is carried out, so a step that waits resumes at the one
    // after it.
    const ScaffoldStep& step = s->steps[s->index++];
    switch (step.kind) {
      case kStepEnd:
        // The index is put back on the end step, so it never points past the list.
        --s->index;
        ProcStopRoutine(proc);
        return;
      case kStepPauseLogic: PauseLogicProcs(); break;
      case kStepResumeLogic: ResumeLogicProcs(); break;
      case kStepLockMapAnimations: LockMapAnimations(); break;
      case kStepUnlockMapAnimations: UnlockMapAnimations(); break;
      case kStepMusicFadeOut: FadeOutMusic(step.value); break;
      case kStepReloadMapGraphics: ReloadMapGraphics(); break;
      case kStepCall:
        if (step.routine) step.routine(s->screen);
        break;
      case kStepFadeOut:
        StartBrightnessFadeOut(step.value);
        s->waitKind = kStepFadeOut;
        return;
      case kStepFadeIn:
        StartBrightnessFadeIn(step.value);
        s->waitKind = kStepFadeIn;
        return;
      case kStepRunChild:
        // The routine gets the scaffold and not the screen as kStepCall does, because the wait
        // reads the scaffold's own holdCount.
        if (step.routine) step.routine(proc);
        s->waitKind = kStepRunChild;
        return;
      case kStepWait:
        s->waitFrames = step.value;
        s->waitKind = kStepWait;
        return;
      default: break;
    }
  }
}

constexpr ProcCommand kScaffoldScript[] = {
    ProcCmdSetRoutine(ScaffoldStepRoutine),
    ProcCmdEnd(),
};

}  // namespace

// The lock stands after the fade step, so it is carried out only once the fade has stopped
// running.
const ScaffoldStep kBattleMapScreenEnter[] = {
    {kStepPauseLogic, 0, nullptr},
    {kStepWait, 1, nullptr},
    {kStepMusicFadeOut, kScaffoldMusicFadeSpeed, nullptr},
    {kStepFadeOut, 16, nullptr},
    {kStepLockMapAnimations, 0, nullptr},
    {kStepEnd, 0, nullptr},
};

// Graphics are reloaded before the fade-in starts, and logic resumes only when the fade has
// finished.
const ScaffoldStep kBattleMapScreenLeave[] = {
    {kStepReloadMapGraphics, 0, nullptr},
    {kStepUnlockMapAnimations, 0, nullptr},
    {kStepFadeIn, 16, nullptr},
    {kStepResumeLogic, 0, nullptr},
    {kStepEnd, 0, nullptr},
};

// No step runs here; the first ones run with the scaffold's routine. Only the pointer to the list
// is kept, so the list must outlive the scaffold. Null comes back when the proc cannot be spawned,
// and then no step will run.
Proc* StartScaffold(const ScaffoldStep* steps, Proc* screen) {
  Proc* proc = ProcSpawnBlocking(kScaffoldScript, screen);
  if (proc == nullptr) return nullptr;
  ScaffoldState* s = ProcUserArea<ScaffoldState>(proc);
  *s = {};
  s->steps = steps;
  s->screen = screen;
  s->waitKind = kStepEnd;
  return proc;
}
