// "KOIDO": a unit sliding one tile as it is rescued or dropped.
#pragma once

struct MapUnit;
struct Proc;

// A blocking child of the parent that slides the unit one step in the
// direction (0 left, 1 right, 2 down, 3 up); mode 2 is a drop.
void StartKoido(MapUnit* unit, int direction, int mode, Proc* parent);
