// Text (tile-map) backgrounds: one line of 16- or 256-colour tiles from a
// map of 32x32-entry screen blocks, with scrolling, wrap-around, flips and
// mosaic.
#include <algorithm>
#include <cstring>

#include "port/video/ppu_internal.h"

namespace {

// What stays the same across one background line.
struct TextLine {
  const uint8_t* vram;
  uint32_t charBase;
  uint32_t mapRow[2];  // map row address in the left and right screen block
  uint32_t xMask;      // map width - 1
  int fy;              // row within the tile
  const uint32_t* colours;
};

// Screen base <= 62 KB plus four 2 KB blocks keeps every map read inside VRAM.
uint16_t MapEntry(const TextLine& t, uint32_t x) {
  return Load16(t.vram + t.mapRow[x >> 8] + ((x >> 3) & 31) * 2);
}

// The tile row of a map entry, mirrored when the entry says so; 0 (all
// transparent) when the row lies past the end of VRAM.
template <bool Bpp8>
[[gnu::always_inline]] inline uint64_t TileRow(const TextLine& t, uint16_t entry) {
  const int row = (entry & 0x800) ? 7 - t.fy : t.fy;
  const uint32_t address = t.charBase + (entry & 0x3FF) * (Bpp8 ? 64 : 32) + row * (Bpp8 ? 8 : 4);
  if (address >= kPpuVramBytes) return 0;
  if constexpr (Bpp8) {
    const uint64_t bits = Load64(t.vram + address);
    return (entry & 0x400) ? MirrorRow8(bits) : bits;
  } else {
    const uint32_t bits = Load32(t.vram + address);
    return (entry & 0x400) ? MirrorRow4(bits) : bits;
  }
}

template <bool Bpp8>
const uint32_t* TileColours(const TextLine& t, uint16_t entry) {
  return Bpp8 ? t.colours : t.colours + ((entry >> 12) << 4);
}

template <bool Bpp8>
uint32_t Pixel(const uint32_t* colours, uint64_t bits, int fx) {
  return colours[Bpp8 ? (bits >> (fx * 8)) & 0xFF : (bits >> (fx * 4)) & 0xF];
}

// Columns [0, count) from map x onwards, as whole tiles from the one that
// holds column 0: the first and the last tile spill up to 7 columns into the
// line's slack, which the caller clears or ignores.
template <bool Bpp8>
void DrawSpan(const TextLine& t, uint32_t x, int count, uint32_t* out) {
  const int first = x & 7;
  out -= first;
  x -= first;
  for (int c = -first; c < count; c += 8, out += 8, x = (x + 8) & t.xMask) {
    const uint16_t entry = MapEntry(t, x);
    const uint64_t bits = TileRow<Bpp8>(t, entry);
    const uint32_t* colours = TileColours<Bpp8>(t, entry);
#pragma GCC unroll 8
    for (int fx = 0; fx < 8; ++fx) out[fx] = Pixel<Bpp8>(colours, bits, fx);
  }
}

// Mosaic: each block of `blockWidth` columns, aligned to the picture's left
// edge, repeats the pixel of its first column.
template <bool Bpp8>
void DrawMosaicSpan(const TextLine& t, uint32_t scrollX, int count, int blockWidth, uint32_t* out) {
  for (int c = 0; c < count; c += blockWidth) {
    const uint32_t x = (c + scrollX) & t.xMask;
    const uint16_t entry = MapEntry(t, x);
    const uint32_t pixel = Pixel<Bpp8>(TileColours<Bpp8>(t, entry), TileRow<Bpp8>(t, entry), x & 7);
    std::fill_n(out + c, std::min(blockWidth, count - c), pixel);
  }
}

// The side columns of a wide frame, from the background's source map: the
// picture's scroll since the source's origin was measured moves it along.
template <bool Bpp8>
void DrawSourceColumns(const TextLine& t, const PpuWideSource& source, int line, uint32_t scrollX,
                       uint32_t scrollY, int c0, int c1, uint32_t* out) {
  const auto signed9 = [](int32_t v) { return (v & 511) >= 256 ? (v & 511) - 512 : (v & 511); };
  const int32_t dH = signed9(static_cast<int32_t>(scrollX) - source.referenceH);
  const int32_t dV = signed9(static_cast<int32_t>(scrollY) - source.referenceV);
  const int32_t y = line + source.originY + dV;
  if (y < 0 || y >= source.height * 8) return;
  const uint16_t* row = source.tileMap + (y >> 3) * source.width;
  TextLine s = t;
  s.fy = y & 7;
  const int32_t left = dH + source.originX - gPpuWide.leftExtra;
  for (int c = c0; c < c1; ++c) {
    const int32_t x = c + left;
    if (x < 0 || x >= source.width * 8) continue;
    const uint16_t entry = row[x >> 3];
    out[c] = Pixel<Bpp8>(TileColours<Bpp8>(s, entry), TileRow<Bpp8>(s, entry), x & 7);
  }
}

// A line of a wide frame: the 240-pixel picture shifted right by the left
// extra, and beside it the background's source map when it has one.
void DrawWideLine(const TextLine& t, int bg, int line, uint32_t scrollX, uint32_t scrollY, int blockWidth,
                  bool bpp8, uint32_t* out) {
  const int width = gPpuWidth;
  const int lx = gPpuWide.leftExtra;
  const int first = std::max(0, lx), last = std::min(width, lx + 240);
  if (first < last) {
    // Drawn from the picture's column 0 so that mosaic blocks and tiles keep
    // their places; the columns left of the frame fall into the slack or are
    // cleared below.
    uint32_t* picture = out + lx;
    if (blockWidth > 1) {
      (bpp8 ? DrawMosaicSpan<true> : DrawMosaicSpan<false>)(t, scrollX, last - lx, blockWidth, picture);
    } else {
      (bpp8 ? DrawSpan<true> : DrawSpan<false>)(t, scrollX & t.xMask, last - lx, picture);
    }
  }
  std::fill(out, out + first, 0u);
  std::fill(out + std::max(first, last), out + width, 0u);
  const PpuWideSource& source = gPpuWide.sources[bg];
  if (!source.tileMap) return;
  (bpp8 ? DrawSourceColumns<true> : DrawSourceColumns<false>)(t, source, line, scrollX, scrollY, 0, first,
                                                              out);
  (bpp8 ? DrawSourceColumns<true> : DrawSourceColumns<false>)(t, source, line, scrollX, scrollY,
                                                              std::max(first, last), width, out);
}

}  // namespace

