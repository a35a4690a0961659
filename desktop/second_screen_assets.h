// The game's console-format assets turned into what the second screen draws
// with: 8 x 8 map tiles into the map picture and the game's encoded texts
// into plain ASCII for its 8 x 8 font.
#pragma once

#include <cstdint>

// Pixels are 0xAABBGGRR; a console colour widens each 5-bit channel by
// repeating its top bits (the renderer rounds differently on purpose).
constexpr uint32_t OverlayColour(uint16_t bgr555) {
  const uint32_t r = bgr555 & 31u;
  const uint32_t g = (bgr555 >> 5) & 31u;
  const uint32_t b = (bgr555 >> 10) & 31u;
  return 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((r << 3) | (r >> 2));
}

// One 8 x 8 tile at pixel (x, y) of the map picture; entries below 0x6000
// (palettes 0 to 5) draw black.
void DrawOverlayMapTile(int x, int y, uint16_t entry);

// Frame 0..2 of a unit's map sprite in palette variant 0 player, 1 other
// army, 2 enemy, 3 fourth side, 4 grey: width x height pixels, or null.
// Textures are cached per sprite id and variant until the pool fills.
const uint32_t* BuildUnitSpriteTexture(int spriteId, int variant, int frame, int* width, int* height);
void ClearUnitSpriteTextures();

// At most length - 1 characters and a NUL; empty for ids of 0 or less.
void TransliterateGameText(char* buffer, int length, int textId);

// The decoder behind TransliterateGameText (the game's own unless a test
// swaps it); null restores the game's own.
using OverlayTextDecoder = char* (*)(int id, char* buffer);
void SetOverlayTextDecoder(OverlayTextDecoder decoder);
void ClearOverlayTextCache();
