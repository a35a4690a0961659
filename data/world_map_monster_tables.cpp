/*
 * Holds the fixed numbers behind the roaming monsters. The position of a chapter in the stage
 * table gives the stage, which picks a row of group chances and a row of weights; the weight
 * columns follow the order of the node list.
 */
#include "data/world_map_monster_tables.h"

#include <array>

const uint8_t kTimeMonsNodeList[kTimeMonsNodeCount] = {4, 6, 10, 12, 15, 17, 21, 22, 28};
static_assert(std::size(kTimeMonsNodeList) == 9);

// Stages 0 to 2 have one entry of 100, stages 3 to 6 two and stages 7 to 10 three.
const uint8_t kTimeMonsAppearanceTable[kTimeMonsStageCount][kTimeMonsGroupMax] = {
    {100, 0, 0},   {100, 0, 0},     {100, 0, 0},     {100, 100, 0},   {100, 100, 0},   {100, 100, 0},
    {100, 100, 0}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100},
};
static_assert(std::size(kTimeMonsAppearanceTable) == 11);

// The two groups differ in rows 2 to 5, where route 3 weights nodes 15 and 17 instead of 10 and
// 12. Rows need not add up to 100: row 5 gives 40 and 70.
const uint8_t kTimeMonsWeightTable[kTimeMonsRouteGroups][kTimeMonsWeightRows][kTimeMonsNodeCount] = {
    {
        // Routes 1 and 2.
        {40, 60, 0, 0, 0, 0, 0, 0, 0},
        {60, 40, 0, 0, 0, 0, 0, 0, 0},
        {55, 35, 10, 0, 0, 0, 0, 0, 0},
        {30, 40, 30, 0, 0, 0, 0, 0, 0},
        {30, 30, 30, 10, 0, 0, 0, 0, 0},
        {5, 5, 10, 20, 0, 0, 0, 0, 0},
        {5, 5, 15, 15, 25, 35, 0, 0, 0},
        {5, 5, 10, 20, 30, 30, 0, 0, 0},
        {5, 5, 15, 20, 15, 20, 10, 0, 0},
        {5, 5, 15, 20, 10, 20, 20, 5, 0},
        {5, 5, 15, 10, 15, 15, 15, 5, 15},
        {5, 5, 15, 10, 15, 15, 15, 5, 15},
    },
    {
        // Route 3.
        {40, 60, 0, 0, 0, 0, 0, 0, 0},
        {60, 40, 0, 0, 0, 0, 0, 0, 0},
        {55, 35, 0, 0, 10, 0, 0, 0, 0},
        {35, 45, 0, 0, 20, 0, 0, 0, 0},
        {30, 30, 0, 0, 30, 10, 0, 0, 0},
        {5, 5, 0, 0, 35, 25, 0, 0, 0},
        {5, 5, 15, 15, 25, 35, 0, 0, 0},
        {5, 5, 10, 20, 30, 30, 0, 0, 0},
        {5, 5, 15, 20, 15, 20, 10, 0, 0},
        {5, 5, 15, 20, 10, 20, 20, 5, 0},
        {5, 5, 15, 10, 15, 15, 15, 5, 15},
        {5, 5, 15, 10, 15, 15, 15, 5, 15},
    },
};
static_assert(std::size(kTimeMonsWeightTable) == 2);
static_assert(std::size(kTimeMonsWeightTable[0]) == 12);
static_assert(std::size(kTimeMonsWeightTable[0][0]) == 9);

// Stage 2 (61 or 62) breaks the run of chapters, so a stage must be searched for, not subtracted.
const uint8_t kTimeMonsStageChapters[kTimeMonsRouteGroups][kTimeMonsStageCount] = {
    {10, 11, 61, 13, 14, 15, 16, 17, 18, 19, 20},
    {23, 24, 62, 26, 27, 28, 29, 30, 31, 32, 33},
};
static_assert(std::size(kTimeMonsStageChapters) == 2);
static_assert(std::size(kTimeMonsStageChapters[0]) == 11);
