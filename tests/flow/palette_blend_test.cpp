// Blending a palette toward one colour, channel by channel.
#include "flow/palette_blend.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/harness/attract_screen_rom.h"

namespace {

// Checks the blend on whole 16-colour palettes. A channel becomes (colour * (16 - weight) + target
// * weight) / 16, rounded down: 31 toward 0 at weight 8 is 15.5 and gives 15, and 8 toward 31 at
// weight 1 is 151 / 16 and gives 9.
TEST(PaletteBlendTest, EachChannelMovesTowardTheTargetByTheWeight) {
  struct Case {
    uint16_t color;
    uint16_t target;
    int weight;
    uint16_t blended;
  };
  const Case cases[] = {
      {Rgb(31, 0, 16), Rgb(0, 31, 1), 0, Rgb(31, 0, 16)},  // unchanged
      {Rgb(31, 0, 16), Rgb(0, 31, 1), 16, Rgb(0, 31, 1)},  // the target
      {Rgb(31, 0, 16), Rgb(0, 31, 1), 8, Rgb(15, 15, 8)},  // halves rounded down
      {Rgb(8, 16, 24), 0, 10, Rgb(3, 6, 9)},               // toward black
      {Rgb(8, 16, 24), 0x7FFF, 1, Rgb(9, 16, 24)},         // toward white
      {Rgb(31, 31, 31), 0x7FFF, 5, Rgb(31, 31, 31)},       // no channel overflows
  };
  for (const Case& c : cases) {
    uint16_t colors[16];
    for (uint16_t& color : colors) color = c.color;
    colors[15] = Rgb(1, 2, 3);
    BlendPaletteTowardColor(colors, c.target, c.weight);
    EXPECT_EQ(colors[0], c.blended) << "weight " << c.weight;
    EXPECT_EQ(colors[14], c.blended);
  }
  uint16_t seventeen[17] = {};
  // A guard value just past the palette: a loop one step too long would turn it into 0x7FFF.
  seventeen[16] = 0x1234;
  BlendPaletteTowardColor(seventeen, 0x7FFF, 16);
  EXPECT_EQ(seventeen[15], 0x7FFF);
  EXPECT_EQ(seventeen[16], 0x1234) << "only 16 colours";
}

}  // namespace
