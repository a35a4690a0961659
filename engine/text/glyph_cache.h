// Special glyphs: fixed glyphs of the language's 64-entry table (digits,
// dashes, colons and a few signs), one column each, rendered once per colour
// and shown by writing their tile numbers into map buffers.
#pragma once

#include <cstdint>

#include "engine/text/font.h"

constexpr int kSpecialGlyphCacheEntries = 64;
constexpr int kNoSpecialGlyph = 255;  // as an index: clears the place
constexpr int kSecondDigitSet = 10;   // offset of the second set of digit glyphs
constexpr int kDashGlyph = 20;
constexpr int kPlusGlyph = 21;
constexpr int kSlashGlyph = 22;
constexpr int kColonGlyph = 32;
constexpr int kHundredGlyphs = 40;  // and 41

// One rendered special glyph; an entry whose colour has its top bit set ends
// the list.
struct SpecialGlyphCacheEntry {
  uint8_t color;
  uint8_t index;
  int16_t column;
};

void ClearSpecialGlyphCache();  // empty
int SpecialGlyphCacheCount();   // the entries rendered
// Forgets the entries past the first `count`: their columns are the font's
// to hand out again (give the font back the same columns with them).
void TruncateSpecialGlyphCache(int count);
int AllocSpecialGlyphTile(int color, int index);  // the glyph's column, rendered on first use; -1 when none
void RenderSpecialGlyphTile(int column, int color, const FontGlyph* glyph);         // null: column zeroed
int AllocSpecialGlyphRecord(SpecialGlyphCacheEntry* record, int color, int index);  // uncached column
void PutSpecialGlyph(uint16_t* map, int color, int index);                          // map[0] and map[32]
// The name later callers use for PutSpecialGlyph.
inline void PutIcon(uint16_t* map, int color, int index) { PutSpecialGlyph(map, color, index); }
void PutNumberGlyphs(uint16_t* map, int color, int n, int offset);  // right-aligned, ending at map[0]
void PrintNumber(uint16_t* map, int color, int n);                  // first digit set
void PutNumberGlyphsSet2(uint16_t* map, int color, int n);          // second digit set
void PrintNumberOrDashes(uint16_t* map, int color, int n);          // "--" for n < 0 or 255
int NumberOrDashesPlaces(int n);                          // the map columns PrintNumberOrDashes takes for n
void PrintRateOrDashes(uint16_t* map, int color, int n);  // 100 has its own glyphs
void PrintSpecialGlyphPair(uint16_t* map, int color, int first, int second);
void PrintPrefixedNumber(int n, uint16_t* map);                             // "+n" in colour 4; nothing for 0
void PutTwoDigitGlyphsOffset(uint16_t* map, int color, int n, int offset);  // with a leading zero
void PutTwoDigitGlyphs(uint16_t* map, int color, int n);
void PutTwoDigitGlyphsSet2(uint16_t* map, int color, int n);
void DrawPlayTimeClock(uint16_t* map, int color, uint32_t frames, int noBlink);  // h:mm:ss
void FontGlyphTestPattern();  // special glyphs 0 and 1 over background 0
