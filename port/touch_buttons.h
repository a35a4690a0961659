// On-screen touch buttons: fingers held on them press console keys, and the
// menu button asks for the options overlay.
#pragma once

#include <cstdint>

struct SDL_TouchFingerEvent;

// Finger down (true, true), motion (true, false), up and cancel (false, false).
void TrackTouchFinger(const SDL_TouchFingerEvent& event, bool pressed, bool isDown);
uint16_t TouchButtonsPressed();  // console key bits held by fingers
void ReleaseTouchFingers();      // all ten finger slots, after the overlay closes
// -2: play mode; -1 or more: the overlay's editor with that selection.
void DrawTouchButtons(uint16_t pressed, int selected);
// The overlay's editor operations, in render pixels.
void TouchButtonGeometry(int index, float* x, float* y, float* radius);
void MoveTouchButton(int index, float x, float y);
void DrawTouchButtonsForEditor(int selected);
