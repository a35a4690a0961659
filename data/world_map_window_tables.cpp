#include "data/world_map_window_tables.h"

#include <array>

// The window stands at the top, on the right unless the cursor is in the
// top-right quarter.
const LocationWindowSide kLocationWindowPlacement[4] = {{1, -1}, {-1, -1}, {1, -1}, {1, -1}};
static_assert(std::size(kLocationWindowPlacement) == 4);

const uint8_t kLocationWindowStepsIn[2][kLocationWindowSlideSteps] = {{1, 3, 4}, {3, 7, 9}};
const uint8_t kLocationWindowStepsOut[2][kLocationWindowSlideSteps] = {{3, 1, 0}, {6, 2, 0}};
static_assert(std::size(kLocationWindowStepsIn) == 2 && std::size(kLocationWindowStepsIn[0]) == 3);
static_assert(std::size(kLocationWindowStepsOut) == 2 && std::size(kLocationWindowStepsOut[0]) == 3);

// The minimap leaves the cursor's own quarter: for the bottom-right corner
// to the bottom-left, for the others to the bottom-right; the central band
// never moves it.
const uint8_t kMinimapCornerTable[kMinimapCornerCount][kScreenQuadrantCount] = {
    {3, 0, 0, 0, 0},
    {1, 3, 1, 1, 1},
    {2, 2, 3, 2, 2},
    {3, 3, 3, 2, 3},
};
static_assert(std::size(kMinimapCornerTable) == 4 && std::size(kMinimapCornerTable[0]) == 5);

const uint8_t kMinimapStepsIn[kMinimapSlideSteps] = {1, 2, 5, 8};
const uint8_t kMinimapStepsOut[kMinimapSlideSteps] = {5, 2, 1, 0};
static_assert(std::size(kMinimapStepsIn) == 4 && std::size(kMinimapStepsOut) == 4);

const ScreenTile kMinimapCornerTiles[kMinimapCornerCount] = {{0, 0}, {22, 0}, {0, 12}, {22, 12}};
static_assert(std::size(kMinimapCornerTiles) == 4);
