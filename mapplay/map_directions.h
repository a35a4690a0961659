// Step codes between two tiles, as movement scripts and moving-unit facings
// use them: 0 left, 1 right, 2 down, 3 up (the path's own codes).
#pragma once

#include "rules/movement_ranges.h"

// The step that leads from tile (x2, y2) one tile towards (x1, y1) when the
// two share a column or a row: up when the second lies below in the same
// column, down when above, right when it lies left in the same row; left
// for everything else (to the right, or not in line).
int DirectionToTile(int x1, int y1, int x2, int y2);

// The step from (x0, y0) towards (x1, y1): vertical when twice the column
// distance is below the row distance, else horizontal.
int DirectionTowards(int x0, int y0, int x1, int y1);
