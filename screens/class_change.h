// The class-change flow ("ccramify"): the screens that promote a unit, run
// as the blocking child of a promotion start process.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct ClassChangeFlowProc {
  uint8_t state;
  uint8_t character;
  uint8_t value;  // 1, 2 or 15 from the requester; kept, not read
  uint8_t chosenClass;
};

extern const ProcCommand kClassChangeFlowScript[];

// Clears the requester's state and runs the flow as its blocking child; when
// the flow ends the requester's state is 2.
void StartPromotionFromItem(Proc* requester, int character, int value);

// A glyph of the small sprite font that class names are written in.
struct ClassNameGlyph {
  const uint16_t* sprites;  // a sprite list; null for none
  int8_t left;              // edges in pixels
  int8_t right;
  uint8_t top;  // y offset
};

const ClassNameGlyph* FindClassNameGlyph(int character);  // null without a glyph
