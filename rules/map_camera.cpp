#include "rules/map_camera.h"

// NOT BUILT YET: map priorities by weather.
int SetMapBgPriorities() { return 0; }
// NOT BUILT YET: the map cursor's sprites.
void DrawBlinkingMapArrow(int, int) {}
