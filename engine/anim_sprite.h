// Animated sprites.
#pragma once

void ResetSpriteAnimPool();  // all 20 handles free
