// The play loop's events: quit and close requests, the hotkeys, gamepad
// hot-plug and menu buttons, fast-forward toggling and touch fingers.
#pragma once

union SDL_Event;

// One event while the game runs; false asks the program to quit.
bool HandleShellEvent(const SDL_Event& event);
bool IsMainWindowCloseRequest(const SDL_Event& event);
