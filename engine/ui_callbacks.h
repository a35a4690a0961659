// Interface decorations, callback processes, the play clock and the soft-reset switch.
#pragma once

#include <cstdint>

void TickPlayFrameCounter();  // the play clock: one more console frame
void DisableSoftReset();      // the reset key combinations stop working
// Hours, minutes and seconds of a frame count; returns the colon-blink flag.
int SplitFramesToClock(uint32_t frames, uint16_t* hours, uint16_t* minutes, uint16_t* seconds);
