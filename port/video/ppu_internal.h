// Shared state and stages of the renderer; only port/video includes this.
#pragma once

#include <cstdint>
#include <cstring>

#include "port/core/io_registers.h"
#include "port/video/ppu.h"

constexpr uint32_t kPpuVramBytes = 0x18000;
constexpr uint32_t kSpriteTileBase = 0x10000;
constexpr int kSpriteCount = 128;

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline int32_t SignExtend28(uint32_t v) { return static_cast<int32_t>(v << 4) >> 4; }

// Tile rows with their pixels in reverse order, so a mirrored tile draws
// through the same code as a plain one.
inline uint32_t MirrorRow4(uint32_t row) {
  row = __builtin_bswap32(row);
  return ((row >> 4) & 0x0F0F0F0Fu) | ((row & 0x0F0F0F0Fu) << 4);
}
inline uint64_t MirrorRow8(uint64_t row) { return __builtin_bswap64(row); }

// The binding (never null after construction) and the output geometry.
extern PpuMemoryBinding gPpuMemory;
extern int gPpuWidth;
extern int gPpuStride;

// The register block of the line being drawn, or null outside a line.
extern thread_local const uint8_t* tPpuCurrentRegisters;
// One byte per column: 1 where a sprite-window sprite covers it.
extern thread_local uint8_t tSpriteWindowMask[kPpuMaxLineWidth];

inline const uint8_t* CurrentRegisters() {
  return tPpuCurrentRegisters ? tPpuCurrentRegisters : gPpuMemory.io;
}
// A register of a bound or snapshot register block (offsets from io_registers.h).
inline uint16_t Reg16(const uint8_t* regs, uint32_t offset) { return Load16(regs + offset); }

// Colour tables (colours.cpp). Background tables hold 32-bit pixels with 0 in
// the slots of transparent colour indices, so line renderers write every
// column without a test: bg4 zeroes index 0 of each 16-colour bank, bg8 only
// entry 0. Sprite colours hold red, green and blue only (alpha 0): the sprite
// line puts its layer key in the top byte.
struct PpuColourTables {
  uint32_t backdrop;
  uint32_t bg4[256];
  uint32_t bg8[256];
  uint32_t spriteRgb[256];
};
extern PpuColourTables gPpuColours;

void ConvertPalettes();
// With a line callback: record after line L's callback which palette colours
// changed since the previous line, then apply them before drawing line L.
void CapturePaletteLine(int line);
void ApplyPaletteLine(int line);

// Composition keys, in the top byte of a packed pixel: lower is in front.
// 0x40 | priority << 4 | slot << 1 | semi-transparent; slot 0 is the sprite
// layer, 1..4 backgrounds 0..3; the backdrop (slot 7) is behind everything.
// Packed pixels stay below 2^31 so that signed compares order them.
constexpr uint32_t kKeyBase = 0x40;
constexpr uint32_t kBackdropKey = 0x7E;
inline uint32_t BgKey(int bg, int priority) { return (kKeyBase | priority << 4 | (bg + 1) << 1) << 24; }
inline uint32_t SpriteKey(int priority, bool semiTransparent) {
  return (kKeyBase | priority << 4 | (semiTransparent ? 1 : 0)) << 24;
}

// Line renderers. Each writes columns 0..W-1 of its line, 0 where
// transparent; a text background line may also write the kLineSlack columns
// on either side, which its buffer must have.
constexpr int kLineSlack = 8;
void RenderTextBgLine(int bg, int line, uint32_t* out);
void RenderAffineBgLine(int32_t x, int32_t y, uint32_t* out);

// Sprites: decode the attribute memory once per frame (it cannot change
// while the lines are drawn), then draw line by line. The sprite line holds
// packed pixels (colour | key) and 0 where no sprite is; it is only written
// when some sprite crosses the line.
struct SpriteLineResult {
  bool drawn;            // the sprite line was written
  bool semiTransparent;  // it may hold semi-transparent pixels
};
void PrepareSpriteFrame();
SpriteLineResult RenderSpriteLine(int line, bool oneDimensional, uint32_t* out);

// Combines the layer lines of line L into W output pixels. `sprites.drawn`
// false means the sprite line holds nothing for this line.
void ComposeScanline(int line, const uint32_t* const bgLines[4], const uint32_t* spriteLine,
                     SpriteLineResult sprites, uint16_t displayControl);
