// The battle map as the port's widescreen view sees it: size, grids,
// metatile map, tile configuration and camera, handed over each frame.
#pragma once

#include "port/video/widescreen.h"

// The view's map source (registered at start-up). The map is shown wide
// only while the battle map's main process runs.
bool FillWidescreenMapFacts(WidescreenMapFacts* facts);
