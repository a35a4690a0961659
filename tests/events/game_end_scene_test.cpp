// The game-end scene: its per-line blend weights, its mirrored pattern maps,
// how long it runs with and without a key, and what its end leaves.
#include "events/game_end_scene.h"

#include <gtest/gtest.h>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

class GameEndSceneTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }
  // Frames until the scene has ended, pressing `key` at frame `pressAt`; -1
  // past the limit.
  static int FramesToEnd(uint16_t key = 0, int pressAt = -1) {
    for (int frame = 1; frame <= 3000; ++frame) {
      FeedKeyState(gKeyState, frame == pressAt ? key : 0);
      ProcRunTree(gProcTreeRoots[3]);
      if (!ProcFindByScript(kGameEndSceneScript)) return frame;
    }
    return -1;
  }
};

// Both weights of a line: min(c / 3, 16) with c the distance of the next
// line from the screen's top or bottom edge; 0 past the last line.
TEST_F(GameEndSceneTest, LineWeights) {
  struct Case {
    int counter;
    int weight;
  };
  const Case cases[] = {{0, 0},   {1, 0},   {2, 1},   {47, 16}, {79, 16}, {110, 16}, {113, 15}, {150, 3},
                        {157, 0}, {158, 0}, {159, 0}, {160, 0}, {200, 0}, {227, 0},  {5, 2},    {8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(GameEndLineWeight(c.counter), c.weight);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(c.counter);
    Reg16(kRegBlendAlpha) = 0xFFFF;
    GameEndLineBlend();
    EXPECT_EQ(Reg16(kRegBlendAlpha), c.weight | c.weight << 8);
  }
}

// 176 frames of fade-in (22 steps, one every 8), then up to 1500 frames or a
// new press of A, B or Start, then 32 frames of fade-out and the end.
TEST_F(GameEndSceneTest, TimeoutAndKeys) {
  struct Case {
    const char* name;
    uint16_t key;
    int pressAt;
    int frames;
  };
  const Case cases[] = {
      {"no key: the 1500-frame time-out", 0, -1, 176 + 1500 + 32 + 1},
      {"A during the wait", kKeyA, 300, 300 + 32 + 1},
      {"Start at the wait's first frame", kKeyStart, 177, 177 + 32 + 1},
      {"B during the fade-in is not seen", kKeyB, 100, 176 + 1500 + 32 + 1},
      {"Select does not end it", kKeySelect, 300, 176 + 1500 + 32 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetHBlankHookA(nullptr);
    StartGameEndScene(nullptr);
    EXPECT_EQ(kHBlankHookA.Get(), &GameEndLineBlend);
    EXPECT_EQ(FramesToEnd(c.key, c.pressAt), c.frames);
    EXPECT_EQ(kHBlankHookA.Get(), nullptr);
    EXPECT_EQ(kHBlankHookB.Get(), nullptr);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x1F00, 0);
  }
}

// BG3 shows two 16 x 8-tile blocks alternating every eight rows; BG2 the same
// mirrored; the layers drift at their own speeds.
TEST_F(GameEndSceneTest, PatternMapsAndDrift) {
  StartGameEndScene(nullptr);
  struct Case {
    int row;
    int column;
    uint16_t bg3;
  };
  const Case cases[] = {
      {0, 0, 0x4100}, {0, 15, 0x410F},           {0, 16, 0x4100}, {7, 3, 0x4103 + 32 * 7},
      {8, 0, 0x4110}, {15, 31, 0x411F + 32 * 7}, {16, 1, 0x4101}, {31, 17, 0x4111 + 32 * 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(BgMapBuffer(3)[32 * c.row + c.column], c.bg3);
    EXPECT_EQ(BgMapBuffer(2)[32 * c.row + 31 - c.column], c.bg3 | 0x400);
  }
  for (int frame = 0; frame < 100; ++frame) ProcRunTree(gProcTreeRoots[3]);
  // Each layer's scroll after 100 frames: the position of frame 99.
  EXPECT_EQ(GetBgScrollWord(2), -((1234 + 46 * 99) / 256) & 0xFFFF);
  EXPECT_EQ(GetBgScrollY(2), -((5678 - 90 * 99) / 256) & 0xFFFF);
  EXPECT_EQ(GetBgScrollWord(3), -((6346 - 16 * 99) / 256) & 0xFFFF);
  EXPECT_EQ(GetBgScrollY(3), -((8536 - 53 * 99) / 256) & 0xFFFF);
}

}  // namespace
