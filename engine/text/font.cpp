#include "engine/text/font.h"

#include <array>

#include "engine/core/fast_routines.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/rom_tables.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

GlyphFont gDefaultFont;

namespace {

constexpr uint32_t kMainGlyphTable = 0x08798340;
constexpr uint32_t kSecondGlyphTable = 0x0879B248;
constexpr uint32_t kDefaultFontVram = kVramBase + 0x1000;
constexpr int kDefaultFontFirstTile = 128;
constexpr int kMapTileNumbers = 1024;

uint8_t gTextLanguage;
GlyphFont* gCurrentFont;

// Palette index of each 2-bit value, per table; tables 11 and 12 turn four
// empty pixels into 0 rather than colour 4.
struct ColorTableSpec {
  uint8_t index[4];
  bool emptyByteIsZero;
};

constexpr ColorTableSpec kColorTableSpecs[] = {
    {{0, 1, 2, 3}, false},     // 0
    {{0, 4, 5, 6}, false},     // 1
    {{0, 7, 8, 9}, false},     // 2
    {{0, 10, 11, 12}, false},  // 3
    {{0, 13, 14, 15}, false},  // 4
    {{0, 0, 3, 0}, false},     // 5: only value 2 shows
    {{4, 13, 14, 15}, false},  // 6
    {{4, 5, 6, 15}, false},    // 7
    {{4, 7, 12, 15}, false},   // 8
    {{15, 0, 0, 0}, false},    // 9: the mask of empty pixels
    {{4, 5, 6, 7}, false},     // 10
    {{4, 13, 14, 15}, true},   // 11
    {{4, 5, 6, 7}, true},      // 12
};
static_assert(std::size(kColorTableSpecs) == kColorTableCount);

constexpr std::array<std::array<uint16_t, 256>, kColorTableCount> BuildColorTables() {
  std::array<std::array<uint16_t, 256>, kColorTableCount> tables{};
  for (int t = 0; t < kColorTableCount; ++t) {
    for (int x = 0; x < 256; ++x) {
      uint16_t entry = 0;
      for (int k = 0; k < 4; ++k) entry |= kColorTableSpecs[t].index[(x >> (2 * k)) & 3] << (4 * k);
      tables[t][x] = (x == 0 && kColorTableSpecs[t].emptyByteIsZero) ? 0 : entry;
    }
  }
  return tables;
}

constexpr auto kColorTables = BuildColorTables();
constexpr int kMaskTable = 9;

// 4^shift: the glyph row moved right by `shift` pixels.
constexpr uint64_t kShiftFactors[8] = {1, 4, 16, 64, 256, 1024, 4096, 16384};

uint32_t Expand(const uint16_t* table, uint64_t pixels) {
  return table[pixels & 0xFF] | static_cast<uint32_t>(table[(pixels >> 8) & 0xFF]) << 16;
}

// ORs `rowCount` glyph rows into three columns `columnWords` apart.
void OrGlyphRows(const uint16_t* table, uint32_t* destination, const uint32_t* rows, int shift, int rowCount,
                 int columnWords) {
  for (int r = 0; r < rowCount; ++r) {
    const uint64_t v = rows[r] * kShiftFactors[shift & 7];
    destination[r] |= Expand(table, v);
    destination[r + columnWords] |= Expand(table, v >> 16);
    destination[r + 2 * columnWords] |= Expand(table, v >> 32);
  }
}

GlyphFont* FontOrDefault(GlyphFont* font) { return font ? font : &gDefaultFont; }

// Kept within video RAM: a background font's columns also keep their tile
// numbers inside the 10 bits of a map entry.
uint16_t ColumnLimit(const GlyphFont& font, bool sprite) {
  if (font.vramBase < kVramBase || font.vramBase >= kVramEnd) return 0;
  if (sprite) return static_cast<uint16_t>((kVramEnd - font.vramBase) / kSpriteColumnBytes);
  if (font.vramBase >= kBgVramEnd) return 0;
  const int byVram = static_cast<int>((kBgVramEnd - font.vramBase) / kBgColumnBytes);
  const int byTiles = (kMapTileNumbers - (font.tileBase & (kMapTileNumbers - 1))) / 2;
  return static_cast<uint16_t>(byVram < byTiles ? byVram : byTiles);
}

void LoadFontPalette(uint32_t romPalette, int palette) {
  LoadPaletteData(ConsoleAddress<void>(romPalette), palette * kPaletteBytes, kPaletteBytes);
  gPaletteBuffer[palette * 16] = 0;
}

GlyphTable MainGlyphs() { return ConvertFontGlyphTable(kMainGlyphTable, kGlyphTableEntries); }
GlyphTable SecondGlyphs() { return ConvertFontGlyphTable(kSecondGlyphTable, kGlyphTableEntries); }

}  // namespace

