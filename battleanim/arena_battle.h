// The arena's own touches on the battle scene.
#pragma once

void PlayArenaDeathSound();   // the crowd's answer to a death, in arena battles only
void StartArenaBattleAnim();  // the arena's variant of BeginBattleAnim
void EndArenaBattleAnim();    // the arena's variant of the way out
