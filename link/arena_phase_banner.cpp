#include "link/arena_phase_banner.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the arena's phase banner; recorded and ended at once, so the
// team's phase follows.
const ProcCommand kArenaPhaseBannerScript[] = {
    ProcCmdCall([](Proc*) { NotBuilt("arena phase banner", "PhaseBanner"); }),
    ProcCmdEnd(),
};

Proc* StartArenaPhaseBanner(Proc* parent) { return ProcSpawnBlocking(kArenaPhaseBannerScript, parent); }
