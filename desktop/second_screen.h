// The second screen's canvas: its size for a window, its drawing, its pointer
// input and the console keys its on-screen buttons hold.
#pragma once

#include <cstdint>

// Canvas size for a window of that many pixels.
void SecondScreenLogicalSize(int windowWidth, int windowHeight, int* width, int* height);
// Draws `view` (1 map, 2 unit, 3 army) into width x height pixels, bytes R, G, B, A.
void DrawSecondScreen(uint32_t* canvas, int width, int height, int view);
// Canvas position, kind 0 press, 1 move, 2 release; a view to switch to, or -1.
int SecondScreenPointerEvent(int x, int y, int kind);
uint16_t SecondScreenHeldKeys();  // console key bits
