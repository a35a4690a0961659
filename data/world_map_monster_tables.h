// The world map's roaming monsters: the nine locations at which they may
// appear, how many groups each stage of the story brings and how the groups
// are spread over the locations, and the chapters that set the stage.
#pragma once

#include <cstdint>

constexpr int kTimeMonsNodeCount = 9;
constexpr int kTimeMonsGroupMax = 3;
constexpr int kTimeMonsStageCount = 11;  // stages 0..10
constexpr int kTimeMonsNoNodeRow = 11;   // the weights when the story leads nowhere
constexpr int kTimeMonsWeightRows = 12;  // the stages, then that row
constexpr int kTimeMonsRouteGroups = 2;  // routes 1 and 2, route 3

constexpr int kTimeMonsRoutes12 = 0;
constexpr int kTimeMonsRoute3 = 1;

// The locations in weight order.
extern const uint8_t kTimeMonsNodeList[kTimeMonsNodeCount];
// Per stage, three chances in percent: each one a roll beats adds a group.
extern const uint8_t kTimeMonsAppearanceTable[kTimeMonsStageCount][kTimeMonsGroupMax];
// Per route group and stage (and the row without a destination), the weight
// of each location of kTimeMonsNodeList.
extern const uint8_t kTimeMonsWeightTable[kTimeMonsRouteGroups][kTimeMonsWeightRows][kTimeMonsNodeCount];
// Per route group, the chapter of each stage 0..10.
extern const uint8_t kTimeMonsStageChapters[kTimeMonsRouteGroups][kTimeMonsStageCount];
