// The world map's sprite data per class: where each class's walking
// graphics and their animation lie in the ROM.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kWorldMapClassSpriteCount = 127;  // class ids 1..127
constexpr int kWorldMapFirstSpriteClass = 1;
constexpr int kWorldMapLastSpriteClass = 127;

struct WorldMapClassSprite {
  uint32_t graphics;  // ROM address: compressed tiles of every walking frame
  uint32_t zero04;
  uint32_t animation;  // ROM address: the animation file of the four walks
  uint32_t zero0C;
};
static_assert(sizeof(WorldMapClassSprite) == 16);
static_assert(offsetof(WorldMapClassSprite, animation) == 8);

// Entry c - 1 for class c.
extern const WorldMapClassSprite kWorldMapClassSpriteTable[kWorldMapClassSpriteCount];
