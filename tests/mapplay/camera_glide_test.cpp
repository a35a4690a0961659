/*
 * Drives the camera glide proc one frame at a time and checks where it leaves the camera. A test
 * fills in a start and a target, starts the glide, runs proc tree 3 by hand and reads the camera
 * back from gMapScreenState, the state it shares with the glide. The tests cover the pace along
 * the larger axis, the smaller axis derived from it, the hold on a parent proc, and a distance too
 * long for the step table.
 */
#include "mapplay/camera_glide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/console_fixture.h"

namespace {

class CameraGlideTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
  }

  // The camera is put at the start position as well as the glide, because the tests measure the
  // first frame's movement from there. With no parent given, nothing is held while the glide runs.
  Proc* Start(int startX, int startY, int targetX, int targetY) {
    gMapScreenState.cameraX = static_cast<int16_t>(startX);
    gMapScreenState.cameraY = static_cast<int16_t>(startY);
    CameraGlideState glide{};
    glide.startX = static_cast<int16_t>(startX);
    glide.startY = static_cast<int16_t>(startY);
    glide.targetX = static_cast<int16_t>(targetX);
    glide.targetY = static_cast<int16_t>(targetY);
    glide.tileX = 3;
    glide.tileY = 4;
    return StartCameraGlide(nullptr, glide);
  }

  static void RunFrame() { ProcRunTree(gProcTreeRoots[3]); }
  static bool Running() { return ProcFindByScript(kCameraGlideScript) != nullptr; }
};

// The slowing-down end of every scroll that reaches full speed.
std::vector<int> WithSlowDown(std::vector<int> steps) {
  // Two frames at each speed from 7 down to 1 make 14 steps and 2 * 28 = 56 pixels.
  for (int step = 7; step >= 1; --step) steps.insert(steps.end(), {step, step});
  return steps;
}

// The first step takes what the eights and the slow-down leave over: 100 - 56 = 44 is five eights
// and a first step of 4.
std::vector<int> FullSpeed(int first, int eights) {
  std::vector<int> steps{first};
  steps.insert(steps.end(), eights, 8);
  return steps;
}

