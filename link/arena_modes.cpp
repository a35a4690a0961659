#include "link/arena_modes.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the practice and linked battles, the results and the rules
// screen. Each is recorded and ends at once, so the lobby comes back.
const ProcCommand kPracticeModeScript[] = {
    ProcCmdName("SIOPRA"),
    ProcCmdCall([](Proc*) { NotBuilt("arena modes", "SIOPRA"); }),
    ProcCmdEnd(),
};

const ProcCommand kLinkedModeScript[] = {
    ProcCmdName("SIOBAT"),
    ProcCmdCall([](Proc*) { NotBuilt("arena modes", "SIOBAT"); }),
    ProcCmdEnd(),
};

const ProcCommand kResultsScript[] = {
    ProcCmdName("SIORESULT"),
    ProcCmdCall([](Proc*) { NotBuilt("arena modes", "SIORESULT"); }),
    ProcCmdEnd(),
};

const ProcCommand kRulesScreenScript[] = {
    ProcCmdCall([](Proc*) { NotBuilt("arena modes", "RulesScreen"); }),
    ProcCmdEnd(),
};
