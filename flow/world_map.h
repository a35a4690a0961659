// The world map's state, locations and routes.
#pragma once

void ResetWorldMapState();  // the starting world map
