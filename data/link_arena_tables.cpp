/*
 * Holds the link arena's constant rows: sound ids, lobby buttons with their help lines, and two
 * action tables that each close with an extra row.
 */
#include "data/link_arena_tables.h"

#include <array>

const uint16_t kArenaSounds[kArenaSoundCount] = {108, 107, 106, 102};
static_assert(std::size(kArenaSounds) == kArenaSoundCount);

// Each button's home lies 24 pixels left of and 20 below the one before, from (120, 16) down to
// (24, 96).
const LobbyEntryDef kLobbyEntries[kLobbyEntryCount] = {
    {1816, -1, 120, 16},   // 0 team terminal
    {1817, 1818, 96, 36},  // 1 practice
    {1819, -1, 72, 56},    // 2 linked battle
    {1820, -1, 48, 76},    // 3 results
    {1821, -1, 24, 96},    // 4 rules
};
static_assert(std::size(kLobbyEntries) == kLobbyEntryCount);

// The + 1 makes room for the end row, so kTeamListTerminalRows counts only the five real actions.
const TeamListActionRow kTeamListTerminalActions[kTeamListTerminalRows + 1] = {
    {kTeamActionNewTeam, 1822, 1, 0, 1865, kTeamRowNewTeamPossible},   // 0
    {kTeamActionViewUnits, 1823, 0, 1, 1866, kTeamRowSomeTeamStored},  // 1
    {kTeamActionSwapFirst, 1824, 0, 0, 1867, kTeamRowAlways},          // 2
    {kTeamActionDelete, 1825, 0, 1, 1868, kTeamRowSomeTeamStored},     // 3
    {kTeamActionQuit, 1826, 0, 0, 1869, kTeamRowAlways},               // 4
    {kTeamActionNone, 0, 0, 1, 0, kTeamRowAlways},                     // end
};
static_assert(std::size(kTeamListTerminalActions) == kTeamListTerminalRows + 1);

// The end row's colours 0 and 1 are real data: practice mode reads them as entry 3.
const TeamListActionRow kTeamListBattleActions[kTeamListBattleRows + 1] = {
    {kTeamActionChooseTeam, 1827, 0, 1, 1871, kTeamRowAlways},  // 0
    {kTeamActionViewUnits, 1823, 0, 1, 1866, kTeamRowAlways},   // 1
    {kTeamActionQuit, 1826, 0, 1, 1869, kTeamRowAlways},        // 2
    {kTeamActionNone, 0, 0, 1, 0, kTeamRowAlways},              // end
};
static_assert(std::size(kTeamListBattleActions) == kTeamListBattleRows + 1);
