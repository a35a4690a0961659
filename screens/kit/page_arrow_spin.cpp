/*
 * Two arrows are animated from plain counters: a reset puts them at home, a kick displaces one at
 * jump speed, and a step once a frame brings both back to rest.
 */
#include "screens/kit/page_arrow_spin.h"

void ResetPageArrowSpin(PageArrowSpin* arrows, const int16_t home[2]) {
  *arrows = {};
  for (int i = 0; i < 2; ++i) {
    arrows->x[i] = home[i];
    arrows->speed[i] = kPageArrowRestSpeed;
  }
}

void KickPageArrow(PageArrowSpin* arrows, int side, int jumpX) {
  arrows->x[side & 1] = static_cast<int16_t>(jumpX);
  arrows->speed[side & 1] = kPageArrowJumpSpeed;
}

void StepPageArrowSpin(PageArrowSpin* arrows, const int16_t home[2], int frames[2]) {
  ++arrows->frames;
  for (int i = 0; i < 2; ++i) {
    arrows->spin[i] = static_cast<uint16_t>(arrows->spin[i] + arrows->speed[i]);
    // Speed drops by one a step, so a kick takes 27 steps to fall from 31 to 4.
    if (arrows->speed[i] > kPageArrowRestSpeed) --arrows->speed[i];
    if (arrows->frames % 4 == 0 && arrows->x[i] != home[i]) arrows->x[i] += arrows->x[i] < home[i] ? 1 : -1;
    // A picture lasts 32 units of spin, which is 8 steps at rest speed.
    frames[i] = arrows->spin[i] / 32 % kPageArrowSpinFrames;
  }
}
