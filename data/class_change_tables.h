// Tables of the class-change screens: the messages the trainees' class change
// opens with and the small sprite font class names are written in.
#pragma once

#include <cstdint>

// Three message rows per step, one per trainee (k 0, 1, 2); -1 no message.
constexpr int kClassChangeTrainees = 3;
constexpr int kClassChangeMessageSteps = 5;
extern const int16_t ClassChangeMessageTable[kClassChangeTrainees * kClassChangeMessageSteps];

// A glyph of the small sprite font class names are written in.
struct ClassNameGlyph {
  const uint16_t* sprites;  // a count, then three attribute words per object; null for none
  int8_t left;              // edges in pixels
  int8_t right;
  uint8_t top;  // y offset
};

// 'A'-'Z', then 'a'-'z', then '.'.
constexpr int kClassNameGlyphCount = 53;
extern const ClassNameGlyph ClassNameGlyphs[kClassNameGlyphCount];

// Pictures the class choice screen shares with the class reel: the window's
// tiles and its map block, and the class-name font's tiles.
constexpr uint32_t kClassWindowTilesRom = 0x08B0DBEC;
constexpr uint32_t kClassWindowBlockRom = 0x08B0DD64;
constexpr uint32_t kClassNameFontTilesRom = 0x08B0DECD;
// The class choice's name font colours: sprite palettes 4 and 5, 64 bytes.
constexpr uint32_t kClassNameFontColorsRom = 0x08B0E1CD;
constexpr int kClassNameFontFirstPalette = 16 + 4;  // sprite palettes 4 and 5
constexpr int kClassNameFontColors = 32;
