#include "engine/text/font.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kMainGlyphs = 0x08798340;
constexpr uint32_t kSecondGlyphs = 0x0879B248;
constexpr uint32_t kFontPalette = 0x087B14C4;
constexpr uint32_t kSecondPalette = 0x087B14E4;
constexpr uint32_t kSpecialTables = 0x08793DDC;
constexpr uint32_t kColorCycle = 0x087B1584;
constexpr uint32_t kFontVram = 0x06001000;

using Rows = std::array<uint32_t, kGlyphRows>;

// One row of 16 pixels, written as 16 characters '0'..'3'.
uint32_t Row(const char* pixels) {
  uint32_t row = 0;
  for (int k = 0; k < 16 && pixels[k]; ++k) row |= static_cast<uint32_t>(pixels[k] - '0') << (2 * k);
  return row;
}

// Every glyph of the synthetic fonts: 'A' (width 10, row 0 full of 3s),
// 'B' (width 6, a 2 in row 5 at pixel 1), 'V' (width 7, row 0 inked on
// pixels 0-5: one blank column), digits (width 7, a 1 in row d at
// pixel 0), '-' (width 5), entry 63 (width 4, the missing glyph). The second
// table holds only 'A', 3 pixels wide. Special glyph i has row 0 = i and,
// for a pixel past the first 8, a 3 at pixel 12.
class FontTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    PutGlyph(kMainGlyphs, 'A', 10, {Row("3333333333333333")});
    PutGlyph(kMainGlyphs, 'B', 6, {0, 0, 0, 0, 0, Row("02")});
    for (int d = 0; d < 10; ++d) {
      Rows rows{};
      rows[d] = Row("1");
      PutGlyph(kMainGlyphs, '0' + d, 7, rows);
    }
    PutGlyph(kMainGlyphs, '-', 5, {Row("11111")});
    PutGlyph(kMainGlyphs, 'V', 7, {Row("111111")});
    PutGlyph(kMainGlyphs, kMissingGlyph, 4, {Row("2222")});
    PutGlyph(kSecondGlyphs, 'A', 3, {Row("111")});
    for (int c = 0; c < 16; ++c) {
      rom_.Put16(kFontPalette + 2 * c, static_cast<uint16_t>(0x100 + c));
      rom_.Put16(kSecondPalette + 2 * c, static_cast<uint16_t>(0x200 + c));
      rom_.Put16(kColorCycle + 2 * c, static_cast<uint16_t>(0x300 + c));
    }
    for (int language = 0; language < kTextLanguageCount; ++language) {
      const uint32_t table = rom_.Allocate(4 * kSpecialGlyphTableEntries);
      for (int i = 0; i < kSpecialGlyphTableEntries; ++i) {
        Rows rows{};
        rows[0] = static_cast<uint32_t>(i + language) | 3u << 24;
        PutGlyph(table, i, 8, rows);
      }
      rom_.Put32(kSpecialTables + 4 * language, table);
    }
    PlaceMessageTable(rom_, {{kDashMessage, "-"},
                             {1,
                              "AB\x01"
                              "AAB"},
                             {2,
                              "BB\x01\x01"
                              "AAAA"}});
    rom_.Install();
    InitDefaultFont();
  }

  void PutGlyph(uint32_t table, int code, uint8_t width, const Rows& rows) {
    std::vector<uint8_t> record(72, 0);
    record[5] = width;
    std::memcpy(record.data() + 8, rows.data(), sizeof(Rows));
    rom_.Put32(table + 4 * code, rom_.Add(record));
  }

  // The 4-bit pixel at (x, y) of a background column of the current font.
  static int Pixel(int column, int x, int y) {
    const uint32_t word = ConsoleAddress<uint32_t>(CurrentFont()->vramBase + 64 * column)[y];
    return (word >> (4 * x)) & 0xF;
  }

  // The pixel at x of a background line's current half.
  static int LinePixel(const TextLine& line, int x, int y) {
    return Pixel(line.firstColumn + line.width * line.half + x / 8, x % 8, y);
  }

  // Which special glyph a map place shows, read back from its column's
  // first four pixels through the colour's table.
  static int ShownSpecialGlyph(const uint16_t* map, int color = 0) {
    if (map[0] == 0) return -1;
    const int column = (map[0] - CurrentFont()->tileBase) / 2;
    EXPECT_EQ(map[32], map[0] + 1);
    int index = 0;
    for (int k = 0; k < 4; ++k) {
      int v = 0;
      while (v < 3 && (ColorExpansionTable(color)[v] & 0xF) != Pixel(column, k, 0)) ++v;
      index |= v << (2 * k);
    }
    return index;
  }

  // A full-width line of a sprite font at 0x06012000, its tiles cleared.
  static TextLine ClearedSpriteLine(GlyphFont* sprites) {
    InitSpriteFont(sprites, 0x06012000, 3);
    SelectGlyphSet(0);
    TextLine line;
    InitFullWidthTextLine(&line);
    ClearTextLineTiles(&line);
    return line;
  }

  RomBuilder rom_;
};

