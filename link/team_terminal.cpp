#include "link/team_terminal.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the team terminal; recorded, and it ends at once so the
// lobby comes back.
const ProcCommand kTeamTerminalScript[] = {
    ProcCmdName("SIOTERM"),
    ProcCmdCall([](Proc*) { NotBuilt("team terminal", "SIOTERM"); }),
    ProcCmdEnd(),
};

// NOT BUILT YET: storing a team; the name's first byte and the slot are
// recorded, nothing is written.
void SaveArenaTeamFromMembers(const char* name, int teamSlot) {
  NotBuilt("team terminal", "SaveArenaTeamFromMembers", {static_cast<unsigned char>(name[0]), teamSlot});
}
