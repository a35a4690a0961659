/*
 * Advances the frame count in internal RAM, splits it into clock digits and holds the soft-reset
 * switch.
 */
#include "engine/core/play_clock.h"

#include "engine/core/ram_layout.h"

uint32_t ReadPlayFrameCounter() { return PlayFrameCounter(); }

void WritePlayFrameCounter(uint32_t frames) { PlayFrameCounter() = frames; }

void TickPlayFrameCounter() {
  uint32_t frames = PlayFrameCounter() + 1;
  // The clock shows at most 999:59:59; past it the game keeps counting from 990 hours.
  if (frames >= kPlayClockLimit) frames = kPlayClockFallback;
  PlayFrameCounter() = frames;
}

// For example, 219690 frames give 1 hour, 1 minute and 1 second, with 30 frames over, and return
// 1.
int SplitFramesToClock(uint32_t frames, uint16_t* hours, uint16_t* minutes, uint16_t* seconds) {
  *hours = static_cast<uint16_t>(frames / 216000);
  *minutes = static_cast<uint16_t>(frames / 3600 % 60);
  *seconds = static_cast<uint16_t>(frames / 60 % 60);
  // 0 in the first half of a second, 1 in the second half.
  return static_cast<int>(frames / 30 % 2);
}

void EnableSoftReset() { SoftResetEnableFlag() = 1; }

void DisableSoftReset() { SoftResetEnableFlag() = 0; }

int8_t IsSoftResetEnabled() { return static_cast<int8_t>(SoftResetEnableFlag()); }