TEST_F(FontTest, DefaultFontLoadsItsPaletteAndGlyphs) {
  const GlyphFont& font = *CurrentFont();
  EXPECT_EQ(&font, &gDefaultFont);
  EXPECT_EQ(font.vramBase, kFontVram);
  EXPECT_EQ(font.tileBase, 128);
  EXPECT_EQ(gPaletteBuffer[0], 0);
  EXPECT_EQ(gPaletteBuffer[15], 0x10F);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  EXPECT_EQ(font.glyphs[static_cast<unsigned char>('A')]->width, 10);
  EXPECT_EQ(FontGlyphFor('Z')->width, 4);  // the missing glyph

  UseAltFontGlyphs();
  EXPECT_EQ(gPaletteBuffer[1], 0x201);
  EXPECT_EQ(gPaletteBuffer[0], 0);
  EXPECT_EQ(FontGlyphFor('A')->width, 3);
  SelectGlyphSet(0);
  EXPECT_EQ(FontGlyphFor('A')->width, 10);

  GlyphFont own{};
  SetUpGlyphFont(&own, 0x06008000, 512, 3);
  EXPECT_EQ(CurrentFont(), &own);
  EXPECT_EQ(own.tileBase, 512 + 3 * 4096);
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 2], 0x102);
  EXPECT_EQ(gPaletteBuffer[3 * 16], 0);
  SelectFont(nullptr);
  EXPECT_EQ(CurrentFont(), &gDefaultFont);
}

TEST_F(FontTest, ColorExpansionTables) {
  struct Case {
    int table;
    int byte;  // pixels 0..3 as 2-bit values
    uint16_t expected;
  };
  const Case cases[] = {
      {0, 0xE4, 0x3210}, {1, 0xE4, 0x6540}, {5, 0xE4, 0x0300}, {6, 0x00, 0x4444},  {8, 0xE4, 0xFC74},
      {9, 0xE4, 0x000F}, {9, 0x00, 0xFFFF}, {11, 0x00, 0},     {11, 0x01, 0x444D}, {12, 0x00, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "table " << c.table << ", byte 0x" << std::hex << c.byte);
    EXPECT_EQ(ColorExpansionTable(c.table)[c.byte], c.expected);
  }
}

TEST_F(FontTest, AGlyphAtCursorSevenSpreadsOverThreeColumnsAndIsOred) {
  TextLine line;
  InitTextLine(&line, 4);
  SetTextCursorAndColor(&line, 7, 1);
  DrawTextString(&line, "A");
  EXPECT_EQ(TextCursorX(&line), 17);
  SetTextCursorX(&line, 7);
  DrawTextString(&line, "A");
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(LinePixel(line, x, 0), x >= 7 && x < 23 ? 6 : 0) << x;
    EXPECT_EQ(LinePixel(line, x, 1), 0) << x;
  }
  // Pixels are ORed into what is there.
  SetTextCursorAndColor(&line, 0, 0);
  DrawTextString(&line, "B");
  EXPECT_EQ(LinePixel(line, 1, 5), 2);
  DrawTextString(&line, "A");
  EXPECT_EQ(LinePixel(line, 7, 0), 6 | 3);
}

