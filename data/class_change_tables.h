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
