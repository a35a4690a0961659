#include "flow/world_map.h"

// NOT BUILT YET: the world map.
void ResetWorldMapState() {}