// A name wider than its line ends on its last whole letter: a glyph whose
// ink does not fit whole within the line is not drawn at all (half a letter
// reads as another), and the next line's columns, handed out right after
// it, keep what they show, with every renderer. The blank a glyph keeps
// after its ink may pass the line's end.
TEST_F(FontTest, AGlyphThatDoesNotFitItsLineWholeIsNotDrawn) {
  for (bool overwrite : {false, true}) {
    ResetFontTiles();
    ReloadFontPalette();
    if (overwrite) UseAltGlyphRenderer();
    TextLine line, next;
    InitTextLine(&line, 2);
    InitTextLine(&next, 2);
    SetTextCursorAndColor(&next, 0, 1);
    DrawTextString(&next, "B");  // row 5: a 6 at pixel 1
    SetTextCursorAndColor(&line, 0, 0);
    DrawTextString(&line, "AA");  // the first 'A' inks pixels 0-15; the second would run from 10 to 25
    for (int x = 0; x < 16; ++x) EXPECT_EQ(LinePixel(line, x, 0), 3) << overwrite << " " << x;
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(LinePixel(next, x, 0), 0) << overwrite << " " << x;
      EXPECT_EQ(LinePixel(next, x, 5), x == 1 ? 5 : 0) << overwrite << " " << x;
    }
    EXPECT_EQ(TextCursorX(&line), 20);
    // A glyph starting past the end draws nothing; the cursor still moves.
    DrawTextString(&line, "A");
    EXPECT_EQ(LinePixel(next, 4, 0), 0) << overwrite;
    EXPECT_EQ(TextCursorX(&line), 30);
    // 'B's from pixels 0, 6 and 12: the third's advance ends at 18, past
    // the line, but its ink (pixel 13) lies within it.
    ClearTextLine(&line);
    DrawTextString(&line, "BBB");
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(LinePixel(line, x, 5) != 0, x == 1 || x == 7 || x == 13) << overwrite << " " << x;
    // An 'A' (10 pixels) from pixel 6 ends on the line's last pixel and is
    // drawn; from pixel 7 it is not drawn.
    for (int at : {6, 7}) {
      ClearTextLine(&line);
      SetTextCursorAndColor(&line, at, 0);
      DrawTextString(&line, "A");
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(LinePixel(line, x, 0), at == 6 && x >= 6 ? 3 : 0) << overwrite << " " << at << " " << x;
    }
  }

  GlyphFont sprites{};
  TextLine line = ClearedSpriteLine(&sprites);
  line.width = 2;  // a sprite line of two columns; column 2 belongs to another
  const uint32_t* tiles = ConsoleAddress<uint32_t>(0x06012000);
  SetTextCursorX(&line, 10);
  DrawTextString(&line, "A");  // pixels 10 to 25: past the line
  EXPECT_EQ(tiles[8], 0u);     // column 1, row 0
  EXPECT_EQ(tiles[16], 0u);    // column 2, row 0
  SetTextCursorX(&line, 6);
  DrawTextString(&line, "A");  // pixels 6 to 15
  EXPECT_EQ(tiles[0], 0x33000000u);
  EXPECT_EQ(tiles[8], 0x33333333u);
  EXPECT_EQ(tiles[16], 0u);
  SelectFont(nullptr);
}

// A text wider than a line of 32 columns, the 8-bit cursor's whole reach,
// ends on its last whole letter with every renderer: the letters past the
// line's end are not drawn again over the first ones once the cursor would
// wrap. 'B's 6 pixels apart, their ink at their pixel 1: the 43rd, from
// pixel 252, is the last that fits; the 44th would wrap to pixel 2.
TEST_F(FontTest, ATextWiderThanAFullWidthLineEndsOnItsLastWholeLetter) {
  const std::string text(50, 'B');
  std::vector<int> expected;
  for (int x = 1; x < 256; x += 6) expected.push_back(x);
  for (bool overwrite : {false, true}) {
    ResetFontTiles();
    ReloadFontPalette();
    if (overwrite) UseAltGlyphRenderer();
    TextLine line;
    InitTextLine(&line, 32);
    SetTextCursorAndColor(&line, 0, 1);
    DrawTextString(&line, text.c_str());
    std::vector<int> inks;
    for (int x = 0; x < 256; ++x)
      if (LinePixel(line, x, 5) != 0) inks.push_back(x);
    EXPECT_EQ(inks, expected) << overwrite;
    EXPECT_EQ(TextCursorX(&line), 255) << overwrite;
  }

  GlyphFont sprites{};
  TextLine line = ClearedSpriteLine(&sprites);
  SetTextCursorAndColor(&line, 0, 1);
  DrawTextString(&line, text.c_str());
  const uint32_t* tiles = ConsoleAddress<uint32_t>(0x06012000);
  std::vector<int> inks;
  for (int x = 0; x < 256; ++x)
    if ((tiles[8 * (x / 8) + 5] >> (4 * (x % 8)) & 15) != 0) inks.push_back(x);
  EXPECT_EQ(inks, expected);
  SelectFont(nullptr);
}

TEST_F(FontTest, TheOverwriteRendererReplacesOnlyUnderSetPixels) {
  TextLine line;
  InitTextLine(&line, 3);
  FillTextLine(&line, 0x55555555);
  UseAltGlyphRenderer();
  SetTextCursorAndColor(&line, 4, 0);
  DrawTextString(&line, "A");
  for (int x = 0; x < 24; ++x) {
    EXPECT_EQ(LinePixel(line, x, 0), x >= 4 && x < 20 ? 3 : 5) << x;
    EXPECT_EQ(LinePixel(line, x, 1), 5) << x;
  }
}

