// The sprite sizes the display draws, by a sprite-table entry's shape and
// size bits.
#pragma once

// The picture's size in pixels of a sprite of `shape` (attribute 0's top
// two bits: square, wide, tall) and `size` (attribute 1's); false, and no
// size, for the fourth shape, which draws nothing.
bool SpriteShapeSize(int shape, int size, int* width, int* height);
