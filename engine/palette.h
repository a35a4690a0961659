// The palette buffer: 512 colours (palettes 0-15 backgrounds, 16-31 sprites)
// that the vertical-blank routine copies to palette RAM on request.
#pragma once

#include <cstdint>

constexpr int kPaletteBufferColors = 512;

extern uint16_t gPaletteBuffer[kPaletteBufferColors];

void LoadPaletteData(const void* source, int byteOffset, int size);  // into the buffer; upload requested