TEST_F(FontTest, SpriteFontsDrawTopRowsAndBottomRowsATileRowApart) {
  GlyphFont sprites{};
  InitSpriteFont(&sprites, 0x06012000, 3);
  EXPECT_EQ(sprites.paletteIndex, 19);
  EXPECT_EQ(sprites.tileBase, (0x06012000 >> 5) & 0xFFF);
  EXPECT_EQ(sprites.glyphs, nullptr);
  SelectGlyphSet(0);
  TextLine line;
  InitFullWidthTextLine(&line);
  EXPECT_EQ(sprites.nextFreeColumn, 64);
  FillTextLineBackground(&line);
  const uint32_t* tiles = ConsoleAddress<uint32_t>(0x06012000);
  EXPECT_EQ(tiles[0], 0x44444444u);
  EXPECT_EQ(tiles[1024 / 4 + 215], 0x44444444u);
  ClearTextLineTiles(&line);

  SetTextCursorX(&line, 12);
  DrawTextString(&line, "B");               // row 5: a 2 at pixel 13
  DrawTextString(&line, "9");               // row 9: a 1 at pixel 18
  EXPECT_EQ(tiles[8 + 5], 2u << 20);        // tile 1, row 5, pixel 5
  EXPECT_EQ(tiles[256 + 16 + 1], 1u << 8);  // tile 2 of the row below, row 1, pixel 2
  EXPECT_EQ(TextCursorX(&line), 25);
}

TEST_F(FontTest, LinesTakeColumnsAndShowThemOnMaps) {
  TextLine a, b, c;
  const TextLineInit list[] = {{&a, 3}, {&b, 2}, {nullptr, 0}};
  InitTextLines(list);
  EXPECT_EQ(a.firstColumn, 0);
  EXPECT_EQ(b.firstColumn, 3);
  InitDoubleBufferedTextLine(&c, 2);
  EXPECT_EQ(c.firstColumn, 5);
  EXPECT_EQ(CurrentFont()->nextFreeColumn, 9);

  uint16_t map[64] = {};
  PutTextLineOnMap(&b, map);
  EXPECT_EQ(map[0], 128 + 6);
  EXPECT_EQ(map[32], 128 + 7);
  EXPECT_EQ(map[1], 128 + 8);
  EXPECT_EQ(map[2], 0);
  ClearTextLineFromMap(&b, map);
  EXPECT_EQ(map[0] | map[33], 0);

  // A double-buffered line shows half 0, then draws into and shows half 1.
  PutTextLineOnMap(&c, map);
  EXPECT_EQ(map[0], 128 + 10);
  EXPECT_EQ(c.half, 1);
  EXPECT_EQ(TextLineFirstTileEntry(&c), 14);
  PutTextLineOnMapClipped(&c, map, 1);
  EXPECT_EQ(map[0], 128 + 14);
  EXPECT_EQ(map[1], 128 + 12);
  EXPECT_EQ(c.half, 0);

  // Clearing a span of the current half only.
  SetTextCursorX(&a, 0);
  DrawTextString(&a, "AAA");
  ClearTextLineSpan(&a, 1, 1);
  EXPECT_EQ(LinePixel(a, 7, 0), 3);
  EXPECT_EQ(LinePixel(a, 8, 0), 0);
  EXPECT_EQ(LinePixel(a, 16, 0), 3);
}

TEST_F(FontTest, ColumnsPastTheFontsLimitAreRefused) {
  // The default font's tile numbers run out after 448 columns.
  TextLine line;
  for (int i = 0; i < 14; ++i) InitTextLine(&line, 32);
  EXPECT_EQ(CurrentFont()->nextFreeColumn, 448);
  StderrCapture capture;
  InitTextLine(&line, 1);
  EXPECT_NE(capture.Take().find("do not fit"), std::string::npos);
  EXPECT_EQ(line.width, 0);
  EXPECT_EQ(CurrentFont()->nextFreeColumn, 448);
  uint16_t map[64] = {1};
  PutTextLineOnMap(&line, map);
  EXPECT_EQ(map[0], 1);

  // A sprite font near the end of video RAM: drawing stops short of it.
  GlyphFont sprites{};
  InitSpriteFont(&sprites, 0x06017800, 0);
  SelectGlyphSet(0);
  EXPECT_EQ(sprites.columnLimit, 64);
  InitFullWidthTextLine(&line);
  SetTextCursorX(&line, 250);
  DrawTextString(&line, "A");
  EXPECT_EQ(TextCursorX(&line), 255);  // at the line's last place, not wrapped
}