int TextLanguage() { return gTextLanguage; }

void SetLanguage(int language) { gTextLanguage = static_cast<uint8_t>(language); }

GlyphFont* CurrentFont() { return FontOrDefault(gCurrentFont); }

void SelectFont(GlyphFont* font) { gCurrentFont = FontOrDefault(font); }

GlyphFont* SwapFont(GlyphFont* font) {
  GlyphFont* before = CurrentFont();
  SelectFont(font);
  return before;
}

const uint16_t* ColorExpansionTable(int n) { return kColorTables[n].data(); }

void InitDefaultFont() {
  GlyphFont& font = gDefaultFont;
  font.vramBase = kDefaultFontVram;
  font.tileBase = kDefaultFontFirstTile;
  font.nextFreeColumn = 0;
  font.paletteIndex = 0;
  font.language = gTextLanguage;
  font.drawGlyph = DrawGlyphDefault;
  font.tileAddress = TextLineTileAddress;
  font.columnLimit = ColumnLimit(font, false);
  gCurrentFont = &font;
  LoadFontPalette(kFontPaletteRom, 0);
  font.glyphs = MainGlyphs();
  ClearSpecialGlyphCache();
}

void SetUpGlyphFont(GlyphFont* font, uint32_t vramBase, int firstTile, int palette) {
  font = FontOrDefault(font);
  font->vramBase = vramBase;
  font->tileAddress = TextLineTileAddress;
  font->paletteIndex = static_cast<uint16_t>(palette);
  font->tileBase = static_cast<uint16_t>(firstTile + palette * 4096);
  font->nextFreeColumn = 0;
  font->language = gTextLanguage;
  font->columnLimit = ColumnLimit(*font, false);
  gCurrentFont = font;
  LoadFontPalette(kFontPaletteRom, palette);
  font->drawGlyph = DrawGlyphDefault;
  font->glyphs = MainGlyphs();
}

void InitSpriteFont(GlyphFont* font, uint32_t vramBase, int palette) {
  font = FontOrDefault(font);
  font->vramBase = vramBase;
  font->tileAddress = SpriteTextTileAddress;
  font->paletteIndex = static_cast<uint16_t>(16 + (palette & 15));
  font->tileBase = static_cast<uint16_t>((vramBase >> 5) & 0xFFF);
  font->nextFreeColumn = 0;
  font->language = gTextLanguage;
  font->columnLimit = ColumnLimit(*font, true);
  gCurrentFont = font;
  font->drawGlyph = DrawGlyphToSprite;
}

void ReloadFontPalette() {
  GlyphFont* font = CurrentFont();
  LoadFontPalette(kFontPaletteRom, font->paletteIndex);
  font->drawGlyph = DrawGlyphDefault;
  font->glyphs = MainGlyphs();
}

void SelectGlyphSet(int flag) { CurrentFont()->glyphs = flag ? SecondGlyphs() : MainGlyphs(); }

void UseAltFontGlyphs() {
  GlyphFont* font = CurrentFont();
  LoadFontPalette(kSecondFontPaletteRom, font->paletteIndex);
  font->drawGlyph = DrawGlyphDefault;
  font->glyphs = SecondGlyphs();
}

void UseAltGlyphRenderer() { CurrentFont()->drawGlyph = DrawGlyphOverwrite; }

void ResetFontTiles() {
  CurrentFont()->nextFreeColumn = 0;
  ClearSpecialGlyphCache();
}

