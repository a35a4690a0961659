// The options the game flow reads: frames per character by the text speed.
#include "flow/game_options.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/play_state.h"

namespace {

// Only bits 5-6 of the options word choose the speed; the bits around them
// (sound, animation mode, difficulty) leave it alone.
TEST(GameOptionsTest, TextSpeedGivesFramesPerCharacter) {
  const struct {
    uint32_t options;
    int frames;
  } cases[] = {
      {0x00, 8},       {0x20, 4},       {0x40, 1},       {0x60, 0},  // the four speeds
      {0xFFFFFF9F, 8}, {0xFFFFFFBF, 4}, {0xFFFFFFDF, 1}, {0xFFFFFFFF, 0},
  };
  const uint32_t saved = GameOptions();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.options);
    GameOptions() = c.options;
    EXPECT_EQ(GetTextSpeedFrames(), c.frames);
  }
  GameOptions() = saved;
}

}  // namespace
