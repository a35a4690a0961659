/*
 * Checks the step lists that lead from one screen to another while the screen that started them
 * waits. A scaffold is started on a halted screen proc, frames are run, and the tests follow the
 * screen's hold count, the locks and a trace string that the callbacks append to. The hold lasts
 * from the start of the scaffold to its end.
 */
#include "screens/kit/screen_scaffold.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map_play_keys.h"

namespace {

// Shared by the callbacks and the tests, so the fixture clears it before each test.
std::string gScaffoldTrace;

constexpr ProcCommand kScaffoldTestScreen[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

constexpr ProcCommand kScaffoldTestChild[] = {
    ProcCmdSleep(3),
    ProcCmdEnd(),
};

void ScaffoldTestTeardown(Proc*) { gScaffoldTrace += "teardown "; }
// The blocking spawn holds the scaffold until the child has slept its three frames and ended; the
// step after it cannot run earlier.
void ScaffoldTestStartChild(Proc* scaffold) {
  gScaffoldTrace += "child ";
  ProcSpawnBlocking(kScaffoldTestChild, scaffold);
}
void ScaffoldTestRebuild(Proc*) { gScaffoldTrace += "rebuild "; }

class ScreenScaffoldTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
    gScaffoldTrace.clear();
    screen = ProcSpawn(kScaffoldTestScreen, ProcTree(3));
  }
  // Frames until the scaffold ends; the frames run.
  int RunScaffold(Proc* scaffold) {
    int frames = 0;
    // The limit keeps a scaffold that never ends from hanging the test.
    while (ProcIsLive(scaffold) && frames < 200) {
      RunMapPlayFrame(0);
      ++frames;
    }
    return frames;
  }
  Proc* screen = nullptr;
};

TEST_F(ScreenScaffoldTest, TheBattleMapEntryPausesFadesAndLocksWhileTheScreenWaits) {
  Proc* scaffold = StartScaffold(kBattleMapScreenEnter, screen);
  ASSERT_NE(scaffold, nullptr);
  // The screen is held as soon as the scaffold starts, before a frame has run.
  EXPECT_EQ(screen->holdCount, 1);
  RunMapPlayFrame(0);
  EXPECT_EQ(logicLock, 1);
  EXPECT_EQ(gMapScreenState.animationLockCount, 0);  // after the fade
  RunScaffold(scaffold);
  EXPECT_FALSE(IsBrightnessFadeOutRunning());
  EXPECT_EQ(gMapScreenState.animationLockCount, 1);
  EXPECT_EQ(logicLock, 1);
  EXPECT_EQ(screen->holdCount, 0);
}

TEST_F(ScreenScaffoldTest, APreparationChildRunsBetweenTheTeardownAndTheRebuild) {
  const ScaffoldStep steps[] = {
      {kStepCall, 0, ScaffoldTestTeardown},
      {kStepRunChild, 0, ScaffoldTestStartChild},
      {kStepCall, 0, ScaffoldTestRebuild},
      {kStepWait, 2, nullptr},
      {kStepEnd, 0, nullptr},
  };
  Proc* scaffold = StartScaffold(steps, screen);
  RunMapPlayFrame(0);
  // The teardown and the start of the child share the first frame; the rebuild is still missing
  // two frames later because the child sleeps.
  EXPECT_EQ(gScaffoldTrace, "teardown child ");
  RunMapPlayFrame(0);
  RunMapPlayFrame(0);
  EXPECT_EQ(gScaffoldTrace, "teardown child ");
  const int frames = RunScaffold(scaffold);
  EXPECT_EQ(gScaffoldTrace, "teardown child rebuild ");
  EXPECT_GE(frames, 3);
  EXPECT_EQ(screen->holdCount, 0);
}

}  // namespace
