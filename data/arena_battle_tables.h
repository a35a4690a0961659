// The arena battle's tables: which team stands on which side of the map as
// each console sees it, the teams' home tiles, the roster cursor's moves and
// the order in which the teams take their turns.
#pragma once

#include <cstdint>

constexpr int kArenaSides = 4;        // screen slots: 0 bottom, 1 right, 2 top, 3 left
constexpr int kArenaSideEntries = 5;  // roster entries per side
constexpr int kArenaRosterEntries = kArenaSides * kArenaSideEntries;

// The team standing on each screen slot, by the console's own position.
extern const uint8_t kArenaSlotTeams[kArenaSides][kArenaSides];

struct ArenaTile {
  uint8_t x;
  uint8_t y;
};
// Home tile of each roster entry (slot * 5 + k).
extern const ArenaTile kArenaHomeTiles[kArenaRosterEntries];
// Roster entry k of a side holds the team's unit id + this.
extern const uint8_t kArenaEntryUnitOffsets[kArenaSideEntries];

// One tile towards the centre, per slot, and the one-step movement script
// that walks it.
struct ArenaSideStep {
  int8_t dx;
  int8_t dy;
  uint8_t script[2];
};
extern const ArenaSideStep kArenaSideSteps[kArenaSides];
// The retreat's step: one tile down.
extern const uint8_t kArenaRetreatStep[2];

struct ArenaRosterNeighbours {
  uint8_t up;
  uint8_t down;
  uint8_t left;
  uint8_t right;
};
extern const ArenaRosterNeighbours kArenaRosterNeighbours[kArenaRosterEntries];

// Turn order: bottom, right, top, left as every console sees it.
extern const uint8_t kArenaNextTeam[kArenaSides];
extern const uint8_t kArenaPreviousTeam[kArenaSides];
