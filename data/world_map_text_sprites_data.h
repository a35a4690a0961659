// The sprite text box of the world map: the sprite list that shows its
// 224 by 32 pixels of sprite text tiles.
#pragma once

#include <cstdint>

// A count, then one {attribute 0, attribute 1, attribute 2} triple per
// sprite, relative to the box's origin.
constexpr int kWorldMapTextBoxSpriteCount = 4;
extern const uint16_t kWorldMapTextBoxSprites[1 + 3 * kWorldMapTextBoxSpriteCount];
