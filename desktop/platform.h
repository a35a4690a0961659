// The platform shell: the port's contact with the desktop through the media
// library. It starts and stops the library and everything the port owns
// (window, renderer, textures, audio stream, gamepad, second window), pumps
// the events with the port's hotkeys, presents the console picture and folds
// keyboard, gamepad and touch input into the console's ten keys.
#pragma once

#include <cstdint>

bool InitPlatform(int argc, char** argv);  // false: start-up failed (logged)
void ShutdownPlatform();
bool EnsureFrameTexture(int width);  // width x 160; false (logged) when it cannot be made
void ApplyDisplaySettings();         // frame width, vsync, scaling, volume
void UpdateSecondWindow();           // opens or closes it to match `second_screen`
// Handles the pending events, then presents the frame; false asks to quit.
bool PumpEventsAndPresent(const uint32_t* pixels, int width, int height);
void PresentMainWindow(bool drawTouchButtons);  // draws, does not present
uint16_t ReadBoundInputs();                     // console key bits, 1 = pressed
void RefreshInputState();                       // keyboard and gamepad state made current; events stay queued
int FrameWidthForMode(int widescreen, double aspect);
