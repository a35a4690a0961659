#include "engine/ui_callbacks.h"

// NOT BUILT YET: the play clock.
void TickPlayFrameCounter() {}
// NOT BUILT YET: the soft-reset switch.
void DisableSoftReset() {}

// NOT BUILT YET: the rest of the play clock; only the split the time display needs.
int SplitFramesToClock(uint32_t frames, uint16_t* hours, uint16_t* minutes, uint16_t* seconds) {
  *hours = static_cast<uint16_t>(frames / 216000);
  *minutes = static_cast<uint16_t>(frames / 3600 % 60);
  *seconds = static_cast<uint16_t>(frames / 60 % 60);
  return static_cast<int>(frames / 30 % 2);
}
