/*
 * Turns the offset between two tiles into a single step code by comparing coordinates.
 */
#include "mapplay/map_directions.h"

#include <cstdlib>

int DirectionToTile(int x1, int y1, int x2, int y2) {
  if (x1 == x2) {
    if (y2 > y1) return kStepUp;
    if (y2 < y1) return kStepDown;
  }
  if (y1 == y2 && x2 < x1) return kStepRight;
  return kStepLeft;
}

int DirectionTowards(int x0, int y0, int x1, int y1) {
  // For an offset of (2, 5), 4 < 5 gives down; for (2, 4) the test fails and gives right.
  if (2 * std::abs(x1 - x0) < std::abs(y1 - y0)) return y1 > y0 ? kStepDown : kStepUp;
  return x1 > x0 ? kStepRight : kStepLeft;
}