TEST_F(FontTest, DrawingAndMeasuringStopBelowByteTwo) {
  TextLine line;
  InitTextLine(&line, 8);
  EXPECT_EQ(DrawTextAt(&line, 2, 0,
                       "AB\x01"
                       "A"),
            1);
  EXPECT_EQ(TextCursorX(&line), 18);
  EXPECT_EQ(DrawTextString(&line, "Z"), 0);  // missing: entry 63
  EXPECT_EQ(LinePixel(line, 18, 0), 2);
  EXPECT_EQ(TextCursorX(&line), 22);

  EXPECT_EQ(TextWidth("AB\x01"
                      "A"),
            16);
  EXPECT_EQ(TextRunWidth("AZ"), 14);
  EXPECT_EQ(CenteringOffset(10, "AA"), 0);  // wider than its room: at its start
  EXPECT_EQ(CenteringOffset(23, "AB"), 3);
  const char* text =
      "AB\x01"
      "A";
  EXPECT_EQ(FindTextLineEnd(text), text + 2);
  int width = 0;
  EXPECT_EQ(DecodeGlyph(text + 1, &width), text + 2);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(DrawNextCharacter(&line, text), text + 1);
  EXPECT_EQ(TextCursorX(&line), 32);

  // A line put on the map by PutStringAt: a new line taken from the font.
  uint16_t map[64] = {};
  PutStringAt(nullptr, map, 0, 1, 2, "A");
  EXPECT_EQ(map[0], 128 + 2 * 8);
  EXPECT_EQ(map[1], 128 + 2 * 9);
  EXPECT_EQ(Pixel(8, 1, 0), 3);
}

// A text in a room: centred when it fits; when it is wider, from the
// room's start (never wrapped round the 8-bit cursor, which would lose its
// first letters) and ending on its last whole letter within the room. 'B'
// is 6 pixels wide with its ink at its pixel 1 (row 5).
TEST_F(FontTest, ATextInARoomIsCentredOrStartsThereAndEndsOnAWholeLetter) {
  struct Case {
    const char* name;
    int x, room;
    const char* text;
    std::vector<int> inks;  // where each 'B' drawn starts
    int cursor;
  };
  const Case cases[] = {
      {"fits: centred", 0, 30, "BB", {9, 15}, 21},
      {"as wide as the room", 4, 12, "BB", {4, 10}, 16},
      // A 'B' inks 2 of its 6 pixels: a room is judged by ink, so the
      // second 'B' needs 8 pixels of a room, not 12.
      {"wider: from the start, whole letters", 4, 7, "BB", {4}, 10},
      {"wider by the last letter's blank columns", 4, 8, "BB", {4, 10}, 16},
      {"wider, deep in the line", 40, 19, "BBBBB", {40, 46, 52}, 58},
      {"wider, deep in the line, the last ink at the room's end", 40, 20, "BBBBB", {40, 46, 52, 58}, 64},
      {"a room narrower than a letter's ink", 8, 1, "BB", {}, 8},
      {"the rest of the line: the last letter by its ink", 53, 11, "BB", {53, 59}, 65},
      // Only the last letter's blank column would lie past the line.
      {"the last letter ends on the line's last column", 41, 24, "BBBB", {41, 47, 53, 59}, 65},
      {"wider, past the line's end", 41, 40, "BBBBBBBB", {41, 47, 53, 59}, 65},
  };
  TextLine line;
  InitTextLine(&line, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTextLine(&line);
    DrawTextInRoom(&line, c.x, c.room, 1, c.text);
    std::vector<int> inks;
    for (int x = 0; x < 64; ++x) {
      if (LinePixel(line, x, 5) != 0) inks.push_back(x - 1);
    }
    EXPECT_EQ(inks, c.inks);
    EXPECT_EQ(TextCursorX(&line), c.cursor);
    EXPECT_EQ(GetTextColor(&line), 1);
  }

  // Through a line of its own on the map: the first letter at the room's
  // start, none whose ink passes its end (the second 'B' inks pixel 9, one
  // past a room of 7 from pixel 2).
  uint16_t map[64] = {};
  PutStringInRoom(nullptr, map, 0, 2, 7, 2, "BBBB");
  const int column = (map[0] - 128) / 2;
  EXPECT_EQ(map[1], map[0] + 2);
  int inked = 0;
  for (int x = 0; x < 16; ++x) inked += Pixel(column + x / 8, x % 8, 5) != 0 ? 1 << x : 0;
  EXPECT_EQ(inked, 1 << 3);
}

