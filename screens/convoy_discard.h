// The convoy screen opened from the inventory-full screen of the battle map.
#pragma once

struct MapUnit;
struct Proc;

// Opened in tree 3 for the unit whose inventory is full; without one, for
// the active unit. With neither, nothing opens (logged once).
Proc* StartConvoyFromDiscard(MapUnit* unit);
