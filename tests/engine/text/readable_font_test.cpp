// The test ROMs' readable font, drawn by the engine's own text routines and
// read back from the map: every printable character, every text colour, any
// cursor position, the one-column glyphs, and a window frame beside it.
#include "tests/harness/readable_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// The tests read the map buffer and video RAM directly after drawing, so most of them need no
// frame, register flush or map upload.
class ReadableFontTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    PutReadableFont(rom_);
    PutReadableWindowSkins(rom_);
    rom_.Install();
    InitDefaultFont();
    // With every entry at tile 0 beforehand, only what a test draws can read as text.
    FillBgMap(BgMapBuffer(0), 0);
  }

  static std::vector<ReadTextLine> Read() {
    // The map is 32 entries wide, its tile numbers count from the start of video RAM, and 0x10000
    // bytes is the background part of that memory.
    return ReadMapText(BgMapBuffer(0), 32, ConsoleAddress<const uint8_t>(kVramBase), 0x10000);
  }

  RomBuilder rom_;
};

// The 94 characters from 0x21 to 0x7E; the space is left out because it has no ink.
std::string Printable() {
  std::string all;
  for (char c = 0x21; c < 0x7F; ++c) all += c;
  return all;
}

TEST_F(ReadableFontTest, TextDrawnInAnyColourAndPlaceReadsBack) {
  const std::string all = Printable();
  // The 94 characters are spread over three lines as 30, 30 and 34. Rows rise and stand at least
  // two apart: a text line is two map rows high, and the results are compared in table order.
  const struct {
    std::string text;
    int color;
    int x;
    int row;
  } kCases[] = {
      {all.substr(0, 30), kTextColorNormal, 0, 0},
      {all.substr(30, 30), kTextColorValue, 3, 2},
      {all.substr(60), kTextColorLabel, 7, 4},
      {"Gold 5000 and 12 left", 1, 5, 7},   // greyed
      {"Yes No", 4, 1, 9},                  // highlighted
      {"Filled lines read too", 6, 2, 11},  // empty pixels take colour 4
      {"jgpqy, descenders; ok", 8, 0, 13},
      {"Only value two shows", 5, 0, 15},
      {"Orange 100%", 12, 4, 17},
  };
  std::vector<ReadTextLine> expected;
  for (const auto& c : kCases) {
    TextLine line;
    InitTextLine(&line, 28);
    PutStringAt(&line, BgMapBuffer(0) + 32 * c.row, c.color, c.x, 28, c.text.c_str());
    expected.push_back({c.row, c.text});
  }
  const std::vector<ReadTextLine> read = Read();
  // Stops here on a wrong count, since the loop indexes both lists by the same number.
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].row, expected[i].row);
    EXPECT_EQ(read[i].text, expected[i].text);
  }
}

TEST_F(ReadableFontTest, OneColumnGlyphsReadAsTheirDigitsAndLetters) {
  uint16_t* map = BgMapBuffer(0);
  PrintSpecialGlyphPair(map + 1, kTextColorLabel, 34, 35);  // "HP"
  // A number's place is its last digit and it grows to the left: 42 takes columns 4 and 5, and
  // 1234 at column 10 reaches back to 7, right after the slash at 6.
  PrintNumberOrDashes(map + 5, kTextColorValue, 42);
  PutSpecialGlyph(map + 6, kTextColorValue, 22);  // "/"
  PrintNumber(map + 10, kTextColorValue, 1234);
  PrintSpecialGlyphPair(map + 12, kTextColorLabel, 36, 37);  // "LV"
  // 255 stands for no value and prints as two dashes.
  PrintNumberOrDashes(map + 32 * 2 + 3, 0, 255);
  PrintRateOrDashes(map + 32 * 2 + 6, 0, 100);
  PutSpecialGlyph(map + 32 * 2 + 8, kTextColorValue, 30);  // the gold sign
  // The time is in frames, 60 a second: 11096 seconds are 665760 frames. Minutes and seconds are
  // padded to two digits, hours are not, hence 3:04:56.
  DrawPlayTimeClock(map + 32 * 4, kTextColorNormal, (3 * 3600 + 4 * 60 + 56) * 60, 1);
  const std::vector<ReadTextLine> read = Read();
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].text, "HP 42/1234 LV");
  EXPECT_EQ(read[1].text, "-- 100 G");
  EXPECT_EQ(read[2].text, "3:04:56");
}