TEST_F(CameraGlideTest, MovesByTheStepTableFromItsEndAndEndsOnTheTarget) {
  struct Case {
    const char* name;
    int startX, startY, targetX, targetY;
    std::vector<int> steps;  // pixels moved along the larger axis, frame by frame
  };
  // Steps are summed from the table's end until the next would pass the distance, and the
  // remainder is moved first. For 5 pixels, 1 + 1 + 2 = 4 fits and another 2 would not, so the
  // frames move 1, 2, 1, 1. An exact sum leaves a remainder of 0, hence the frame at rest.
  const Case cases[] = {
      {"100 right", 0, 0, 100, 0, {4, 8, 8, 8, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1}},
      {"5 down", 16, 0, 16, 5, {1, 2, 1, 1}},
      {"2 left: a sum of steps, so a first frame at rest", 10, 10, 8, 10, {0, 1, 1}},
      {"56 up: a sum of steps", 0, 100, 0, 44, WithSlowDown({0})},
      {"864 down: the longest scroll, the whole table", 0, 0, 0, 864, WithSlowDown(FullSpeed(0, 101))},
      {"784 left", 784, 32, 0, 32, WithSlowDown(FullSpeed(0, 91))},
      {"100 left and 30 up", 200, 130, 100, 100, {4, 8, 8, 8, 8, 8, 7, 7, 6, 6,
                                                  5, 5, 4, 4, 3, 3, 2, 2, 1, 1}},
      {"30 right and 101 down", 0, 0, 30, 101, WithSlowDown(FullSpeed(5, 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    const bool xMajor = std::abs(c.targetX - c.startX) > std::abs(c.targetY - c.startY);
    ASSERT_NE(Start(c.startX, c.startY, c.targetX, c.targetY), nullptr);
    std::vector<int> moved;
    int previous = xMajor ? c.startX : c.startY;
    int frame = 0;
    // The limit keeps a glide that never ends from hanging the test; the longest case needs 117
    // frames.
    while (Running() && frame < 200) {
      RunFrame();
      ++frame;
      // The frame in which the proc ends is counted but records no step, which is why the count
      // expected below is one more than the steps.
      if (!Running()) break;
      const int now = xMajor ? gMapScreenState.cameraX : gMapScreenState.cameraY;
      moved.push_back(std::abs(now - previous));
      previous = now;
    }
    EXPECT_EQ(moved, c.steps);
    EXPECT_EQ(frame, static_cast<int>(c.steps.size()) + 1) << "ends the frame after the last step";
    EXPECT_EQ(gMapScreenState.cameraX, c.targetX);
    EXPECT_EQ(gMapScreenState.cameraY, c.targetY);
  }
}

TEST_F(CameraGlideTest, TheSmallerAxisFollowsTheLargerTruncatingTowardZero) {
  struct Case {
    const char* name;
    int startY, targetY;
    std::vector<int> ys;  // camera y after frames 1, 2, 3
  };
  // x runs 0 -> 100; remaining 96, 88, 80 after the first three frames.
  const Case cases[] = {
      {"down 30", 0, 30, {2, 4, 6}},  // 30 - 28.8, 30 - 26.4, 30 - 24
      {"up 30", 30, 0, {28, 26, 24}},
      {"down 3", 0, 3, {1, 1, 1}},  // 3 - 2.88, 3 - 2.64, 3 - 2.4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three frames leave the previous case's glide unfinished, so the proc system is set up again
    // before the next one.
    ProcSystemInit();
    Proc* proc = Start(0, c.startY, 100, c.targetY);
    ASSERT_NE(proc, nullptr);
    std::vector<int> ys;
    for (int frame = 0; frame < 3; ++frame) {
      RunFrame();
      ys.push_back(gMapScreenState.cameraY);
    }
    EXPECT_EQ(ys, c.ys);
    const CameraGlideState* glide = ProcUserArea<CameraGlideState>(proc);
    EXPECT_EQ(glide->distance, 100);
    EXPECT_EQ(glide->remaining, 80);
    EXPECT_EQ(glide->xMajor, 1);
    // Equals the steps still to come: three eights and the 14 of the slow-down.
    EXPECT_EQ(glide->stepIndex, 17);
  }
}

TEST_F(CameraGlideTest, ABlockedParentGoesOnOnlyWhenTheScrollHasEnded) {
  static const ProcCommand kParentScript[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
  // The parent goes in tree 3, the one RunFrame runs.
  Proc* parent = ProcSpawn(kParentScript, 3);
  gMapScreenState.cameraX = 0;
  gMapScreenState.cameraY = 0;
  CameraGlideState glide{};
  glide.targetX = 5;
  Proc* proc = StartCameraGlide(parent, glide);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(parent->holdCount, 1);
  for (int frame = 0; frame < 4; ++frame) RunFrame();
  EXPECT_EQ(parent->holdCount, 1) << "four frames of movement";
  RunFrame();
  EXPECT_EQ(parent->holdCount, 0);
  EXPECT_FALSE(Running());
  EXPECT_EQ(gMapScreenState.cameraX, 5);
}

TEST_F(CameraGlideTest, AScrollBeyondTheLargestMapJumpsRatherThanOverrunTheTable) {
  // Capturing begins before the glide starts, so the message is caught whether the start or a
  // later frame writes it.
  StderrCapture err;
  ASSERT_NE(Start(0, 0, 0, kLongestCameraScroll + 8), nullptr);
  RunFrame();
  RunFrame();
  EXPECT_FALSE(Running());
  EXPECT_EQ(gMapScreenState.cameraY, kLongestCameraScroll + 8);
  EXPECT_NE(err.Take().find("beyond the step table"), std::string::npos);
}

}  // namespace
