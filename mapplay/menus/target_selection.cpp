#include "mapplay/menus/target_selection.h"

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "flow/game_controller.h"
#include "mapplay/menus/target_candidates.h"

namespace {

void ReloadMapGraphicsStep(Proc*) { ReloadMapGraphics(); }

// A callback that clears the routine to show a full screen in between gets
// the map graphics back and the selection running again a frame later.
constexpr ProcCommand kTargetSelectionScript[] = {
    ProcCmdLabel(0), ProcCmdSetRoutine(TargetSelectionLoop),
    ProcCmdSleep(1), ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdGoto(0),  ProcCmdEnd(),
};

}  // namespace

TargetSelectionState* TargetSelectionOf(Proc* proc) { return ProcUserArea<TargetSelectionState>(proc); }

Proc* StartTargetSelection(const TargetSelectionTemplate* definition) {
  PauseLogicProcs();
  Proc* proc = ProcSpawn(kTargetSelectionScript, 3);
  TargetSelectionState* s = TargetSelectionOf(proc);
  s->definition = definition;
  s->flags = kTargetFlagPausedLogic;
  s->current = LinkTargetCandidates();
  s->selectOverride = nullptr;
  if (definition->onStart) definition->onStart(proc);
  if (definition->onStartLinked) definition->onStartLinked(proc);
  if (definition->onSwitchIn) definition->onSwitchIn(proc, s->current);
  // The press that started the selection must not act on it.
  gKeyState->newPresses = 0;
  return proc;
}

Proc* StartTargetSelectionEx(const TargetSelectionTemplate* definition, TargetAction selectOverride) {
  Proc* proc = StartTargetSelection(definition);
  TargetSelectionOf(proc)->selectOverride = selectOverride;
  return proc;
}

Proc* CloseTargetSelection(Proc* proc) {
  if (!proc) return nullptr;  // a callback run outside a selection
  TargetSelectionState* s = TargetSelectionOf(proc);
  if (s->definition->onEnd) s->definition->onEnd(proc);
  if (s->flags & kTargetFlagPausedLogic) ResumeLogicProcs();
  Proc* parent = proc->parent;
  ProcTerminate(proc);
  return parent;
}
