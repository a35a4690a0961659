#include "link/link_arena.h"

// NOT BUILT YET: the link arena never runs.
bool IsLinkArenaMode() { return false; }
