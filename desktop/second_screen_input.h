// The second screen's pointer: taps on its tabs, key buttons, army rows and
// map cells, drags of the army list, and the console keys its buttons hold.
// SecondScreenPointerEvent and SecondScreenHeldKeys are in second_screen.h.
#pragma once

#include <cstdint>

// Holds the key bits for 3 frames from now.
void PressSecondScreenKeys(uint16_t bits);
// Back to program start: no press, no held keys.
void ResetSecondScreenInput();
// The press ends without its release ever arriving (its window closed, or
// another screen took the events): the keys it holds are let go and it acts
// no further. Timed keys run out as usual.
void CancelSecondScreenPress();