TEST_F(ReadableFontTest, WindowFramesAroundTextReadAsNothing) {
  LoadWindowSkinPrimary();
  PaintMenuFrame(BgMapBuffer(0), 0, 0, 12, 6, 0, 0);
  HighlightMenuRow(0, 0, 1, 2, 10);
  TextLine line;
  InitTextLine(&line, 8);
  // Drawn after the frame on the same background, so that the letters' map entries replace the
  // ones painted inside it.
  PutStringAt(&line, BgMapBuffer(0) + 32 * 1 + 2, kTextColorNormal, 0, 8, "Framed");
  const std::vector<ReadTextLine> read = Read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].row, 1);
  EXPECT_EQ(read[0].text, "Framed");
  // The skin's tiles are drawn: a person sees the frame.
  const uint8_t* corner = ConsoleAddress<const uint8_t>(kVramBase + 32 * (kFrameTemplates[0][0] & 0x3FF));
  // An empty skin would also read as nothing; a drawn corner tile shows that the reader really
  // passed over a visible frame.
  EXPECT_NE(corner[0], 0);
}

// The colour index of pixel (x, y) of a background's map, its tiles from the
// start of video RAM.
int ReadableFontPixel(int bg, int x, int y) {
  // For pixel (13, 26) the entry is 3 * 32 + 1 = 97. Inside its tile, row 2 and column 5 lie in
  // byte 2 * 4 + 2 = 10.
  const uint16_t entry = BgMapBuffer(bg)[y / 8 * 32 + x / 8];
  const uint8_t* tile = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FFu));
  const uint8_t byte = tile[y % 8 * 4 + x % 8 / 2];
  // The left pixel of a pair is in the low half of the byte, so odd x takes the high half.
  return x & 1 ? byte >> 4 : byte & 0xF;
}

TEST_F(ReadableFontTest, AMenuItemsWordsSitOnItsHighlightBar) {
  // A menu paints its frame and the bar on one background and its items'
  // text lines on another; the bar lies on the lower half of the item's line.
  LoadWindowSkinPrimary();
  FillBgMap(BgMapBuffer(1), 0);
  constexpr int kRow = 3;
  const char* const kWords[] = {"Wait", "Units", "Convoy", "End", "Attack"};
  for (const char* word : kWords) {
    SCOPED_TRACE(word);
    // The frame starts one row above the item and is 9 x 4, leaving columns 1 to 7 and two rows
    // inside: the width of the bar and the height of a text line.
    PaintMenuFrame(BgMapBuffer(1), 0, kRow - 1, 9, 4, 0, 0);
    HighlightMenuRow(1, 0, 1, kRow, 7);
    // Clears the previous word, whose longer tail would otherwise be counted as ink.
    FillBgMap(BgMapBuffer(0), 0);
    TextLine line;
    InitTextLine(&line, 6);
    PutStringAt(&line, BgMapBuffer(0) + 32 * kRow + 1, kTextColorNormal, 0, 6, word);
    // The bar's colour is sampled from its own background, in the second map row of the item,
    // rather than written down here.
    const int bar = ReadableFontPixel(1, 8 * 4, 8 * (kRow + 1));
    int ink = 0;
    int onBar = 0;
    for (int y = 8 * kRow; y < 8 * (kRow + 2); ++y) {
      for (int x = 8; x < 8 * 7; ++x) {
        if (ReadableFontPixel(0, x, y) == 0) continue;
        ++ink;
        onBar += ReadableFontPixel(1, x, y) == bar;
      }
    }
    // Without ink the next check would hold as 0 >= 0.
    ASSERT_GT(ink, 0);
    // At least half of the ink must lie on the bar; doubling avoids a rounded division.
    EXPECT_GE(2 * onBar, ink) << onBar << " of " << ink << " pixels of ink on the bar";
  }
}

TEST_F(ReadableFontTest, ABackgroundReadsOnlyWhileShownAndWhereItsScrollShowsIt) {
  TextLine line;
  InitTextLine(&line, 8);
  // Map row 24 puts the text at y 192 to 207, beyond the 160 lines of an unscrolled picture.
  // Scrolling by 96 brings it to y 96, by 200 leaves its lower 8 pixels at the top, and by 208
  // moves it just out.
  PutStringAt(&line, BgMapBuffer(0) + 32 * 24, kTextColorNormal, 0, 8, "Below");
  SetBgTileBase(0, 0);
  gDisplayRegisterShadow.displayControl = 0x0100;  // background 0 on
  const struct {
    const char* name;
    uint16_t layers;
    int scrollY;
    size_t lines;
  } kCases[] = {
      {"below the 160 lines shown", 0x0100, 0, 0},
      {"scrolled into view", 0x0100, 8 * 12, 1},
      {"its bottom half at the top", 0x0100, 8 * 25, 1},
      {"scrolled past", 0x0100, 8 * 26, 0},
      {"hidden", 0x0000, 8 * 12, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Nothing is flushed or uploaded in this loop, so the answer has to come from the register
    // shadow and the map buffer.
    gDisplayRegisterShadow.displayControl = c.layers;
    SetBgScroll(0, 0, c.scrollY);
    const std::vector<ReadTextLine> read = ReadBgText(0);
    ASSERT_EQ(read.size(), c.lines);
    if (c.lines) {
      EXPECT_EQ(read[0].text, "Below");
    }
  }
}

}  // namespace
