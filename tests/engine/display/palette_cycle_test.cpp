/*
 * Checks that a palette cycle copies its colours into the palette buffer and turns them by one
 * place at each interval, and that a rotation shows them in reverse. The tests step tree 3 by hand
 * and read the buffer after each frame.
 */
#include "engine/display/palette_cycle.h"

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class PaletteCycleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
  }
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }
};

TEST_F(PaletteCycleTest, PaletteCycleTurnsOneColourEveryInterval) {
  const uint16_t colours[4] = {1, 2, 3, 4};
  // Offset and length are in bytes: 32 is colour 16 and 8 covers four colours. With an interval of
  // 8, frames 0 to 7 show the start order, frame 8 the first turn and frame 16 the second.
  StartPaletteCycle(colours, 32, 8, 8, ProcTree(3));
  std::vector<std::vector<uint16_t>> shown;
  for (int frame = 0; frame < 17; ++frame) {
    Frame();
    shown.push_back({gPaletteBuffer[16], gPaletteBuffer[17], gPaletteBuffer[18], gPaletteBuffer[19]});
  }
  EXPECT_EQ(shown[0], (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(shown[7], (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(shown[8], (std::vector<uint16_t>{2, 3, 4, 1}));
  EXPECT_EQ(shown[16], (std::vector<uint16_t>{3, 4, 1, 2}));
  EndPaletteCycles();
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
  StartPaletteRotation(colours, 32, 8, 1, ProcTree(3));
  Frame();
  EXPECT_EQ(gPaletteBuffer[16], 4);  // reversed: the last colour first
  Frame();
  EXPECT_EQ(gPaletteBuffer[16], 3);
}

}  // namespace
