/*
 * Shows fixed glyphs by writing their tile numbers into map buffers, drawing each colour and index
 * pair into video RAM once and remembering its column in a shared list. The number, rate and clock
 * printers all end in PutSpecialGlyph, which searches that list and, on a miss, takes a column
 * from the current font, records it and renders it. Entries hold a column but not the font, so
 * they hold good only while that font is current and its columns are not handed out afresh.
 */
#include "engine/text/glyph_cache.h"

#include "engine/core/play_clock.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/graphics/numbers.h"
#include "engine/text/rom_tables.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kSpecialGlyphTables = 0x08793DDC;  // one ROM table address per language
constexpr uint8_t kCacheEnd = 0xFF;
constexpr int kPrefixedNumberColor = 4;
constexpr int kTestPatternRows = 10;
constexpr int kTestPatternColumns = 30;

// The entries and the end marker behind a full list.
SpecialGlyphCacheEntry gSpecialGlyphCache[kSpecialGlyphCacheEntries + 1];

// The language is read only when a glyph is rendered; entries already in the list keep their old
// shapes until it is cleared.
const FontGlyph* SpecialGlyph(int index) {
  const uint32_t table = ConsoleWord(kSpecialGlyphTables + 4u * static_cast<uint32_t>(TextLanguage()));
  return ConvertFontGlyphTable(table, kSpecialGlyphTableEntries)[index & 0xFF];
}

void PutColumn(uint16_t* map, int column) {
  const GlyphFont* font = CurrentFont();
  // A column is two consecutive tiles, top then bottom, and tileBase already carries the palette
  // bits. With tileBase 128, column 3 gives entries 134 and, one 32-entry map row below, 135.
  const auto entry = static_cast<uint16_t>(font->tileBase + 2 * column);
  map[0] = entry;
  map[32] = static_cast<uint16_t>(entry + 1);
}

void ClearPlace(uint16_t* map) {
  map[0] = 0;
  map[32] = 0;
}

void PutDashes(uint16_t* map, int color) { PrintSpecialGlyphPair(map - 1, color, kDashGlyph, kDashGlyph); }

}  // namespace

// Marking the first entry is enough, since searches stop there. The font's columns are not given
// back; ResetFontTiles does both.
void ClearSpecialGlyphCache() { gSpecialGlyphCache[0].color = kCacheEnd; }

int SpecialGlyphCacheCount() {
  int i = 0;
  while (i < kSpecialGlyphCacheEntries && !(gSpecialGlyphCache[i].color & 0x80)) ++i;
  return i;
}

void TruncateSpecialGlyphCache(int count) {
  if (count >= 0 && count < SpecialGlyphCacheCount()) gSpecialGlyphCache[count].color = kCacheEnd;
}

int AllocSpecialGlyphTile(int color, int index) {
  int i = 0;
  // A miss leaves i on the end marker, which is where the new record goes.
  for (; i < kSpecialGlyphCacheEntries && !(gSpecialGlyphCache[i].color & 0x80); ++i) {
    const SpecialGlyphCacheEntry& entry = gSpecialGlyphCache[i];
    if (entry.color == color && entry.index == index) return entry.column;
  }
  // The console appended past its 64 entries into whatever followed.
  if (i == kSpecialGlyphCacheEntries) {
    LogWarning("special glyph cache full: glyph %d in colour %d not shown", index, color);
    return -1;
  }
  return AllocSpecialGlyphRecord(&gSpecialGlyphCache[i], color, index);
}

void RenderSpecialGlyphTile(int column, int color, const FontGlyph* glyph) {
  auto* destination = ConsoleAddress<uint32_t>(CurrentFont()->vramBase + kBgColumnBytes * column);
  if (!VramSpanFits(destination, kBgColumnBytes)) return;
  NoteVideoWrite(destination, kBgColumnBytes, {"special glyph", static_cast<uintptr_t>(column)});
  const uint16_t* table = ColorExpansionTable(color);
  for (int r = 0; r < kGlyphRows; ++r) {
    // Only the row's low 16 bits, its left 8 pixels, are used. Assigning instead of ORing wipes
    // whatever a reused column held.
    destination[r] = glyph ? table[glyph->rows[r] & 0xFF] |
                                 static_cast<uint32_t>(table[(glyph->rows[r] >> 8) & 0xFF]) << 16
                           : 0;
  }
}

int AllocSpecialGlyphRecord(SpecialGlyphCacheEntry* record, int color, int index) {
  // Taken before the record is written, so a refusal leaves the list unchanged.
  const int column = TakeFontColumns(1);
  if (column < 0) return -1;
  record[0] = {static_cast<uint8_t>(color), static_cast<uint8_t>(index), static_cast<int16_t>(column)};
  record[1].color = kCacheEnd;
  RenderSpecialGlyphTile(column, color, SpecialGlyph(index));
  return column;
}

