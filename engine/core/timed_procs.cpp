/*
 * Builds short-lived processes that keep a countdown or a pause depth in their user area. Each
 * step routine tests that value and stops itself when the wait is over, which lets the script run
 * on to its end. The waits are spawned as blocking children of a parent, while the delayed calls
 * run on their own in tree 3.
 */
#include "engine/core/timed_procs.h"

#include <cstdint>

#include "engine/core/main_loop.h"
#include "engine/core/proc.h"

namespace {

struct WaitFramesProc {
  int32_t framesLeft;
};

constexpr ProcCommand kWaitFramesScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitFramesStep),
    ProcCmdEnd(),
};

// A delay of d fires at the (d + 1)-th step: the delay is tested before it is counted down.
struct DelayedCallbackProc {
  ProcRoutine function;
  int32_t delay;
};

void DelayedCallbackStep(Proc* proc) {
  DelayedCallbackProc* call = ProcUserArea<DelayedCallbackProc>(proc);
  // With a delay of 2 the steps see 2, 1 and 0, and the third one fires. The delay must not be
  // negative, since counting down would move it away from zero.
  if (call->delay-- != 0) return;
  // The callback receives this process itself and runs before the routine is stopped.
  call->function(proc);
  ProcStopRoutine(proc);
}

constexpr ProcCommand kDelayedCallbackScript[] = {
    ProcCmdSetRoutine(DelayedCallbackStep),
    ProcCmdEnd(),
};

struct DelayedCallProc {
  DelayedFunction function;
  int32_t argument;
  int32_t delay;
};

void DelayedCallStep(Proc* proc) {
  DelayedCallProc* call = ProcUserArea<DelayedCallProc>(proc);
  if (call->delay-- != 0) return;
  call->function(call->argument);
  ProcStopRoutine(proc);
}

constexpr ProcCommand kDelayedCallScript[] = {
    ProcCmdSetRoutine(DelayedCallStep),
    ProcCmdEnd(),
};

struct LogicUnpauseProc {
  uint8_t depth;
};

void LogicUnpauseStep(Proc* proc) {
  // Compares for equality with the depth stored at the start, so locks taken before the wait began
  // do not hold it up.
  if (LogicPauseDepth() == ProcUserArea<LogicUnpauseProc>(proc)->depth) ProcStopRoutine(proc);
}

constexpr ProcCommand kLogicUnpauseScript[] = {
    ProcCmdSetRoutine(LogicUnpauseStep),
    ProcCmdEnd(),
};

}  // namespace

void StartWaitFrames(Proc* parent, int frames) {
  Proc* proc = ProcSpawnBlocking(kWaitFramesScript, parent);
  if (proc != nullptr) ProcUserArea<WaitFramesProc>(proc)->framesLeft = frames;
}

void WaitFramesStep(Proc* proc) {
  WaitFramesProc* wait = ProcUserArea<WaitFramesProc>(proc);
  // A count of 3 is used up by three steps, and the fourth stops the routine.
  if (wait->framesLeft != 0) {
    --wait->framesLeft;
  } else {
    ProcStopRoutine(proc);
  }
}

void StartDelayedCallback(ProcRoutine function, int delay) {
  Proc* proc = ProcSpawn(kDelayedCallbackScript, 3);
  DelayedCallbackProc* call = ProcUserArea<DelayedCallbackProc>(proc);
  call->function = function;
  call->delay = delay;
}

void StartDelayedCall(DelayedFunction function, int32_t argument, int delay) {
  Proc* proc = ProcSpawn(kDelayedCallScript, 3);
  DelayedCallProc* call = ProcUserArea<DelayedCallProc>(proc);
  call->function = function;
  call->argument = argument;
  call->delay = delay;
}

void WaitForLogicUnpause(Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kLogicUnpauseScript, parent);
  if (proc != nullptr) ProcUserArea<LogicUnpauseProc>(proc)->depth = LogicPauseDepth();
}