int TakeFontColumns(int count) {
  GlyphFont* font = CurrentFont();
  // The console handed out columns without a limit, running into whatever
  // followed the font's area; a request that does not fit is refused.
  if (font->nextFreeColumn + count > font->columnLimit) {
    LogWarning("font at %08X: %d more columns do not fit (%d of %d used)", font->vramBase, count,
               font->nextFreeColumn, font->columnLimit);
    return -1;
  }
  const int first = font->nextFreeColumn;
  font->nextFreeColumn = static_cast<uint16_t>(first + count);
  return first;
}

uint32_t* TextLineTileAddress(const TextLine* line) {
  const int column = line->firstColumn + line->width * line->half + line->cursorX / 8;
  return ConsoleAddress<uint32_t>(CurrentFont()->vramBase + static_cast<uint32_t>(kBgColumnBytes * column));
}

VideoWriter TextLineWriter(const TextLine* line) {
  return {"text line", static_cast<uintptr_t>(CurrentFont()->vramBase) << 16 | line->firstColumn};
}

uint32_t* SpriteTextTileAddress(const TextLine* line) {
  const int column = line->firstColumn + line->width * line->half + line->cursorX / 8;
  return ConsoleAddress<uint32_t>(CurrentFont()->vramBase +
                                  static_cast<uint32_t>(kSpriteColumnBytes * column));
}

void DrawGlyphRowsColored(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows,
                          int shift) {
  OrGlyphRows(colorTable, destination, rows, shift, kGlyphRows, kBgColumnBytes / 4);
}

void DrawGlyphRowsColoredNarrow(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows,
                                int shift) {
  OrGlyphRows(colorTable, destination, rows, shift, kGlyphRows / 2, kBgColumnBytes / 4);
}

namespace {

// The cursor is a byte. On a line as wide as its whole reach (a full-width
// line of 32 columns) it stops at its last place instead of wrapping to the
// line's start: a text wider than the line would otherwise, once its letters
// past the end were left out, draw its last ones again over its first. A
// cursor stopped there draws no more ink, so such a text ends on its last
// whole letter. A narrower line's cursor has passed the line's end long
// before it could wrap; one that starts past the end was set before the
// line's start (a text centred in a room narrower than itself), and wraps
// back into it as before.
constexpr int kLastCursorX = 255;

void MoveCursorPastGlyph(TextLine* line, const FontGlyph* glyph) {
  const int x = line->cursorX + glyph->width;
  const bool wholeReach = 8 * line->width > kLastCursorX;
  line->cursorX = static_cast<uint8_t>(wholeReach && x > kLastCursorX ? kLastCursorX : x);
}

// How many of the three columns a glyph at the cursor may touch lie within
// the line, or 0 when the glyph is not to be drawn. The console drew on
// into the columns after the line's last, which belong to the next line
// handed out: a name wider than its line wrote its tail into its
// neighbour's tiles. Cutting the glyph at the line's end would leave half a
// letter, which reads as another letter ("W" cut to "I"); so a glyph whose
// ink does not fit whole within the line is not drawn at all, and a name
// wider than its line ends on its last whole letter. The cursor moves on
// (up to its last place). A line of width 0 (set up by hand) keeps the old reach.
int ColumnsWithinLine(const TextLine* line, const FontGlyph* glyph) {
  if (!line->width) return 3;
  const int ink = InkExtent(glyph);
  if (line->cursorX + ink > 8 * line->width) return 0;
  if (line->cursorX == kLastCursorX && ink > 0) return 0;
  const int inside = line->width - line->cursorX / 8;
  return inside < 0 ? 0 : inside > 3 ? 3 : inside;
}

// Keeps the columns past the line's end (`from` to 2 of the glyph's three)
// as they were before the glyph's rows are drawn, and puts them back after.
struct ColumnsPastLine {
  uint32_t* destination;
  int from;
  int columnWords;
  int rowWords;  // the bottom tile row's offset for sprite columns, else 0
  uint32_t kept[2][2][kGlyphRows];

