#include "battleanim/side_sequences.h"

#include <gtest/gtest.h>

namespace {

uint16_t SideSequencesRgb(int r, int g, int b) { return static_cast<uint16_t>(r | (g << 5) | (b << 10)); }

TEST(BrightenPalette16, AddsTheStepToEachChannelClampedAndKeepsTransparentBlack) {
  uint16_t source[16] = {};
  source[1] = SideSequencesRgb(10, 20, 30);
  source[2] = SideSequencesRgb(1, 0, 31);
  source[15] = SideSequencesRgb(31, 31, 31);
  struct Case {
    int step;
    uint16_t first, second, last;
  } cases[] = {
      {4, SideSequencesRgb(14, 24, 31), SideSequencesRgb(5, 4, 31), SideSequencesRgb(31, 31, 31)},
      {-4, SideSequencesRgb(6, 16, 26), SideSequencesRgb(0, 0, 27), SideSequencesRgb(27, 27, 27)},
      {0, source[1], source[2], source[15]},
  };
  for (const Case& c : cases) {
    uint16_t out[16];
    for (uint16_t& v : out) v = 0xFFFF;
    BrightenPalette16(source, out, c.step);
    EXPECT_EQ(out[0], 0) << c.step;
    EXPECT_EQ(out[3], 0) << c.step;
    EXPECT_EQ(out[1], c.first) << c.step;
    EXPECT_EQ(out[2], c.second) << c.step;
    EXPECT_EQ(out[15], c.last) << c.step;
  }
}

}  // namespace
