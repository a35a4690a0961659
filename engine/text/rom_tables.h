// ROM tables of 32-bit ROM addresses turned into native tables on first use:
// font glyph tables and the link arena's name-entry keys.
#pragma once

#include <cstdint>

#include "engine/text/font.h"
#include "port/core/memory_map.h"

constexpr int kGlyphTableSlots = 7;
constexpr int kNameEntryKeyCount = 81;
constexpr int kNameEntryKeyLabels = 12;

// Native form of the 64-byte ROM record: the same fields in the same order,
// the label addresses widened to pointers.
struct NameEntryKey {
  const uint8_t* labels[kNameEntryKeyLabels];  // page x 3 + variant
  uint16_t x;
  uint16_t y;
  uint8_t highlightSize;
  uint8_t spare;
  int16_t neighbours[4];  // up, down, left, right
  uint8_t type;
  uint8_t spare2;
};

// A 32-bit little-endian value of the ROM (or of any console memory).
inline uint32_t ConsoleWord(uint32_t address) {
  const uint8_t* at = ConsoleAddress<const uint8_t>(address);
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

GlyphTable ConvertFontGlyphTable(uint32_t romTable, int count);         // cached in one of seven slots
const NameEntryKey* GetWidenedRecordTable();                            // built on the first call
void* CopyWordArray(void* destination, const void* source, int count);  // 32-bit values into 64-bit slots
