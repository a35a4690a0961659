#include "engine/ui_callbacks.h"

#include "engine/ram_layout.h"

namespace {

struct TimedCallbackState {
  int32_t frames;
  int32_t counter;
  ProcRoutine callback;
};

struct FrameCallbackState {
  ProcRoutine callback;
};

void TimedCallbackInit(Proc* proc) { ProcUserArea<TimedCallbackState>(proc)->counter = 0; }

void TimedCallbackStep(Proc* proc) {
  TimedCallbackState* s = ProcUserArea<TimedCallbackState>(proc);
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

uint32_t ReadPlayFrameCounter() { return PlayFrameCounter(); }

void WritePlayFrameCounter(uint32_t frames) { PlayFrameCounter() = frames; }

void TickPlayFrameCounter() {
  uint32_t frames = PlayFrameCounter() + 1;
  // The clock shows at most 999:59:59; past it the game keeps counting from 990 hours.
  if (frames >= kPlayClockLimit) frames = kPlayClockFallback;
  PlayFrameCounter() = frames;
}

int SplitFramesToClock(uint32_t frames, uint16_t* hours, uint16_t* minutes, uint16_t* seconds) {
  *hours = static_cast<uint16_t>(frames / 216000);
  *minutes = static_cast<uint16_t>(frames / 3600 % 60);
  *seconds = static_cast<uint16_t>(frames / 60 % 60);
  return static_cast<int>(frames / 30 % 2);
}

void EnableSoftReset() { SoftResetEnableFlag() = 1; }

void DisableSoftReset() { SoftResetEnableFlag() = 0; }

int8_t IsSoftResetEnabled() { return static_cast<int8_t>(SoftResetEnableFlag()); }

Proc* StartTimedCallback(ProcRoutine callback, int frames, Proc* parent) {
  Proc* proc = ProcSpawn(kTimedCallbackScript, parent);
  TimedCallbackState* s = ProcUserArea<TimedCallbackState>(proc);
  s->frames = frames;
  s->callback = callback;
  return proc;
}

Proc* StartFrameCallback(ProcRoutine callback, Proc* parent) {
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
