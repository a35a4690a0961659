// The two page arrows of the status screen and the unit list: a page turn
// kicks an arrow outward and spins it fast; it spins down and walks back
// home a pixel every 4 frames.
#pragma once

#include <cstdint>

constexpr int kPageArrowSpinFrames = 6;  // frames of the spin, 8 x 16 each
constexpr int kPageArrowJumpSpeed = 31;
constexpr int kPageArrowRestSpeed = 4;

struct PageArrowSpin {
  int16_t x[2];
  uint16_t spin[2];  // wraps; the spin frame stays within the six
  int16_t speed[2];
  uint16_t frames;
};

void ResetPageArrowSpin(PageArrowSpin* arrows, const int16_t home[2]);
void KickPageArrow(PageArrowSpin* arrows, int side, int jumpX);  // side 0 left, 1 right
// One frame: both arrows spin and walk; answers each arrow's spin frame.
void StepPageArrowSpin(PageArrowSpin* arrows, const int16_t home[2], int frames[2]);
