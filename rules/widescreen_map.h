// The battle map as the port's widescreen view sees it: size, grids,
// metatile map, tile configuration and camera, handed over each frame.
#pragma once

#include "port/video/widescreen.h"

struct ProcCommand;

// The battle map's main loop script: the view shows more of the map only
// while a process of it runs. Null until the map's main loop sets it.
extern const ProcCommand* gBattleMapMainScript;

// The view's map source (registered at start-up).
bool FillWidescreenMapFacts(WidescreenMapFacts* facts);
