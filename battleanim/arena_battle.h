// The arena's own touches on the battle scene.
#pragma once

void PlayArenaDeathSound();  // the crowd's answer to a death, in arena battles only
