// Short timed processes: frame waits, delayed calls and the wait for the
// logic lock.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

using DelayedFunction = void (*)(int32_t argument);

void StartWaitFrames(Proc* parent, int frames);  // blocking child ending after the frames
void WaitFramesStep(Proc* proc);
void StartDelayedCallback(ProcRoutine function, int delay);  // tree 3; fires at step delay + 1
void StartDelayedCall(DelayedFunction function, int32_t argument,
                      int delay);        // tree 3; fires at step delay + 1
void WaitForLogicUnpause(Proc* parent);  // blocking child ending once the logic lock is back at today's depth
