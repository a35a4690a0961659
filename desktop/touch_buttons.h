// On-screen touch buttons: eleven round buttons over the game picture whose
// places come from the settings' touch layout, followed finger by finger and
// folded into the console keys; a tap on the menu button opens the options
// overlay, which edits the layout through the last three routines below.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "desktop/settings.h"

constexpr int kTouchFingerSlotCount = 10;

// A button in render pixels: centre and radius.
struct TouchCircle {
  float x;
  float y;
  float radius;
};

struct TouchFinger {
  SDL_FingerID id;
  bool pressed;
  float x;  // render pixels
  float y;
};

struct TouchFingerSlots {
  TouchFinger finger[kTouchFingerSlotCount];
};

enum class FingerResult { kIgnored, kTracked, kMenuTapped };

// The window-free core, for an output of w x h render pixels.
TouchCircle TouchButtonCircle(const TouchButtonLayout& button, float w, float h);
void PlaceTouchButton(TouchButtonLayout& button, float x, float y, float w, float h);
bool WithinTouchReach(const TouchCircle& circle, float x, float y);  // 1.35 radii
uint16_t TouchKeysHeld(const TouchFingerSlots& slots, const PortSettings& settings, float w, float h);
// Follows one finger event (position 0..1 of the window); kMenuTapped is a
// finger down within reach of the menu button.
FingerResult FollowTouchFinger(TouchFingerSlots& slots, const PortSettings& settings, SDL_FingerID id,
                               float fx, float fy, bool pressed, bool isDown, float w, float h);
int TouchButtonAlpha(int opacity, bool pressed);  // 0..255
// The opacity to draw at: at least 25 in the editor; 0 draws nothing.
int TouchDrawOpacity(int setting, bool editor);

// On the shell's main window; whether they show is the shell's
// TouchButtonsVisible.
void TrackTouchFinger(const SDL_TouchFingerEvent& event, bool pressed, bool isDown);
uint16_t TouchButtonsPressed();  // bit n for key n; 0 while hidden
void ReleaseTouchFingers();      // after the options overlay closes
// selected -2: play; -1 or more: the overlay's editor with that selection.
void DrawTouchButtons(uint16_t pressed, int selected);

// The options overlay's host operations, in render pixels.
void TouchButtonGeometry(int index, float* x, float* y, float* radius);
void MoveTouchButton(int index, float x, float y);
void DrawTouchButtonsForEditor(int selected);
