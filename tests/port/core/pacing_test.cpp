/*
 * Runs frames against a headless host with a simulated clock and checks when the frame driver
 * sleeps and where the clock ends up. A test sets how long presenting a frame takes, steps whole
 * frames, then compares the sleep count and the clock with multiples of the frame period. The
 * deadline carries over from frame to frame, so the order of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include "port/core/frame_driver.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"

namespace {

constexpr uint64_t kMs = 1'000'000;

class PacingTest : public ConsoleTest {
 protected:
  HeadlessHost& host() { return stepper.Host(); }
  FrameStepper stepper;
};

TEST_F(PacingTest, FramesOnTimeSleepUntilEachDeadline) {
  const uint64_t start = host().clockNs;
  host().presentCostNs = 5 * kMs;
  ASSERT_TRUE(stepper.RunConsoleFrames(3));
  EXPECT_EQ(host().sleeps, 3);
  // Presenting takes 5 ms of each period and the sleep covers the rest, so the clock lands exactly
  // on the third deadline.
  EXPECT_EQ(host().clockNs, start + 3 * kFramePeriodNs);
}

TEST_F(PacingTest, ALateFrameIsCaughtUpByFramesThatDoNotSleep) {
  const uint64_t start = host().clockNs;
  host().presentCostNs = 40 * kMs;
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  host().presentCostNs = 5 * kMs;
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  // After two frames the clock is at 45 ms while the second deadline was at about 33.5 ms, so
  // there is no sleep. The third frame ends at 50 ms, just before its deadline at about 50.2 ms,
  // and sleeps once.
  EXPECT_EQ(host().sleeps, 0);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  EXPECT_EQ(host().sleeps, 1);
  EXPECT_EQ(host().clockNs, start + 3 * kFramePeriodNs);  // back on the original schedule
}

TEST_F(PacingTest, LatenessBeyondFourFramesRestartsTheSchedule) {
  for (const uint64_t lateness : {kCatchUpLimitNs, kCatchUpLimitNs + 1}) {
    SCOPED_TRACE(testing::Message() << "late by " << lateness << " ns");
    // Each round needs a fresh deadline, or the lateness of the first would add to that of the
    // second.
    ResetPacingDeadline();
    host().sleeps = 0;
    // The frame is due one period after the start, so this cost makes it end exactly lateness past
    // its deadline. At the limit the old schedule stays; one nanosecond more starts a new one.
    host().presentCostNs = kFramePeriodNs + lateness;
    ASSERT_TRUE(stepper.RunConsoleFrames(1));
    const uint64_t afterStall = host().clockNs;
    host().presentCostNs = 0;
    ASSERT_TRUE(stepper.RunConsoleFrames(1));
    if (lateness > kCatchUpLimitNs) {
      EXPECT_EQ(host().clockNs, afterStall + kFramePeriodNs) << "a full frame from the stall";
    } else {
      EXPECT_EQ(host().sleeps, 0) << "still catching up";
    }
  }
}

struct SpeedCase {
  int speed;
  uint64_t period;
};

class FastForwardTest : public PacingTest, public ::testing::WithParamInterface<SpeedCase> {};

// The division truncates: a speed equal to the period in nanoseconds leaves 1 and one more leaves
// 0, which means no waiting. Speed 0 keeps the normal period, while -2 also gives 0.
TEST_P(FastForwardTest, DividesThePeriodBySpeed) {
  host().fastForward = true;
  host().fastForwardSpeed = GetParam().speed;
  const uint64_t start = host().clockNs;
  ASSERT_TRUE(stepper.RunConsoleFrames(2));
  EXPECT_EQ(host().clockNs, start + 2 * GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastForwardTest,
                         ::testing::Values(SpeedCase{3, 5'580'902}, SpeedCase{1, kFramePeriodNs},
                                           SpeedCase{0, kFramePeriodNs},  // no division by zero
                                           SpeedCase{-2, 0}, SpeedCase{16'742'707, 0},
                                           SpeedCase{16'742'706, 1}));

TEST_F(PacingTest, WithoutAClockFramesAreNotPaced) {
  stepper.SetPaced(false);
  const uint64_t start = host().clockNs;
  ASSERT_TRUE(stepper.RunConsoleFrames(5));
  EXPECT_EQ(host().sleeps, 0);
  EXPECT_EQ(host().clockNs, start);
}

}  // namespace
