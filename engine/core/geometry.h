// Plane geometry on screen coordinates.
#pragma once

// True when (px, py) lies inside or on a triangle given in clockwise screen winding.
bool IsPointInTriangle(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3);
