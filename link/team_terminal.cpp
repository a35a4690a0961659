#include "link/team_terminal.h"

#include "port/core/not_built.h"

// NOT BUILT YET: storing a team; the name's first byte and the slot are
// recorded, nothing is written.
void SaveArenaTeamFromMembers(const char* name, int teamSlot) {
  NotBuilt("team terminal", "SaveArenaTeamFromMembers", {static_cast<unsigned char>(name[0]), teamSlot});
}
