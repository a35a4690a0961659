#include "link/arena_modes.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the results and the rules screen. Each is recorded and ends at once, so the lobby comes
// back.
const ProcCommand kResultsScript[] = {
    ProcCmdName("SIORESULT"),
    ProcCmdCall([](Proc*) { NotBuilt("arena modes", "SIORESULT"); }),
    ProcCmdEnd(),
};

const ProcCommand kRulesScreenScript[] = {
    ProcCmdCall([](Proc*) { NotBuilt("arena modes", "RulesScreen"); }),
    ProcCmdEnd(),
};
