#include "screens/arena.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the suspend save from an event.
void SuspendSaveFromEvent() { NotBuilt("suspend save", "SuspendSaveFromEvent"); }

// NOT BUILT YET: the arena screen; the call is noted and the visit ends at
// once.
void StartArena() { NotBuilt("arena screen", "StartArena"); }

// NOT BUILT YET: the arena's aftermath after a resume; the call is noted.
void StartArenaResume() { NotBuilt("arena", "StartArenaResume"); }
