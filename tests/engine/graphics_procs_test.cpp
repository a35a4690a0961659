/*
 * Checks procs that hold a parent, call a function after a delay or turn palette colours, and the
 * queueing of tile rows. Started procs do their work only when Frame steps the tree at root 3, so
 * each test counts frames to pin down when something happens. A waiting child keeps its parent's
 * holdCount above zero until it ends.
 */
#include <vector>

#include "engine/graphics.h"
#include "engine/main_loop.h"
#include "engine/palette.h"
#include "engine/proc.h"
#include "engine/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

// The halt keeps the parent alive, so its holdCount can still be read after the child has ended.
constexpr ProcCommand kParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

std::vector<int> gCalls;
// The callback has no argument to log, so -1 stands for it beside the 77 of the other call.
void RecordCallback(Proc*) { gCalls.push_back(-1); }
void RecordCall(int32_t argument) { gCalls.push_back(argument); }

class GraphicsProcsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    gCalls.clear();
  }
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }
};

TEST_F(GraphicsProcsTest, WaitFramesHoldsItsParent) {
  Proc* parent = ProcSpawn(kParentScript, 3);
  StartWaitFrames(parent, 3);
  int frames = 0;
  // The limit of 20 keeps a wait that does not end from hanging the test.
  while (parent->holdCount != 0 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // 3 counted steps, the clearing step, the end
}

TEST_F(GraphicsProcsTest, DelayedCallsFireAtTheStepAfterTheirDelay) {
  // A delay of n fires in step n + 1: 0 in the first frame and 2 in the third.
  StartDelayedCallback(RecordCallback, 2);
  StartDelayedCall(RecordCall, 77, 0);
  Frame();
  EXPECT_EQ(gCalls, std::vector<int>{77});
  Frame();
  EXPECT_EQ(gCalls, std::vector<int>{77});
  Frame();
  EXPECT_EQ(gCalls, (std::vector<int>{77, -1}));
  Frame();
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

TEST_F(GraphicsProcsTest, PaletteCycleTurnsOneColourEveryInterval) {
  const uint16_t colours[4] = {1, 2, 3, 4};
  // Byte offset 32 is palette entry 16, and 8 bytes are four colours. The last 8 is the interval
  // in frames, so the colours turn at frames 8 and 16.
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

TEST_F(GraphicsProcsTest, LogicUnpauseWaitEndsWhenTheLockIsBack) {
  Proc* parent = ProcSpawn(kParentScript, 3);
  // The wait starts with one pause held and the next line adds a second. One resume brings the
  // lock back to that first level and ends the wait, although logic is still paused; the last
  // resume balances the first pause.
  PauseLogicProcs();
  WaitForLogicUnpause(parent);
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

TEST_F(GraphicsProcsTest, QueuedTileRowsGoToRowsOf32Tiles) {
  static const uint8_t tiles[2 * 3 * 32] = {};
  CopyTileRowsToVram(tiles, ConsoleAddress(kVramBase + 0x4000), 3, 2);
  ASSERT_EQ(gVramTransferQueue.count, 2u);
  EXPECT_EQ(gVramTransferQueue.entries[1].source, reinterpret_cast<uintptr_t>(tiles + 96));
  // Rows lie 32 * 32 = 0x400 bytes apart in video memory, but only 96 apart in the source.
  EXPECT_EQ(gVramTransferQueue.entries[1].destination, kVramBase + 0x4400u);
  EXPECT_EQ(gVramTransferQueue.entries[1].size, 96);
  EXPECT_EQ(gVramTransferQueue.entries[1].mode, kVramCopyWords);
}

}  // namespace
