#include "screens/kit/page_arrow_spin.h"

#include <gtest/gtest.h>

namespace {

// Kicked outward, both arrows spin down to their rest speed and walk back
// home a pixel every fourth frame, then stay there.
TEST(PageArrowSpinTest, KickedArrowsWalkHomeAPixelEveryFourthFrame) {
  const int16_t home[2] = {103, 217};
  PageArrowSpin arrows;
  ResetPageArrowSpin(&arrows, home);
  KickPageArrow(&arrows, 0, 97);
  KickPageArrow(&arrows, 1, 223);
  struct Case {
    int frames;  // frames stepped since the kick
    int left, right;
    int speed;  // of both arrows
  };
  const Case cases[] = {
      {1, 97, 223, 30},  {3, 97, 223, 28},  {4, 98, 222, 27},  {7, 98, 222, 24},  {8, 99, 221, 23},
      {23, 102, 218, 8}, {24, 103, 217, 7}, {27, 103, 217, 4}, {40, 103, 217, 4},
  };
  int stepped = 0;
  int spinFrames[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "after " << c.frames << " frames");
    for (; stepped < c.frames; ++stepped) StepPageArrowSpin(&arrows, home, spinFrames);
    EXPECT_EQ(arrows.x[0], c.left);
    EXPECT_EQ(arrows.x[1], c.right);
    EXPECT_EQ(arrows.speed[0], c.speed);
    EXPECT_EQ(arrows.speed[1], c.speed);
  }
}

// Left on screen for minutes, the arrows keep to their six spin frames.
TEST(PageArrowSpinTest, TheSpinFrameStaysWithinTheSixFramesForever) {
  const int16_t home[2] = {103, 217};
  PageArrowSpin arrows;
  ResetPageArrowSpin(&arrows, home);
  KickPageArrow(&arrows, 1, 223);
  int spinFrames[2];
  for (int step = 1; step <= 20000; ++step) {
    StepPageArrowSpin(&arrows, home, spinFrames);
    for (const int frame : spinFrames) {
      ASSERT_TRUE(frame >= 0 && frame < kPageArrowSpinFrames) << "step " << step << ": frame " << frame;
    }
  }
}

}  // namespace
