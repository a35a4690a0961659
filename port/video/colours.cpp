// Colour tables: the two palettes converted to 32-bit pixels, kept up to
// date line by line so that palette writes between lines show from the next
// line on (colour gradients written by the line handlers).
#include <algorithm>
#include <cstring>

#include "port/video/ppu_internal.h"

PpuColourTables gPpuColours;

namespace {

constexpr int kPaletteEntries = 512;  // 256 background, then 256 sprite colours

// The palette as the tables were last converted from, and the changes found
// after each line's callback: (index << 16 | colour), lines in order.
uint16_t gSeen[kPaletteEntries];
uint32_t gChanges[kPaletteEntries * kPpuLines];
int gChangesEnd[kPpuLines];

void SetColour(int index, uint16_t colour) {
  const uint32_t pixel = BgrToAbgr(colour);
  if (index < 256) {
    if (index == 0) gPpuColours.backdrop = pixel;
    gPpuColours.bg4[index] = (index & 15) ? pixel : 0;
    gPpuColours.bg8[index] = index ? pixel : 0;
  } else {
    gPpuColours.spriteRgb[index - 256] = pixel & 0x00FFFFFFu;
  }
}

void ConvertFrom(const uint16_t* bg, const uint16_t* sprite) {
  std::copy_n(bg, 256, gSeen);
  std::copy_n(sprite, 256, gSeen + 256);
  for (int i = 0; i < kPaletteEntries; ++i) SetColour(i, gSeen[i]);
}

// Appends the entries of `live` that differ from gSeen[base..base+255].
int CollectChanges(const uint16_t* live, int base, int count) {
  uint16_t* seen = gSeen + base;
  if (std::memcmp(live, seen, 256 * sizeof(uint16_t)) == 0) return count;
  for (int i = 0; i < 256; ++i) {
    if (live[i] == seen[i]) continue;
    seen[i] = live[i];
    gChanges[count++] = static_cast<uint32_t>(base + i) << 16 | live[i];
  }
  return count;
}

}  // namespace

void ConvertPalettes() { ConvertFrom(gPpuMemory.backgroundPalette, gPpuMemory.spritePalette); }

void CapturePaletteLine(int line) {
  if (line == 0) {
    ConvertPalettes();
    gChangesEnd[0] = 0;
    return;
  }
  int count = gChangesEnd[line - 1];
  count = CollectChanges(gPpuMemory.backgroundPalette, 0, count);
  count = CollectChanges(gPpuMemory.spritePalette, 256, count);
  gChangesEnd[line] = count;
}

void ApplyPaletteLine(int line) {
  if (line == 0) return;
  for (int k = gChangesEnd[line - 1]; k < gChangesEnd[line]; ++k) {
    SetColour(static_cast<int>(gChanges[k] >> 16), static_cast<uint16_t>(gChanges[k]));
  }
}