// A name as wide as its room: seven 'V's advance 49 pixels, their ink ends
// on pixel 47, the last of a room of 48 pixels, whether the room is the
// line of six columns or a part of a wider line (a field that ends where the
// next element on the line begins). They read whole, drawn within the room
// or placed in it; an eighth letter, or a room one pixel short, cuts the
// last one whole.
TEST_F(FontTest, ANameWhoseInkFitsItsRoomReadsWholePastItsBlankColumn) {
  struct Case {
    const char* name;
    int columns;  // the line's
    int room;
    const char* text;
    int letters;
  };
  const Case cases[] = {
      {"the room is the line", 6, 48, "VVVVVVV", 7},
      {"one letter more", 6, 48, "VVVVVVVV", 7},
      {"the room one pixel short of the ink", 6, 47, "VVVVVVV", 6},
      {"a room narrower than its line", 8, 48, "VVVVVVV", 7},
      {"narrower than its line, one letter more", 8, 48, "VVVVVVVV", 7},
      {"narrower than its line, one pixel short", 8, 47, "VVVVVVV", 6},
  };
  for (const Case& c : cases) {
    TextLine line;
    InitTextLine(&line, c.columns);
    for (bool centred : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (centred ? " (in a room)" : " (within)"));
      ClearTextLine(&line);
      if (centred) {
        DrawTextInRoom(&line, 0, c.room, 1, c.text);
      } else {
        SetTextCursorAndColor(&line, 0, 1);
        DrawTextWithin(&line, c.text, c.room);
      }
      int inked = 0;
      for (int x = 0; x < 8 * c.columns; ++x) inked += LinePixel(line, x, 0) != 0;
      EXPECT_EQ(inked, 6 * c.letters);
      EXPECT_EQ(TextCursorX(&line), 7 * c.letters);
    }
  }
}

TEST_F(FontTest, MeasureMessageEndsAtTheTextOrAnEmptyLine) {
  int width = -1, height = -1;
  GetMessageText(1);
  MeasureMessage(&width, &height);
  EXPECT_EQ(width, 26);
  EXPECT_EQ(height, 32);
  GetMessageText(2);
  MeasureMessage(&width, &height);
  EXPECT_EQ(width, 12);
  EXPECT_EQ(height, 16);
}

TEST_F(FontTest, NumbersInTextLines) {
  TextLine line;
  InitTextLine(&line, 8);
  // Left-aligned: the first digit at the cursor, 8 pixels a digit.
  struct Case {
    int n;
    int digits;
    int first;  // its first and last digits
    int last;
  };
  for (const Case& c : {Case{42, 2, 4, 2}, Case{10, 2, 1, 0}, Case{100, 3, 1, 0}}) {
    SCOPED_TRACE(c.n);
    ClearTextLine(&line);
    SetTextCursorX(&line, 10);
    DrawNumberLeftAligned(&line, c.n);
    EXPECT_EQ(LinePixel(line, 10, c.first), 1);
    EXPECT_EQ(LinePixel(line, 10 + 8 * (c.digits - 1), c.last), 1);
    EXPECT_EQ(TextCursorX(&line), 10 + 8 * c.digits);
  }
  ClearTextLine(&line);
  SetTextCursorX(&line, 26);
  DrawNumberLeftAligned(&line, 0);
  EXPECT_EQ(LinePixel(line, 26, 0), 1);
  EXPECT_EQ(TextCursorX(&line), 41);

  // Right to left from the cursor; each digit steps back 15 after its glyph.
  ClearTextLine(&line);
  SetTextCursorX(&line, 40);
  DrawNumberDigits(&line, 305);
  EXPECT_EQ(LinePixel(line, 40, 5), 1);
  EXPECT_EQ(LinePixel(line, 32, 0), 1);
  EXPECT_EQ(LinePixel(line, 24, 3), 1);
  EXPECT_EQ(TextCursorX(&line), 16);

  // The dash text starts 8 pixels left of the cursor.
  ClearTextLine(&line);
  DrawNumberAt(&line, 20, 0, 255);
  EXPECT_EQ(LinePixel(line, 12, 0), 1);
  EXPECT_EQ(LinePixel(line, 16, 0), 1);
  EXPECT_EQ(LinePixel(line, 17, 0), 0);
  EXPECT_EQ(TextCursorX(&line), 17);
}

