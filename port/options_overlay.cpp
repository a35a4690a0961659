#include "port/options_overlay.h"

// NOT BUILT YET: the overlay; there is none, so menu requests are dropped.
bool InitOptionsMenu(const MenuHost&) { return false; }

// NOT BUILT YET: nothing was started.
void ShutdownOptionsMenu() {}

// NOT BUILT YET: never opened.
void OpenOptionsMenu() {}
bool IsOptionsMenuOpen() { return false; }

// NOT BUILT YET: events reach no overlay.
void RouteMenuEvent(const SDL_Event&) {}

// NOT BUILT YET: nothing is drawn.
void DrawOptionsMenu() {}
