#include "rules/map_camera.h"

// NOT BUILT YET: map priorities by weather.
int SetMapBgPriorities() { return 0; }