  ColumnsPastLine(uint32_t* at, int within, int column, int row)
      : destination(at), from(within), columnWords(column), rowWords(row) {
    for (int c = from; c < 3; ++c) Copy(c, true);
  }
  ~ColumnsPastLine() {
    for (int c = from; c < 3; ++c) Copy(c, false);
  }
  void Copy(int c, bool keep) {
    const int words = rowWords ? columnWords : kGlyphRows;
    for (int half = 0; half < (rowWords ? 2 : 1); ++half) {
      uint32_t* at = destination + c * columnWords + half * rowWords;
      uint32_t* store = kept[c - 1][half];
      for (int w = 0; w < words; ++w) (keep ? store[w] : at[w]) = (keep ? at[w] : store[w]);
    }
  }
};

}  // namespace

int InkExtent(const FontGlyph* glyph) {
  uint32_t any = 0;
  for (const uint32_t row : glyph->rows) any |= row;
  int extent = 0;
  for (; any; any >>= 2) ++extent;
  return extent < glyph->width ? extent : glyph->width;
}

void DrawGlyphDefault(TextLine* line, const FontGlyph* glyph) {
  uint32_t* destination = CurrentFont()->tileAddress(line);
  const int within = ColumnsWithinLine(line, glyph);
  if (within > 0 && VramSpanFits(destination, 3 * kBgColumnBytes)) {
    NoteVideoWrite(destination, within * kBgColumnBytes, TextLineWriter(line));
    ColumnsPastLine past(destination, within, kBgColumnBytes / 4, 0);
    CallDrawGlyphRows(ColorExpansionTable(line->color), destination, glyph->rows, line->cursorX & 7);
  }
  MoveCursorPastGlyph(line, glyph);
}

void DrawGlyphOverwrite(TextLine* line, const FontGlyph* glyph) {
  uint32_t* destination = CurrentFont()->tileAddress(line);
  const int within = ColumnsWithinLine(line, glyph);
  if (within > 0 && VramSpanFits(destination, 3 * kBgColumnBytes)) {
    NoteVideoWrite(destination, within * kBgColumnBytes, TextLineWriter(line));
    ColumnsPastLine past(destination, within, kBgColumnBytes / 4, 0);
    const uint16_t* table = ColorExpansionTable(line->color);
    const uint16_t* mask = ColorExpansionTable(kMaskTable);
    const uint64_t factor = kShiftFactors[line->cursorX & 7];
    for (int r = 0; r < kGlyphRows; ++r) {
      const uint64_t v = glyph->rows[r] * factor;
      for (int c = 0; c < 3; ++c) {
        uint32_t& row = destination[r + c * kBgColumnBytes / 4];
        const uint64_t pixels = v >> (16 * c);
        row = (row & Expand(mask, pixels)) | Expand(table, pixels);
      }
    }
  }
  MoveCursorPastGlyph(line, glyph);
}

void DrawGlyphToSprite(TextLine* line, const FontGlyph* glyph) {
  uint32_t* destination = CurrentFont()->tileAddress(line);
  const int within = ColumnsWithinLine(line, glyph);
  if (within > 0 && VramSpanFits(destination, kSpriteTileRowBytes + 3 * kSpriteColumnBytes)) {
    NoteVideoWrite(destination, kSpriteTileRowBytes + 3 * kSpriteColumnBytes, TextLineWriter(line));
    ColumnsPastLine past(destination, within, kSpriteColumnBytes / 4, kSpriteTileRowBytes / 4);
    const uint16_t* table = ColorExpansionTable(line->color);
    const int shift = line->cursorX & 7;
    constexpr int kTileWords = kSpriteColumnBytes / 4;
    OrGlyphRows(table, destination, glyph->rows, shift, kGlyphRows / 2, kTileWords);
    OrGlyphRows(table, destination + kSpriteTileRowBytes / 4, glyph->rows + kGlyphRows / 2, shift,
                kGlyphRows / 2, kTileWords);
  }
  MoveCursorPastGlyph(line, glyph);
}

bool VramSpanFits(const void* at, uint32_t bytes) {
  const auto address = reinterpret_cast<uintptr_t>(at);
  return address >= kVramBase && address + bytes <= kVramEnd;
}

const FontGlyph* FontGlyphFor(int code) {
  GlyphTable glyphs = CurrentFont()->glyphs;
  if (!glyphs) return nullptr;
  const FontGlyph* glyph = glyphs[code & 0xFF];
  return glyph ? glyph : glyphs[kMissingGlyph];
}