void PutSpecialGlyph(uint16_t* map, int color, int index) {
  const int column = index == kNoSpecialGlyph ? -1 : AllocSpecialGlyphTile(color, index);
  if (column < 0) {
    ClearPlace(map);
  } else {
    PutColumn(map, column);
  }
}

// Works from the last digit leftwards: 305 with offset 10 puts glyph 15 at map[0], 10 at map[-1]
// and 13 at map[-2]. The sign is dropped digit by digit, so the lowest int needs no negation, and
// 0 still draws one digit.
void PutNumberGlyphs(uint16_t* map, int color, int n, int offset) {
  for (;; --map) {
    const int digit = n % 10;
    PutSpecialGlyph(map, color, offset + (digit < 0 ? -digit : digit));
    if (n > -10 && n < 10) return;
    n /= 10;
  }
}

void PrintNumber(uint16_t* map, int color, int n) { PutNumberGlyphs(map, color, n, 0); }

void PutNumberGlyphsSet2(uint16_t* map, int color, int n) { PutNumberGlyphs(map, color, n, kSecondDigitSet); }

void PrintNumberOrDashes(uint16_t* map, int color, int n) {
  if (n < 0 || n == 255) {
    PutDashes(map, color);
  } else {
    PrintNumber(map, color, n);
  }
}

// Must test the same cases as PrintNumberOrDashes, or the measured width and the drawn one differ.
int NumberOrDashesPlaces(int n) { return n < 0 || n == 255 ? 2 : CountDecimalDigits(n); }

void PrintRateOrDashes(uint16_t* map, int color, int n) {
  // The glyph pair keeps 100 within two columns, where plain digits would take three.
  if (n == 100) {
    PrintSpecialGlyphPair(map - 1, color, kHundredGlyphs, kHundredGlyphs + 1);
  } else {
    PrintNumberOrDashes(map, color, n);
  }
}

void PrintSpecialGlyphPair(uint16_t* map, int color, int first, int second) {
  PutSpecialGlyph(map, color, first);
  PutSpecialGlyph(map + 1, color, second);
}

void PrintPrefixedNumber(int n, uint16_t* map) {
  if (n == 0) return;
  PutSpecialGlyph(map, kPrefixedNumberColor, kPlusGlyph);
  // Digits grow leftwards, so the last one's place depends on the length: 7 goes to map + 1, while
  // 42 ends at map + 2 with its 4 right after the plus.
  PutNumberGlyphs(map + (n < 10 ? 1 : 2), kPrefixedNumberColor, n, kSecondDigitSet);
}

void PutTwoDigitGlyphsOffset(uint16_t* map, int color, int n, int offset) {
  PutSpecialGlyph(map, color, offset + n % 10);
  // Higher places are dropped: 7 shows as 07 and 123 as 23.
  PutSpecialGlyph(map - 1, color, offset + n / 10 % 10);
}

void PutTwoDigitGlyphs(uint16_t* map, int color, int n) { PutTwoDigitGlyphsOffset(map, color, n, 0); }

void PutTwoDigitGlyphsSet2(uint16_t* map, int color, int n) {
  PutTwoDigitGlyphsOffset(map, color, n, kSecondDigitSet);
}

void DrawPlayTimeClock(uint16_t* map, int color, uint32_t frames, int noBlink) {
  uint16_t hours, minutes, seconds;
  const int blink = SplitFramesToClock(frames, &hours, &minutes, &seconds);
  // Hours end at map + 2, so up to three digits fit from map onwards without moving the colons.
  PrintNumber(map + 2, color, hours);
  PutTwoDigitGlyphsOffset(map + 5, color, minutes, 0);
  PutTwoDigitGlyphsOffset(map + 8, color, seconds, kSecondDigitSet);
  constexpr int kColonPlaces[] = {3, 6};
  for (int place : kColonPlaces) {
    if (!noBlink && blink) {
      ClearPlace(map + place);
    } else {
      PutSpecialGlyph(map + place, color, kColonGlyph);
    }
  }
}

void FontGlyphTestPattern() {
  uint16_t* map = BgMapBuffer(0);
  int glyph = static_cast<int>(PlayFrameCounter() & 1);
  for (int row = 0; row < kTestPatternRows; ++row) {
    for (int column = 0; column < kTestPatternColumns; ++column) {
      // Glyphs are two map rows tall, hence the step of 64. The even column count starts each row
      // on the same glyph, giving vertical stripes that swap with the frame counter's low bit.
      PutSpecialGlyph(map + 64 * row + column, 0, glyph);
      glyph ^= 1;
    }
  }
  // The other printers here only change the buffer and leave this request to their callers.
  RequestOneBgMapUpload(0);
}
