#include "engine/anim_sprite.h"

// NOT BUILT YET: the animated sprite pool.
void ResetSpriteAnimPool() {}
