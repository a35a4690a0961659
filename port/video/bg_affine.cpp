// The affine background (background 2 in display modes 1 and 2): a square
// map of one-byte entries naming 256-colour tiles, sampled along a line of
// the transformed plane.
#include "port/video/ppu_internal.h"

namespace {

// Screen base <= 62 KB plus a map of at most 16 KB, and character base
// <= 48 KB plus 256 tiles of 64 bytes, keep every read inside VRAM.
template <bool Wrap>
void DrawAffine(int32_t x, int32_t y, int32_t stepX, int32_t stepY, int size, const uint8_t* map,
                const uint8_t* chars, uint32_t* out, int width) {
  const int mask = size - 1;
  const int shift = __builtin_ctz(size >> 3);  // log2 of the map's tiles per row
  for (int c = 0; c < width; ++c, x += stepX, y += stepY) {
    int tx = x >> 8, ty = y >> 8;
    if constexpr (Wrap) {
      tx &= mask;
      ty &= mask;
    } else if (static_cast<unsigned>(tx) >= static_cast<unsigned>(size) ||
               static_cast<unsigned>(ty) >= static_cast<unsigned>(size)) {
      out[c] = 0;
      continue;
    }
    const uint8_t tile = map[((ty >> 3) << shift) + (tx >> 3)];
    out[c] = gPpuColours.bg8[chars[tile * 64 + (ty & 7) * 8 + (tx & 7)]];
  }
}

}  // namespace

void RenderAffineBgLine(int32_t x, int32_t y, uint32_t* out) {
  const uint8_t* regs = CurrentRegisters();
  const uint16_t control = Reg16(regs, kRegBgControl + 4);
  const int32_t stepX = static_cast<int16_t>(Reg16(regs, kRegBg2A));
  const int32_t stepY = static_cast<int16_t>(Reg16(regs, kRegBg2C));
  const int size = 128 << (control >> 14);
  const uint8_t* map = gPpuMemory.vram + ((control >> 8) & 0x1F) * 0x800;
  const uint8_t* chars = gPpuMemory.vram + ((control >> 2) & 3) * 0x4000;
  if (gPpuWide.active && gPpuWidth > 240) {
    // The picture's column 0 lies at the left extra: start that far before it.
    x -= gPpuWide.leftExtra * stepX;
    y -= gPpuWide.leftExtra * stepY;
  }
  if (control & 0x2000) {
    DrawAffine<true>(x, y, stepX, stepY, size, map, chars, out, gPpuWidth);
  } else {
    DrawAffine<false>(x, y, stepX, stepY, size, map, chars, out, gPpuWidth);
  }
}
