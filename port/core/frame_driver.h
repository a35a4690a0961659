// The frame driver: whenever the game waits for the vertical blank, one call
// plays out a whole console frame: the blanking period with its interrupts
// and timed DMA, the 160 visible lines through the renderer, then sound,
// events and presentation, the key register, the save file and pacing.
#pragma once

#include <cstdint>

// Nanoseconds per console frame: 280,896 cycles at 2^24 Hz.
constexpr uint64_t kFramePeriodNs = 16742706;
// Lateness beyond four full-speed frames resets the schedule instead of catching up.
constexpr uint64_t kCatchUpLimitNs = 4 * kFramePeriodNs;

void Port_RunFrame();           // one console frame
uint64_t FrameCounter();        // frames completed since start, across soft resets
void RefreshKeyRegister();      // the keys held now, through the host's input hooks
void OnScanline(int line);      // the renderer's callback before each visible line
void BindPpuToConsoleMemory();  // renderer to the console memories, OnScanline installed
void PaceFrame();               // waits until the next frame is due
void ResetPacingDeadline();     // the next frame is due now
void ClearInFrameFlag();        // at every (re)start
