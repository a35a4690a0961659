// The play clock, the soft-reset switch and the two callback processes: one
// that calls back once after a delay, one that calls back every frame. Both
// callbacks receive the callback process's parent.
#pragma once

#include <cstdint>

#include "engine/proc.h"

constexpr uint32_t kPlayClockLimit = 216000000;     // 1000 hours of frames
constexpr uint32_t kPlayClockFallback = 213840000;  // 990 hours

uint32_t ReadPlayFrameCounter();
void WritePlayFrameCounter(uint32_t frames);
void TickPlayFrameCounter();  // + 1; at 1000 hours back to 990 hours
// Splits frames into hours, minutes and seconds; returns the colon-blink flag.
int SplitFramesToClock(uint32_t frames, uint16_t* hours, uint16_t* minutes, uint16_t* seconds);

void EnableSoftReset();
void DisableSoftReset();
int8_t IsSoftResetEnabled();

Proc* StartTimedCallback(ProcRoutine callback, int frames, Proc* parent);  // calls back once, then ends
Proc* StartFrameCallback(ProcRoutine callback, Proc* parent);  // one per callback; the running one if any
Proc* FindFrameCallback(ProcRoutine callback);
void EndAllFrameCallbacks();
