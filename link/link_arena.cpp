#include "link/link_arena.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the link arena never runs.
bool IsLinkArenaMode() { return NotBuiltAnswer("link arena", "IsLinkArenaMode", 0) != 0; }
