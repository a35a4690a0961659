// Interface decorations, callback processes, the play clock and the soft-reset switch.
#pragma once

void TickPlayFrameCounter();  // the play clock: one more console frame
void DisableSoftReset();      // the reset key combinations stop working
