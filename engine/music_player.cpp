#include "engine/music_player.h"

// NOT BUILT YET: sound start-up.
void SoundInit() {}
// NOT BUILT YET: the per-frame mix.
void SoundVSync() {}
