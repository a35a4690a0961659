/*
 * Supplies the arena screens' animation and picture tables. A colour cycle row names the palette
 * colours to change and how to index its 16-colour table; two of the kinds go through the triangle
 * waves.
 */
#include "data/arena_frame_tables.h"

#include <array>

// Values stay within 0..15, so each is a valid index into 16 colours. The reverse wave is 15 minus
// this one at every step.
const uint8_t kArenaTriangle[] = {
    0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,  4,  3,  2,  1,  0,
};
static_assert(std::size(kArenaTriangle) == kArenaTriangleSteps);

const uint8_t kArenaReverseTriangle[] = {
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,  4,  3,  2,  1,  0,
    0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
};
static_assert(std::size(kArenaReverseTriangle) == kArenaTriangleSteps);

// Rows follow the order of ArenaColorCycle. Row 0 covers palette colours 33 to 47; at t = 3 its
// last colour, i = 14, takes table entry (3 + 14) mod 16 = 1.
const ArenaColorCycleRow kArenaColorCycles[] = {
    {33, 15, kArenaCycleRolling, 0x087CE5E8},          // standings backdrop
    {305, 15, kArenaCycleRolling, 0x087CE5E8},         // result highlight
    {401, 15, kArenaCycleRolling, 0x087CE5E8},         // link player markers
    {411, 5, kArenaCycleRolling, 0x087CE608},          // name-entry cursor
    {318, 1, kArenaCycleTriangle, 0x087CE628},         // team list panel, practice
    {398, 1, kArenaCycleReverseTriangle, 0x087CE5C8},  // team list panel, other modes
    {398, 1, kArenaCycleQuarterClock, 0x08AE5194},     // team list start prompt
    {366, 1, kArenaCycleByStep, 0x087CE608},           // selection burst
};
static_assert(std::size(kArenaColorCycles) == kArenaColorCycleCount);

const uint16_t kArenaLobbyButtonAttributes[] = {0x5400, 0x4400, 0x3000, 0x4000};
static_assert(std::size(kArenaLobbyButtonAttributes) == kArenaLobbyButtonStates);

// Rests at 0 for steps 0 to 6 and at 4 for steps 16 to 22; step 31 is 1, so the wrap to step 0 is
// smooth.
const uint8_t kArenaCoveredMarkerBob[] = {
    0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1,
};
static_assert(std::size(kArenaCoveredMarkerBob) == kArenaCoveredMarkerSteps);

const uint8_t kArenaTitleByMode[] = {
    kArenaTitleTerminal,     kArenaTitlePracticeList, kArenaTitleLinkedList,
    kArenaTitlePracticeList, kArenaTitleRules,
};
static_assert(std::size(kArenaTitleByMode) == kArenaLobbyModes);
