// A deliberately plain model of the console's picture unit, for differential
// tests of the scanline renderer: every output pixel is worked out on its own,
// straight from its line's registers and palettes and from VRAM and OAM, with
// no line buffers, tables or shortcuts. Slow, but easy to check by reading.
#pragma once

#include <cstdint>

#include "port/video/ppu.h"

constexpr int kReferenceLines = 160;
constexpr int kReferenceMaxWidth = 320;

// Renders one frame of 160 lines of W pixels, W = `width` when it is 1..319
// and 320 otherwise, into `out` (line L at out + L x W); returns W.
// `lineCallback` (may be null) runs before each line; the line is drawn from
// the I/O block and the palettes as they stand after it (palette writes
// between lines show from the next line on). VRAM and OAM are read as they
// stand after the last callback.
int RenderReferenceFrame(const PpuMemoryBinding& memory, int width, uint8_t layerSet,
                         PpuLineCallback lineCallback, uint32_t* out);

// A 15-bit console colour as a 32-bit picture pixel (R, G, B, A bytes).
uint32_t ReferenceColour(uint16_t colour);
