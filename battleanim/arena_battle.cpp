#include "battleanim/arena_battle.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the arena's death sound; only recorded.
void PlayArenaDeathSound() { NotBuilt("arena battle", "PlayArenaDeathSound", {}); }

// NOT BUILT YET: the arena's entry; only recorded.
void StartArenaBattleAnim() { NotBuilt("arena battle", "StartArenaBattleAnim", {}); }

// NOT BUILT YET: the arena's exit; only recorded.
void EndArenaBattleAnim() { NotBuilt("arena battle", "EndArenaBattleAnim", {}); }
