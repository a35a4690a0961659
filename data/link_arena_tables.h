// The link arena's program tables: the lobby's entries, the arena's four
// sounds and the team list's action rows.
#pragma once

#include <cstdint>

// The arena's sounds, by index: refused, back, decide, cursor.
constexpr int kArenaSoundCount = 4;
extern const uint16_t kArenaSounds[kArenaSoundCount];

// One lobby entry (arena mode): its help lines and its button's home.
struct LobbyEntryDef {
  int16_t helpLine0;  // message ids; -1: nothing on the line
  int16_t helpLine1;
  int16_t homeX;  // pixels
  int16_t homeY;
};
constexpr int kLobbyEntryCount = 5;
extern const LobbyEntryDef kLobbyEntries[kLobbyEntryCount];
constexpr int kLobbyNoTeamHelp = 1815;  // every entry's first line before a team is saved

// What a team list action row does.
enum TeamListAction : uint8_t {
  kTeamActionNone = 0,
  kTeamActionNewTeam = 1,
  kTeamActionChooseTeam = 2,
  kTeamActionViewUnits = 3,
  kTeamActionSwapFirst = 4,
  kTeamActionSwapSecond = 5,
  kTeamActionDelete = 6,
  kTeamActionQuit = 7,
  kTeamActionPracticeEntry = 8,
};

// When an action row may be chosen.
enum TeamListAvailability : uint8_t {
  kTeamRowAlways = 0,
  kTeamRowNewTeamPossible = 1,  // some game has progress and a team slot is empty
  kTeamRowSomeTeamStored = 2,
};

struct TeamListActionRow {
  uint8_t action;  // TeamListAction
  uint16_t helpId;
  uint8_t storedColor;  // the team names' palette while the row is current
  uint8_t emptyColor;
  uint32_t labelId;  // 0 ends the table
  uint8_t availability;
};

// The team terminal's rows and the battle modes' rows, each ended by a row
// with label 0 (the practice mode reads its colours for its fourth entry).
constexpr int kTeamListTerminalRows = 5;
constexpr int kTeamListBattleRows = 3;
extern const TeamListActionRow kTeamListTerminalActions[kTeamListTerminalRows + 1];
extern const TeamListActionRow kTeamListBattleActions[kTeamListBattleRows + 1];
