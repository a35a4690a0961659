// The world map's state, locations and routes.
#pragma once

void ResetWorldMapState();  // the starting world map

// The kind of the world-map node of the current chapter (2: a skirmish).
int CurrentWorldMapNodeKind();
