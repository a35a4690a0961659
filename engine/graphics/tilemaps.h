// Tile numbers and tilemap blocks written into the 32 x 32 map buffers.
// Tilemap blocks with a header hold width - 1, height - 1, then width x
// height entries, rows stored from the bottom row up.
#pragma once

#include <cstdint>

constexpr int kMapBufferWidth = 32;
constexpr int kTileBytes = 32;  // one 16-colour tile

// `added` is added to each entry with 16-bit wrap.
void PutTileIndexRect(uint16_t* map, int firstTile, int width, int height);
void PutTileIndexRectClipped(uint16_t* map, int x, int y, int firstTile, int width, int height);
void PutTilemapClipped(uint16_t* map, int x, int y, int added, int frameWidth, int frameHeight,
                       const uint16_t* sheet, int frame);
void PutTilemapWithHeaderClipped(uint16_t* map, int x, int y, int added, int frameWidth, int frameHeight,
                                 const uint8_t* sheet, int frame);
void FillTileBlock(uint16_t* map, int width, int height, uint16_t value);  // (width + 1) x (height + 1)
void CopyTilemapBlock(const uint16_t* source, uint16_t* destination, int width, int height);
void CopyTileBlockWithBase(uint16_t* destination, const uint8_t* block, int added);
void CopyTilemapAddingBase(const uint16_t* source, uint16_t* destination, int size, int added);
