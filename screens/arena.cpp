#include "screens/arena.h"

#include "port/core/log.h"

// NOT BUILT YET: the suspend save from an event.
void SuspendSaveFromEvent() {}

// NOT BUILT YET: the arena screen; the call is noted and the visit ends at
// once.
void StartArena() { LogWarning("arena screen: not built yet"); }
