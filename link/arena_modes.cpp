#include "link/arena_modes.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the practice and linked battles. Each is recorded and ends
// at once, so the lobby comes back.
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
