// The team terminal "SIOTERM": builds a link arena team from a game save's
// units.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kTeamTerminalScript[];

// Stores the picked units under the name in the team slot.
void SaveArenaTeamFromMembers(const char* name, int teamSlot);
