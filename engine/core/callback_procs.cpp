/*
 * Runs plain callbacks as processes, keeping the callback in the process's user area. The start
 * functions spawn a script and then fill that area, so the scripts must not call back before the
 * spawn returns.
 */
#include "engine/core/callback_procs.h"

namespace {

struct TimedCallbackState {
  int32_t frames;
  int32_t counter;
  ProcRoutine callback;
};

struct FrameCallbackState {
  ProcRoutine callback;
};

// Clears the counter alone, since frames and callback are written by StartTimedCallback.
void TimedCallbackInit(Proc* proc) { ProcUserArea<TimedCallbackState>(proc)->counter = 0; }

void TimedCallbackStep(Proc* proc) {
  TimedCallbackState* s = ProcUserArea<TimedCallbackState>(proc);
  // With frames = 3 the step runs at counter 0, 1 and 2 and calls back on its fourth run; zero or
  // less calls back on the first.
  if (s->counter >= s->frames) {
    s->callback(proc->parent);
    ProcStopRoutine(proc);
  }
  ++s->counter;
}

void FrameCallbackStep(Proc* proc) { ProcUserArea<FrameCallbackState>(proc)->callback(proc->parent); }

constexpr ProcCommand kTimedCallbackScript[] = {
    ProcCmdYield(),
    ProcCmdCall(TimedCallbackInit),
    ProcCmdSetRoutine(TimedCallbackStep),
    ProcCmdEnd(),
};

constexpr ProcCommand kFrameCallbackScript[] = {
    ProcCmdSetRoutine(FrameCallbackStep),
    ProcCmdEnd(),
};

}  // namespace

Proc* StartTimedCallback(ProcRoutine callback, int frames, Proc* parent) {
  Proc* proc = ProcSpawn(kTimedCallbackScript, parent);
  TimedCallbackState* s = ProcUserArea<TimedCallbackState>(proc);
  s->frames = frames;
  s->callback = callback;
  return proc;
}

Proc* StartFrameCallback(ProcRoutine callback, Proc* parent) {
  // The match is by callback alone, so a second start with another parent returns the running
  // process with its old parent.
  if (Proc* running = FindFrameCallback(callback)) return running;
  // The first run only installs the routine, so the callback is set in time.
  Proc* proc = ProcSpawn(kFrameCallbackScript, parent);
  ProcUserArea<FrameCallbackState>(proc)->callback = callback;
  return proc;
}

Proc* FindFrameCallback(ProcRoutine callback) {
  for (Proc* proc = ProcFindByScript(kFrameCallbackScript); proc;
       proc = ProcFindNextByScript(kFrameCallbackScript, proc)) {
    if (ProcUserArea<FrameCallbackState>(proc)->callback == callback) return proc;
  }
  return nullptr;
}

void EndAllFrameCallbacks() { ProcTerminateAllByScript(kFrameCallbackScript); }
