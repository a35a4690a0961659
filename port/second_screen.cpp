#include "port/second_screen.h"

#include <algorithm>

#include "port/second_screen_font.h"

// NOT BUILT YET: a fixed canvas for every window.
void SecondScreenLogicalSize(int, int, int* width, int* height) {
  *width = 256;
  *height = 224;
}

// NOT BUILT YET: the views; the canvas shows the background colour only.
void DrawSecondScreen(uint32_t* canvas, int width, int height, int) {
  LoadSecondScreenFont();
  std::fill(canvas, canvas + width * height, 0xFF1E100Eu);
}

// NOT BUILT YET: taps do nothing.
int SecondScreenPointerEvent(int, int, int) { return -1; }

// NOT BUILT YET: no on-screen keys.
uint16_t SecondScreenHeldKeys() { return 0; }