// A number drawn right to left from near a line's start: the digits that
// would stand left of the line's first pixel are left out. The cursor is a
// byte, so such a digit's place wraps to the far end: into the last column
// of a full-width line, or past the end of a line set up by hand without a
// width, into the tiles of whatever follows it.
TEST_F(FontTest, DigitsLeftOfALinesStartAreLeftOut) {
  struct Case {
    const char* name;
    int width;  // 0: set up by hand
  };
  for (const Case& c : {Case{"nine columns", 9}, Case{"full width", 32}, Case{"no width", 0}}) {
    SCOPED_TRACE(c.name);
    ResetFontTiles();
    TextLine line;
    if (c.width == 32) {
      InitFullWidthTextLine(&line);
      ClearTextLine(&line);
    } else {
      InitTextLine(&line, c.width ? c.width : 9);
      line.width = static_cast<uint8_t>(c.width);
    }
    const int firstColumn = line.firstColumn;
    // '1' at -6, '0' at 2 and 10: only the two zeros show.
    DrawNumberAt(&line, 10, 0, 100);
    for (int column = 0; column < 40; ++column)
      for (int x = 0; x < 8; ++x) {
        const bool zero = (column == firstColumn && x == 2) || (column == firstColumn + 1 && x == 2);
        EXPECT_EQ(Pixel(column, x, 0), zero ? 1 : 0) << column << " " << x;
        EXPECT_EQ(Pixel(column, x, 1), 0) << "a '1' in column " << column << " at " << x;
      }
    EXPECT_EQ(TextCursorX(&line), static_cast<uint8_t>(-14)) << "the cursor moves on as before";
  }
}

TEST_F(FontTest, SpecialGlyphsAreRenderedOncePerColourAndPlaced) {
  uint16_t* map = BgMapBuffer(0);
  PutSpecialGlyph(map, 0, 9);
  PutSpecialGlyph(map + 1, 0, 9);
  PutSpecialGlyph(map + 2, 1, 9);
  EXPECT_EQ(map[0], map[1]);
  EXPECT_NE(map[0], map[2]);
  EXPECT_EQ(ShownSpecialGlyph(map), 9);
  EXPECT_EQ(CurrentFont()->nextFreeColumn, 2);
  // Only the first 8 pixels, stored rather than ORed.
  const int column = (map[0] - 128) / 2;
  EXPECT_EQ(ConsoleAddress<uint32_t>(kFontVram + 64 * column)[0], ColorExpansionTable(0)[9]);
  PutSpecialGlyph(map, 0, kNoSpecialGlyph);
  EXPECT_EQ(map[0] | map[32], 0);

  struct Case {
    void (*put)(uint16_t* map);
    std::vector<int> shown;  // places map[-2] .. map[1]
  };
  const Case cases[] = {
      {[](uint16_t* m) { PrintNumber(m, 0, 305); }, {3, 0, 5, -1}},
      {[](uint16_t* m) { PutNumberGlyphsSet2(m, 0, 0); }, {-1, -1, 10, -1}},
      {[](uint16_t* m) { PrintNumberOrDashes(m, 0, -1); }, {-1, 20, 20, -1}},
      {[](uint16_t* m) { PrintNumberOrDashes(m, 0, 255); }, {-1, 20, 20, -1}},
      {[](uint16_t* m) { PrintNumberOrDashes(m, 0, 12); }, {-1, 1, 2, -1}},
      {[](uint16_t* m) { PrintRateOrDashes(m, 0, 100); }, {-1, 40, 41, -1}},
      {[](uint16_t* m) { PrintRateOrDashes(m, 0, -3); }, {-1, 20, 20, -1}},
      {[](uint16_t* m) { PutTwoDigitGlyphs(m, 0, 7); }, {-1, 0, 7, -1}},
      {[](uint16_t* m) { PutTwoDigitGlyphsSet2(m, 0, 138); }, {-1, 13, 18, -1}},
      {[](uint16_t* m) { PrintSpecialGlyphPair(m, 0, 33, 34); }, {-1, -1, 33, 34}},
  };
  for (const Case& c : cases) {
    uint16_t place[128] = {};
    uint16_t* at = place + 2;
    c.put(at);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ShownSpecialGlyph(at - 2 + i), c.shown[i]) << &c - cases << " " << i;
  }

  // "+n" in colour 4 with the second digit set.
  uint16_t place[128] = {};
  PrintPrefixedNumber(0, place);
  EXPECT_EQ(place[0], 0);
  PrintPrefixedNumber(7, place);
  PrintPrefixedNumber(25, place + 4);
  const int shown[] = {kPlusGlyph, 17, -1, -1, kPlusGlyph, 12, 15, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ShownSpecialGlyph(place + i, 4), shown[i]) << i;
}

