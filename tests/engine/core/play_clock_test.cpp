/*
 * Checks the play-time counter and its split into hours, minutes and seconds, the soft-reset flag,
 * and the processes that run a callback after a delay or on every frame. The callback tests record
 * the parent passed to each call in a shared list, so its length gives the number of calls and its
 * contents show whose they were. Walks of tree 3 stand in for frames.
 */
#include "engine/core/play_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/callback_procs.h"
#include "engine/core/ram_layout.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

class UiCallbacksTest : public InterfaceTest {};

std::vector<Proc*> gPlayClockCalls;
void RecordCall(Proc* parent) { gPlayClockCalls.push_back(parent); }
void OtherCall(Proc*) {}

constexpr ProcCommand kParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

TEST_F(UiCallbacksTest, ThePlayClockStopsShortOfAThousandHours) {
  WritePlayFrameCounter(41);
  TickPlayFrameCounter();
  EXPECT_EQ(ReadPlayFrameCounter(), 42u);
  WritePlayFrameCounter(kPlayClockLimit - 2);
  TickPlayFrameCounter();
  EXPECT_EQ(ReadPlayFrameCounter(), kPlayClockLimit - 1);
  TickPlayFrameCounter();
  // At 216000 frames an hour (60 * 60 * 60) this is exactly 990 hours.
  EXPECT_EQ(ReadPlayFrameCounter(), 213840000u);
  EXPECT_EQ(PlayFrameCounter(), 213840000u);

  uint16_t hours, minutes, seconds;
  // The 45 frames left over after 7 seconds give a result of 1, while the 29 frames further down
  // give 0.
  EXPECT_EQ(SplitFramesToClock(216000 * 2 + 3600 * 5 + 60 * 7 + 45, &hours, &minutes, &seconds), 1);
  EXPECT_EQ(hours, 2);
  EXPECT_EQ(minutes, 5);
  EXPECT_EQ(seconds, 7);
  EXPECT_EQ(SplitFramesToClock(29, &hours, &minutes, &seconds), 0);

  EnableSoftReset();
  EXPECT_EQ(IsSoftResetEnabled(), 1);
  DisableSoftReset();
  EXPECT_EQ(SoftResetEnableFlag(), 0);
}

TEST_F(UiCallbacksTest, TimedCallbacksFireOnceAfterTheirFrames) {
  for (const int frames : {0, 3}) {
    SCOPED_TRACE(testing::Message() << frames << " frames");
    gPlayClockCalls.clear();
    Proc* parent = ProcSpawn(kParentScript, 3);
    StartTimedCallback(RecordCall, frames, parent);
    int walks = 0;
    // The bound of 10 walks turns a callback that does not fire into a failed check instead of an
    // endless loop.
    while (gPlayClockCalls.empty() && walks < 10) {
      RunTree(3);
      ++walks;
    }
    // The first walk after the start runs the routine for the first time.
    EXPECT_EQ(walks, frames + 1) << frames;
    ASSERT_EQ(gPlayClockCalls.size(), 1u);
    EXPECT_EQ(gPlayClockCalls[0], parent);
    RunTree(3);
    RunTree(3);
    EXPECT_EQ(gPlayClockCalls.size(), 1u);
    EXPECT_EQ(ProcCountByScript(nullptr), 1) << "the callback process ended";
    ProcTerminate(parent);
  }
}

TEST_F(UiCallbacksTest, FrameCallbacksRunEveryFrameOncePerCallback) {
  gPlayClockCalls.clear();
  Proc* parent = ProcSpawn(kParentScript, 3);
  Proc* first = StartFrameCallback(RecordCall, parent);
  // Starting the same callback again hands back the running process and ignores the new parent, as
  // the recorded calls below confirm.
  EXPECT_EQ(StartFrameCallback(RecordCall, ProcTree(3)), first);
  StartFrameCallback(OtherCall, parent);
  EXPECT_EQ(FindFrameCallback(RecordCall), first);
  RunTree(3);
  RunTree(3);
  EXPECT_EQ(gPlayClockCalls, (std::vector<Proc*>{parent, parent}));
  EndAllFrameCallbacks();
  EXPECT_EQ(FindFrameCallback(OtherCall), nullptr);
  RunTree(3);
  EXPECT_EQ(gPlayClockCalls.size(), 2u);
}

}  // namespace
