// The map sprite's flight at the opening and closing of a battle scene: by
// flight direction 0..7, the ROM addresses of its LZ77 graphics and of its
// animation scripts. A 0 stands where there is no entry: at near distance
// and in one-sided scenes only the even directions have a sprite.
#pragma once

#include <cstdint>

struct MapSpriteFlightRow {
  uint32_t graphicsNear;  // distance modes 0 and 4
  uint32_t graphicsFar;   // distance modes 1-3
  uint32_t scriptNearIn;  // modes 0 and 4
  uint32_t scriptNearOut;
  uint32_t scriptLeftIn;  // modes 1 and 2, the left unit
  uint32_t scriptLeftOut;
  uint32_t scriptRightIn;  // modes 1-3, the right unit
  uint32_t scriptRightOut;
};

constexpr int kMapSpriteFlightDirections = 8;
extern const MapSpriteFlightRow kMapSpriteFlightRows[kMapSpriteFlightDirections];

constexpr uint32_t kMapSpriteFlightPalette = 0x080DD5A4;  // 16 colours