void RenderTextBgLine(int bg, int line, uint32_t* out) {
  const uint8_t* regs = CurrentRegisters();
  const uint16_t control = Reg16(regs, kRegBgControl + 2 * bg);
  const uint32_t scrollX = Reg16(regs, kRegBgOffset + 4 * bg) & 0x1FF;
  const uint32_t scrollY = Reg16(regs, kRegBgOffset + 4 * bg + 2) & 0x1FF;
  const uint16_t mosaic = Reg16(regs, kRegMosaic);

  int blockWidth = 1;
  int mapLine = line;
  if (control & 0x40) {
    blockWidth = (mosaic & 0xF) + 1;
    const int blockHeight = ((mosaic >> 4) & 0xF) + 1;
    mapLine = line - line % blockHeight;
  }

  const int size = control >> 14;
  const bool wide = size & 1;
  const bool tall = size & 2;
  const uint32_t y = (mapLine + scrollY) & (tall ? 511 : 255);
  const uint32_t blockRow = y >= 256 ? (wide ? 2 : 1) : 0;
  const uint32_t screenBase = ((control >> 8) & 0x1F) * 0x800;
  const uint32_t rowOffset = ((y >> 3) & 31) * 64;

  TextLine t;
  t.vram = gPpuMemory.vram;
  t.charBase = ((control >> 2) & 3) * 0x4000;
  t.mapRow[0] = screenBase + blockRow * 0x800 + rowOffset;
  t.mapRow[1] = t.mapRow[0] + 0x800;
  t.xMask = wide ? 511 : 255;
  t.fy = y & 7;
  const bool bpp8 = control & 0x80;
  t.colours = bpp8 ? gPpuColours.bg8 : gPpuColours.bg4;

  const int width = gPpuWidth;
  if (gPpuWide.active) {
    DrawWideLine(t, bg, line, scrollX, scrollY, blockWidth, bpp8, out);
    return;
  }
  // Kept: a 256-wide map is drawn over at most the console's 240 columns.
  const int count = wide ? width : std::min(240, width);
  if (blockWidth > 1) {
    (bpp8 ? DrawMosaicSpan<true> : DrawMosaicSpan<false>)(t, scrollX, count, blockWidth, out);
  } else {
    (bpp8 ? DrawSpan<true> : DrawSpan<false>)(t, scrollX & t.xMask, count, out);
  }
  std::fill(out + count, out + width, 0u);
}
