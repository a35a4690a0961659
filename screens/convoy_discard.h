// The convoy screen in the mode that takes an item the convoy had no room
// for.
#pragma once

struct MapUnit;
struct Proc;

// Opened in root tree 3 by the item-discard screen.
void StartConvoyFromDiscard(MapUnit* unit, Proc* caller);
