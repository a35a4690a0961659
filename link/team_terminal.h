// The team terminal "SIOTERM": the lobby's first mode. It strings together
// the team list, a choice of the game save whose units form the team, the
// preparations main menu run for the arena and the team name entry, which
// stores the team.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Script labels.
enum TeamTerminalLabel : uint16_t {
  kTeamTerminalAtList = 0,
  kTeamTerminalAtEnd = 1,
  kTeamTerminalAtBackToSlots = 2,
  kTeamTerminalAtSlots = 3,
  kTeamTerminalAtBackToList = 4,
  kTeamTerminalAtPreparations = 5,
};

constexpr int kTeamTerminalGameSlots = 3;

// The terminal proc's user area while the save-slot choice runs.
struct TeamTerminalState {
  int16_t titleId[kTeamTerminalGameSlots];       // the slot's chapter title, -1 when it cannot supply a team
  int8_t cursor;                                 // game slot
  int8_t lowest;                                 // lowest selectable slot; -1 when only one is
  int8_t highest;                                // highest selectable slot
  uint8_t plateVariant[kTeamTerminalGameSlots];  // the slot's title-plate palette flags, lit
};

extern const ProcCommand kTeamTerminalScript[];

// Stores the picked units under the name in the team slot.
void SaveArenaTeamFromMembers(const char* name, int teamSlot);

// One step of a cursor over `count` entries from this frame's Up and Down:
// entries whose value is negative are passed over; repeated keys stop at the
// limits, a fresh press goes round. The new cursor.
int MoveCursorSkippingEmpty(int cursor, int lower, int upper, const int16_t* values, int count);
