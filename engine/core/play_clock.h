// The play clock (frames played, kept in internal RAM) and the switch that
// allows the soft-reset key combination.
#pragma once

#include <cstdint>

constexpr int kFramesPerSecond = 60;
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
