#include "engine/ui_callbacks.h"

// NOT BUILT YET: the play clock.
void TickPlayFrameCounter() {}
// NOT BUILT YET: the soft-reset switch.
void DisableSoftReset() {}
