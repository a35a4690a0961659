#include "link/link_arena_state.h"

#include "port/core/not_built.h"

LinkArenaState gLinkArena;

// NOT BUILT YET: the arena screens' backgrounds are not drawn yet.
void ClearLinkArenaBackgrounds() { NotBuilt("link arena", "ClearLinkArenaBackgrounds"); }
