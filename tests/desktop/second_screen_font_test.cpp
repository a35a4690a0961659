// The second screen's font, taken from the media library's debug-text font.
#include "desktop/second_screen_font.h"

#include <gtest/gtest.h>

namespace {

const uint8_t* Glyph(char c) { return SecondScreenFont[c - kSecondScreenFirstGlyph]; }

TEST(SecondScreenFontTest, EveryPrintableCodeHasAShape) {
  ASSERT_TRUE(LoadSecondScreenFont());
  int nonEmpty = 0;
  for (const auto& glyph : SecondScreenFont) {
    int bits = 0;
    for (uint8_t row : glyph) bits |= row;
    if (bits != 0) ++nonEmpty;
  }
  EXPECT_EQ(nonEmpty, kSecondScreenGlyphCount);
}

TEST(SecondScreenFontTest, SlashPinsTheRowAndBitOrder) {
  ASSERT_TRUE(LoadSecondScreenFont());
  const uint8_t* slash = Glyph('/');
  // Rows run from the top and bit 0 is the leftmost pixel: '/' starts at the
  // top right and ends at the bottom left.
  int top = 0;
  while (top < 8 && slash[top] == 0) ++top;
  int bottom = 7;
  while (bottom >= 0 && slash[bottom] == 0) --bottom;
  ASSERT_LT(top, bottom);
  EXPECT_EQ(slash[top] & 0x0F, 0) << "top row in the right half";
  EXPECT_NE(slash[top] & 0xF0, 0);
  EXPECT_EQ(slash[bottom] & 0xF0, 0) << "bottom row in the left half";
  EXPECT_NE(slash[bottom] & 0x0F, 0);
}

TEST(SecondScreenFontTest, LoadsOnceAndKeepsItsGlyphs) {
  ASSERT_TRUE(LoadSecondScreenFont());
  const uint8_t first = Glyph('A')[1];
  ASSERT_TRUE(LoadSecondScreenFont());
  EXPECT_EQ(Glyph('A')[1], first);
  EXPECT_NE(Glyph('A')[1] | Glyph('A')[2], 0);
}

}  // namespace
