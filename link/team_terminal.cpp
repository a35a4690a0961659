#include "link/team_terminal.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the team terminal; recorded, and it ends at once so the
// lobby comes back.
const ProcCommand kTeamTerminalScript[] = {
    ProcCmdName("SIOTERM"),
    ProcCmdCall([](Proc*) { NotBuilt("team terminal", "SIOTERM"); }),
    ProcCmdEnd(),
};
