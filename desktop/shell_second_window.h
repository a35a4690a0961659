// The optional second window with the second screen's canvas, scaled to fit
// and centred on black, and its pointer input.
#pragma once

union SDL_Event;
struct SDL_Window;

// Takes the second window's own events (close, left button, motion, fingers);
// false leaves the event to the main window's handling.
bool HandleSecondWindowEvent(const SDL_Event& event);
void PresentSecondWindow();  // nothing when it is closed
void CloseSecondWindow();
SDL_Window* SecondWindow();  // null when closed
