#include "battleanim/arena_battle.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the arena's death sound; only recorded.
void PlayArenaDeathSound() { NotBuilt("arena battle", "PlayArenaDeathSound", {}); }