TEST_F(FontTest, TheSpecialGlyphCacheHoldsSixtyFourEntries) {
  uint16_t map[64] = {};
  for (int i = 0; i < kSpecialGlyphCacheEntries; ++i) PutSpecialGlyph(map, i % 13, i / 13);
  EXPECT_EQ(CurrentFont()->nextFreeColumn, 64);
  StderrCapture capture;
  PutSpecialGlyph(map, 12, 12);
  EXPECT_NE(capture.Take().find("cache full"), std::string::npos);
  EXPECT_EQ(map[0] | map[32], 0);
  EXPECT_EQ(CurrentFont()->nextFreeColumn, 64);
  PutSpecialGlyph(map, 0, 0);  // cached ones still show
  EXPECT_EQ(map[0], 128);

  ResetFontTiles();
  PutSpecialGlyph(map, 12, 12);
  EXPECT_EQ(map[0], 128);

  // A record outside the cache takes a column of its own each time.
  SpecialGlyphCacheEntry records[2];
  EXPECT_EQ(AllocSpecialGlyphRecord(records, 0, 5), 1);
  EXPECT_EQ(AllocSpecialGlyphRecord(records, 0, 5), 2);
  EXPECT_EQ(records[0].column, 2);
  EXPECT_EQ(records[1].color, 255);
}

TEST_F(FontTest, SpecialGlyphsFollowTheLanguage) {
  SetLanguage(3);
  uint16_t map[64] = {};
  PutSpecialGlyph(map, 0, 2);
  EXPECT_EQ(ShownSpecialGlyph(map), 5);
}

TEST_F(FontTest, PlayTimeClock) {
  const uint32_t frames = 216000 * 2 + 3600 * 5 + 60 * 7 + 45;  // in an odd half-second
  uint16_t* map = BgMapBuffer(1);
  DrawPlayTimeClock(map, 0, frames, 1);
  const int expected[] = {-1, -1, 2, 32, 0, 5, 32, 10, 17};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ShownSpecialGlyph(map + i), expected[i]) << i;
  DrawPlayTimeClock(map, 0, frames, 0);
  EXPECT_EQ(map[3] | map[35] | map[6] | map[38], 0);
  DrawPlayTimeClock(map, 0, frames + 15, 0);
  EXPECT_EQ(ShownSpecialGlyph(map + 3), 32);
}

TEST_F(FontTest, GlyphTestPatternAlternatesFromTheFrameParity) {
  PlayFrameCounter() = 3;
  FontGlyphTestPattern();
  const uint16_t* map = BgMapBuffer(0);
  EXPECT_EQ(ShownSpecialGlyph(map), 1);
  EXPECT_EQ(ShownSpecialGlyph(map + 1), 0);
  EXPECT_EQ(ShownSpecialGlyph(map + 64 * 9 + 29), 0);
  EXPECT_EQ(map[30], 0);
  EXPECT_EQ(BgMapUploadFlags() & 1, 1);
}

TEST_F(FontTest, TimedTextDrawsAFewCharactersEveryFewFrames) {
  TextLine line;
  InitTextLine(&line, 8);
  const char* text =
      "AB\x04"
      "B\x01"
      "A";
  EXPECT_EQ(StartTimedText(&line, text, 2, 2), text + 4);
  EXPECT_EQ(IsTimedTextBusy(&line), 1);
  const int cursor[] = {16, 16, 28, 28, 28};
  for (int frame = 0; frame < 5; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    EXPECT_EQ(TextCursorX(&line), cursor[frame]) << frame;
  }
  EXPECT_EQ(IsTimedTextBusy(&line), 0);
  EXPECT_EQ(gProcTreeRoots[3], nullptr);

  // Delay 0 draws at once and the process only ends.
  TextLine other;
  InitTextLine(&other, 4);
  StartTimedText(&other, "AB", 0, 0);
  EXPECT_EQ(TextCursorX(&other), 16);
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(IsTimedTextBusy(&other), 0);
  EXPECT_EQ(TextCursorX(&other), 16);

  StartTimedText(&other, "AB", 5, 1);
  EndTimedText();
  EXPECT_EQ(gProcTreeRoots[3], nullptr);
  EXPECT_EQ(IsTimedTextBusy(&other), 1);
}

TEST_F(FontTest, TheTextColourCycleRunsOnceAndFollowsThePlayClock) {
  StartTextColorCycle(nullptr);
  StartTextColorCycle(nullptr);
  ProcRunTree(gProcTreeRoots[3]);
  PlayFrameCounter() = 4 * 9 + 3;
  PaletteUploadRequest() = 0;
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(gPaletteBuffer[14], 0x309);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  int running = 0;
  for (const Proc& proc : gProcPool) running += ProcIsLive(&proc);
  EXPECT_EQ(running, 1);
  EndTextColorCycle();
  EXPECT_EQ(gProcTreeRoots[3], nullptr);
}

}  // namespace
