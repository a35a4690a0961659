// Unit states: rescue, turns, seal and deployment.
#pragma once

struct MapUnit;

bool IsUnitSealed(const MapUnit* unit);    // may not use magic
int UnitVisionRange(const MapUnit* unit);  // fog vision, + 5 with ability 0x8, + the torch nibble
