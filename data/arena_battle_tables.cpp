#include "data/arena_battle_tables.h"

#include <array>

const uint8_t kArenaSlotTeams[kArenaSides][kArenaSides] = {
    {0, 2, 1, 3},
    {1, 3, 0, 2},
    {2, 1, 3, 0},
    {3, 0, 2, 1},
};
static_assert(std::size(kArenaSlotTeams) == 4);

// The bottom side stands on row 8, not on the map's row 9: the arena is
// shown from the map's top-left corner, so row 9 is the screen's last, and
// the map cursor's lower corners on an own unit there would be cut by the
// screen's edge. One row up they show whole, as on the other sides (the
// top side on row 1 keeps a row above it too).
const ArenaTile kArenaHomeTiles[kArenaRosterEntries] = {
    {5, 8},  {6, 8},  {7, 8},  {8, 8},  {9, 8},   // bottom
    {12, 7}, {12, 6}, {12, 5}, {12, 4}, {12, 3},  // right
    {9, 1},  {8, 1},  {7, 1},  {6, 1},  {5, 1},   // top
    {2, 3},  {2, 4},  {2, 5},  {2, 6},  {2, 7},   // left
};
static_assert(std::size(kArenaHomeTiles) == 20);

const uint8_t kArenaEntryUnitOffsets[kArenaSideEntries] = {5, 3, 1, 2, 4};
static_assert(std::size(kArenaEntryUnitOffsets) == 5);

const ArenaSideStep kArenaSideSteps[kArenaSides] = {
    {0, -1, {3, 4}},
    {-1, 0, {0, 4}},
    {0, 1, {2, 4}},
    {1, 0, {1, 4}},
};
static_assert(std::size(kArenaSideSteps) == 4);

const uint8_t kArenaRetreatStep[2] = {2, 4};

const ArenaRosterNeighbours kArenaRosterNeighbours[kArenaRosterEntries] = {
    {14, 14, 19, 1}, {13, 13, 0, 2}, {12, 12, 1, 3}, {11, 11, 2, 4}, {10, 10, 3, 5},
    {6, 4, 19, 19},  {7, 5, 18, 18}, {8, 6, 17, 17}, {9, 7, 16, 16}, {10, 8, 15, 15},
    {4, 4, 11, 9},   {3, 3, 12, 10}, {2, 2, 13, 11}, {1, 1, 14, 12}, {0, 0, 15, 13},
    {14, 16, 9, 9},  {15, 17, 8, 8}, {16, 18, 7, 7}, {17, 19, 6, 6}, {18, 0, 5, 5},
};
static_assert(std::size(kArenaRosterNeighbours) == 20);

const uint8_t kArenaNextTeam[kArenaSides] = {2, 3, 1, 0};
static_assert(std::size(kArenaNextTeam) == 4);
const uint8_t kArenaPreviousTeam[kArenaSides] = {3, 2, 0, 1};
static_assert(std::size(kArenaPreviousTeam) == 4);
