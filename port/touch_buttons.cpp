#include "port/touch_buttons.h"

// NOT BUILT YET: fingers are not tracked.
void TrackTouchFinger(const SDL_TouchFingerEvent&, bool, bool) {}

// NOT BUILT YET: no finger holds a key.
uint16_t TouchButtonsPressed() { return 0; }

// NOT BUILT YET: no slots to release.
void ReleaseTouchFingers() {}

// NOT BUILT YET: no buttons are drawn.
void DrawTouchButtons(uint16_t, int) {}

// NOT BUILT YET: every button sits at the origin with no size.
void TouchButtonGeometry(int, float* x, float* y, float* radius) { *x = *y = *radius = 0.0f; }

// NOT BUILT YET: buttons do not move.
void MoveTouchButton(int, float, float) {}

// NOT BUILT YET: the editor draws no buttons.
void DrawTouchButtonsForEditor(int) {}
