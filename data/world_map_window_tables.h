// The program's tables of the world map's location window and minimap:
// where the window stands for each screen quadrant of the cursor, how many
// rows or columns each slide step shows, the corner the minimap moves to and
// where each corner lies on the screen.
#pragma once

#include <cstdint>

constexpr int kScreenQuadrantCount = 5;  // 0..3 the screen's quarters, 4 the central band
constexpr int kMinimapCornerCount = 4;   // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
constexpr int kLocationWindowSlideSteps = 3;
constexpr int kMinimapSlideSteps = 4;

// -1 left or top, 1 right or bottom.
struct LocationWindowSide {
  int8_t horizontal;
  int8_t vertical;
};

struct ScreenTile {
  uint8_t column;
  uint8_t row;
};

// By the quadrant 0..3 of the cursor.
extern const LocationWindowSide kLocationWindowPlacement[4];
// Rows shown per step, [small, big].
extern const uint8_t kLocationWindowStepsIn[2][kLocationWindowSlideSteps];
extern const uint8_t kLocationWindowStepsOut[2][kLocationWindowSlideSteps];
// The next corner by the current corner and the cursor's quadrant.
extern const uint8_t kMinimapCornerTable[kMinimapCornerCount][kScreenQuadrantCount];
// Columns shown per step.
extern const uint8_t kMinimapStepsIn[kMinimapSlideSteps];
extern const uint8_t kMinimapStepsOut[kMinimapSlideSteps];
// The minimap's top-left tile on the screen for each corner.
extern const ScreenTile kMinimapCornerTiles[kMinimapCornerCount];
