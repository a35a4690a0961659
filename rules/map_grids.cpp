#include "rules/map_grids.h"

// NOT BUILT YET: the map grids; every cell reads as terrain 0.
int TerrainAt(int, int) { return 0; }
