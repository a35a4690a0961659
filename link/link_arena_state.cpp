#include "link/link_arena_state.h"

LinkArenaState gLinkArena;
