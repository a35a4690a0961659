// The team terminal: builds a link arena team from a game save's units.
#pragma once

// Stores the picked units under the name in the team slot.
void SaveArenaTeamFromMembers(const char* name, int teamSlot);
