// The movement grid filled from one cell with a given cost table.
#pragma once

#include <cstdint>

// Copies the 65 costs (one per terrain id) to the flood fill's table, makes
// the movement grid the working grid, fills it with 255 and floods it from
// (x, y) up to a total cost of 120, walking through every unit. Afterwards
// each reached cell holds its cost.
void FillMovementFromTile(int x, int y, const int8_t* costs);
