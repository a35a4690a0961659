#include "engine/graphics/gauge.h"

#include <string>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class GaugeTest : public ConsoleTest {};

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
  const uint8_t* tiles = ConsoleAddress<uint8_t>(kVramBase + 40 * 32);
  for (int row = 0; row < 8; ++row) {
    std::string picture;
    for (int x = 0; x < 16; ++x) {
      const uint8_t packed = tiles[(x / 8) * 32 + row * 4 + (x % 8) / 2];
      picture += "0123456789ABCDEF"[x % 2 ? packed >> 4 : packed & 15];
    }
    EXPECT_EQ(picture, row < 5 ? rows[row] : "0000000000000000") << "row " << row;
  }
}

}  // namespace
