/*
 * Tests a point against three edges by the signs of wrapped cross products; zero counts as inside.
 */
#include "engine/core/geometry.h"

#include "engine/core/curves.h"

bool IsPointInTriangle(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3) {
  auto cross = [&](int ax, int ay, int bx, int by) {
    return WrapMul(ax - px, by - py) - WrapMul(bx - px, ay - py);
  };
  return cross(x1, y1, x2, y2) >= 0 && cross(x2, y2, x3, y3) >= 0 && cross(x3, y3, x1, y1) >= 0;
}
