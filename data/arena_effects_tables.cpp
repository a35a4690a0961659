/*
 * Holds the placement tables for the arena's score panels, pop-ups and standings screen, indexed
 * by screen slot, hop step, team count or team.
 */
#include "data/arena_effects_tables.h"

#include <array>

const ArenaPanelPlace kArenaPanelPlaces[kArenaSlots] = {{1, 16}, {23, 16}, {23, 1}, {1, 1}};
static_assert(std::size(kArenaPanelPlaces) == 4);

const ArenaPixelOffset kArenaPopupStartOffsets[kArenaSlots] = {{0, -20}, {-16, 0}, {0, 12}, {16, 0}};
static_assert(std::size(kArenaPopupStartOffsets) == 4);

// The y values sum to 0 and the x values to 19, so when applied one after another they end at the
// starting height, 19 pixels to the side.
const ArenaPixelOffset kArenaHopOffsets[kArenaHopSteps] = {
    {0, 0}, {0, -1}, {1, 3},  {1, 3},  {1, 2},  {1, 2},  {1, 1},  {1, 0}, {2, 0}, {2, 0},
    {2, 0}, {1, 0},  {1, -1}, {1, -2}, {1, -2}, {1, -3}, {1, -3}, {1, 1}, {0, 0},
};
static_assert(std::size(kArenaHopOffsets) == 19);

// The first index is the team count less 2: three teams use row 1.
const uint8_t kArenaStandingsBandRows[kArenaMaxTeams - kArenaMinTeams + 1][kArenaMaxTeams] = {
    {7, 13, 0, 0},
    {5, 10, 15, 0},
    {2, 7, 12, 17},
};
static_assert(std::size(kArenaStandingsBandRows) == 3);

const uint8_t kArenaTeamBadgeTiles[kArenaMaxTeams] = {0, 9, 18, 64};
static_assert(std::size(kArenaTeamBadgeTiles) == 4);
