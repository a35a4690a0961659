// Unit states: rescue, turns, seal and deployment.
#pragma once

struct MapUnit;

bool IsUnitSealed(const MapUnit* unit);  // may not use magic
