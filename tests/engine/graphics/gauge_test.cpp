#include "engine/graphics/gauge.h"

#include <string>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class GaugeTest : public ConsoleTest {};

// Column x of pixel row y of a bitmap of `width` tiles a row, as tiles laid
// out row by row from tile 40.
int GaugePixel(int width, int x, int y) {
  const uint8_t* tiles = ConsoleAddress<uint8_t>(kVramBase + 40 * 32);
  const uint8_t packed = tiles[((y / 8) * width + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
  return x % 2 ? packed >> 4 : packed & 15;
}

TEST_F(GaugeTest, GaugeBitmapPaintsOutlineFilledAndExtraParts) {
  uint16_t map[32] = {};
  DrawGaugeTiles(40, 2, &map[3], 0x3000, 5, 2, 1);
  EXPECT_EQ(map[3], 0x3000 + 40);
  EXPECT_EQ(map[4], 0x3000 + 41);
  EXPECT_EQ(map[5], 0);
  // Columns 0..15 of rows 0..4 in hex colours: x offset 2, length 5, 2 filled, 1 extra.
  const char* rows[5] = {
      "0004444444000000",  // outline
      "000411DEE4400000",  // filled 1, extra 13, empty 14
      "000455C334400000",  // filled 5, extra 12, empty 3
      "0004444444400000", "0000444444400000",
  };
  for (int row = 0; row < 8; ++row) {
    std::string picture;
    for (int x = 0; x < 16; ++x) picture += "0123456789ABCDEF"[GaugePixel(2, x, row)];
    EXPECT_EQ(picture, row < 5 ? rows[row] : "0000000000000000") << "row " << row;
  }
}

// Drawn further down a bitmap of two tile rows, the same bar crosses from
// the upper tiles into the lower ones (their entries numbered row by row),
// and rows past the bitmap's foot are left out.
TEST_F(GaugeTest, AGaugeDrawnLowerCrossesIntoTheNextTileRow) {
  struct Case {
    int yOffset;
    int lastRow;  // the bar's last row drawn
  };
  for (const Case c : {Case{6, 10}, Case{13, 15}}) {
    SCOPED_TRACE(c.yOffset);
    uint16_t map[64] = {};
    DrawGaugeTilesRows(40, 2, 2, c.yOffset, &map[3], 0x3000, 5, 2, 1);
    EXPECT_EQ(map[3], 0x3000 + 40);
    EXPECT_EQ(map[4], 0x3000 + 41);
    EXPECT_EQ(map[35], 0x3000 + 42);
    EXPECT_EQ(map[36], 0x3000 + 43);
    EXPECT_EQ(map[5], 0);
    for (int y = 0; y < 16; ++y) {
      const int row = y - c.yOffset;
      EXPECT_EQ(GaugePixel(2, 3, y), row >= 0 && row <= 3 ? 4 : 0) << "the left end, row " << y;
      EXPECT_EQ(GaugePixel(2, 4, y), row == 1               ? 1
                                     : row == 2             ? 5
                                     : row >= 0 && row <= 4 ? 4
                                                            : 0)
          << "row " << y;
    }
    EXPECT_EQ(GaugePixel(2, 4, c.lastRow), c.lastRow - c.yOffset == 2 ? 5 : 4);
  }
}

}  // namespace
