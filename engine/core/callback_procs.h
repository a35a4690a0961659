// The two callback processes: one that calls back once after a delay, one
// that calls back every frame. Both callbacks receive the callback process's
// parent.
#pragma once

#include "engine/core/proc.h"

Proc* StartTimedCallback(ProcRoutine callback, int frames, Proc* parent);  // calls back once, then ends
Proc* StartFrameCallback(ProcRoutine callback, Proc* parent);  // one per callback; the running one if any
Proc* FindFrameCallback(ProcRoutine callback);
void EndAllFrameCallbacks();
