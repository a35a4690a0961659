#include "rules/map_screen_state.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA MapScreenState gMapScreenState;

// NOT BUILT YET: the camera limits.
void SetCameraLimitsForMap(int, int) {}
