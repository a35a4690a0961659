// The free tile nearest to a wanted one, where a unit can end a move.
#pragma once

struct MapUnit;

// The tile itself when nobody stands there (unit, hidden and auxiliary
// grids all clear); else the nearest such tile the unit can enter. False,
// outputs untouched, when there is none.
bool FindNearestFreeTileForUnit(const MapUnit* unit, int x, int y, int* outX, int* outY);
