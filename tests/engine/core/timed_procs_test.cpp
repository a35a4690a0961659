/*
 * Runs wait and delayed-call procs frame by frame and checks the frame on which they act. The
 * tests start the procs, step tree 3 with Frame and then look at the parent's hold count or at the
 * log the callbacks write.
 */
#include "engine/core/timed_procs.h"

#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr ProcCommand kTimedProcsParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

std::vector<int> gTimedProcsCalls;
// -1 marks the callback that takes a proc; delayed calls log their own argument.
void RecordCallback(Proc*) { gTimedProcsCalls.push_back(-1); }
void TimedProcsRecordCall(int32_t argument) { gTimedProcsCalls.push_back(argument); }

class GraphicsProcsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    gTimedProcsCalls.clear();
  }
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }
};

TEST_F(GraphicsProcsTest, WaitFramesHoldsItsParent) {
  Proc* parent = ProcSpawn(kTimedProcsParentScript, 3);
  StartWaitFrames(parent, 3);
  int frames = 0;
  // The limit of 20 turns a hold that is not released into a failure instead of an endless loop.
  while (parent->holdCount != 0 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // 3 counted steps, the clearing step, the end
}

TEST_F(GraphicsProcsTest, DelayedCallsFireAtTheStepAfterTheirDelay) {
  StartDelayedCallback(RecordCallback, 2);
  StartDelayedCall(TimedProcsRecordCall, 77, 0);
  Frame();
  EXPECT_EQ(gTimedProcsCalls, std::vector<int>{77});
  Frame();
  EXPECT_EQ(gTimedProcsCalls, std::vector<int>{77});
  Frame();
  EXPECT_EQ(gTimedProcsCalls, (std::vector<int>{77, -1}));
  Frame();
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

TEST_F(GraphicsProcsTest, LogicUnpauseWaitEndsWhenTheLockIsBack) {
  Proc* parent = ProcSpawn(kTimedProcsParentScript, 3);
  PauseLogicProcs();
  WaitForLogicUnpause(parent);
  // Locks once more than when the wait began. One resume then ends the wait though the first pause
  // still stands, and the last resume balances it.
  PauseLogicProcs();
  Frame();
  Frame();
  EXPECT_EQ(parent->holdCount, 1);
  ResumeLogicProcs();
  Frame();
  Frame();
  EXPECT_EQ(parent->holdCount, 0);
  ResumeLogicProcs();
}

}  // namespace
