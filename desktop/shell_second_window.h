// The optional second window with the second screen's canvas, scaled to fit
// and centred on black, and its pointer input.
#pragma once

union SDL_Event;
struct SDL_Window;
struct SDL_Rect;
struct SDL_Point;

// Takes the second window's own events (close, left button, motion, fingers);
// false leaves the event to the main window's handling.
bool HandleSecondWindowEvent(const SDL_Event& event);
void PresentSecondWindow();  // nothing when it is closed
void CloseSecondWindow();
// A press on the second window ends here: its release will not be seen.
void CancelSecondWindowPress();
SDL_Window* SecondWindow();  // null when closed
// Where a window of `width` by `height` asked for at (x, y) opens: moved
// just inside `area` (a display's usable bounds); an empty area leaves it.
SDL_Point PlaceInsideArea(const SDL_Rect& area, int x, int y, int width, int height);
