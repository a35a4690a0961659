// A sprite-table entry as the renderer reads it, and the colour index it
// draws at each pixel of its box: the one rule the renderer draws by and
// that readers of the picture (which pixel shows which palette colour) use
// too, regular and affine sprites alike.
#pragma once

#include <cstdint>

struct SpriteEntry {
  int16_t y;                    // Y of the entry, 0-255
  int16_t x;                    // X of the entry, 0-511
  int16_t boxWidth, boxHeight;  // the area it covers: twice its size when affine and double-size
  int16_t width, height;        // the picture's own size
  uint16_t tile;
  uint8_t bank;            // the attribute's palette bank (unused by 256-colour sprites)
  uint8_t priority;        // 0-3
  uint8_t mode;            // 0 normal, 1 semi-transparent, 2 a shape of the sprite window
  int16_t pa, pb, pc, pd;  // the affine group's parameters, 8.8
  bool affine, bpp8, hflip, vflip, mosaic;
};

// Decodes entry `n` of the 128 in `oam`; false when it is not drawn at all
// (a regular sprite hidden, or a shape of no size).
bool DecodeSpriteEntry(const uint8_t* oam, int n, SpriteEntry* s);

// The picture's pixel an affine sprite samples at (dx, dy) from its box's
// centre; outside the picture unless below (width, height).
inline void AffineSpriteSource(const SpriteEntry& s, int dx, int dy, int* tx, int* ty) {
  *tx = ((dx * s.pa + dy * s.pb) >> 8) + s.width / 2;
  *ty = ((dx * s.pc + dy * s.pd) >> 8) + s.height / 2;
}

// The colour index (0: transparent) the sprite draws at (column, row) of
// its box, its tiles read from `vram` (96 KB) in the display's one- or
// two-dimensional layout; mosaic left out.
int SpriteBoxTexel(const SpriteEntry& s, const uint8_t* vram, int column, int row, bool oneDimensional);
