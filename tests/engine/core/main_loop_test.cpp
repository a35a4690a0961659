/*
 * Runs the main-loop routine and the vertical-blank handler together under a frame stepper and
 * looks at what reaches the console. Small processes note their tree's digit in a shared trace,
 * which shows the order of the trees and the effect of the logic lock. The other tests follow
 * display registers, video memory and sprites from the place where a process sets them to the
 * hardware memory they end up in. SetUp starts the loop, so a test adds its processes to an engine
 * that is already set up.
 */
#include "engine/core/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"

namespace {

std::string gTrace;

// Lives in the process's user area, so one routine can serve all trees and still tell them apart.
struct TreeNote {
  char tree;
};

void NoteTree(Proc* proc) { gTrace += ProcUserArea<TreeNote>(proc)->tree; }
constexpr ProcCommand kNoteTreeScript[] = {ProcCmdSetRoutine(NoteTree), ProcCmdEnd()};

// The digit is written after the spawn, yet in time: setting a routine ends the first step, and
// the routine first runs in a later walk.
void StartNoter(int tree) { ProcUserArea<TreeNote>(ProcSpawn(kNoteTreeScript, tree))->tree = '0' + tree; }

// The engine's part of the game's start: interrupts on, the process engine,
// the main-loop routine and the vertical-blank handler, no game above them.
void StartEngineLoop() {
  // The reset comes first because it empties the slots and would wipe an installed handler. The
  // vertical-blank handler goes in last, since it runs tree 0 and so needs the process engine set
  // up.
  ResetInterruptHandlers();
  Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
  Reg16(kRegInterruptMasterEnable) = 1;
  InstallFastRoutines();
  ProcSystemInit();
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
}

class MainLoopTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    gTrace.clear();
    stepper.StartGame();
  }
  FrameStepper stepper{{StartEngineLoop, RunMainLoopRoutine}};
};

TEST_F(MainLoopTest, TreesRunInFrameOrderThenTree0InTheVerticalBlank) {
  for (int tree = 0; tree <= 5; ++tree) StartNoter(tree);
  ASSERT_TRUE(stepper.RunGameFrames(2));
  // Each frame gives "123540": tree 5 runs before tree 4, and tree 0 follows in the vertical
  // blank.
  EXPECT_EQ(gTrace, "123540123540");
}

TEST_F(MainLoopTest, LogicLockStopsTree2UntilTheLastResume) {
  StartNoter(2);
  PauseLogicProcs();
  PauseLogicProcs();
  ASSERT_TRUE(stepper.RunGameFrames(1));
  ResumeLogicProcs();
  ASSERT_TRUE(stepper.RunGameFrames(1));
  // Two pauses and one resume leave a depth of 1, so tree 2 is still stopped.
  EXPECT_EQ(LogicPauseDepth(), 1);
  EXPECT_EQ(gTrace, "");
  ResumeLogicProcs();
  ASSERT_TRUE(stepper.RunGameFrames(1));
  EXPECT_EQ(gTrace, "2");
}

// A long loading step inside a process: it waits for the vertical blank
// itself, before its main-loop frame is finished.
std::vector<uint16_t> gSeenDisplayControl;
std::string gTreeZeroBeforeFinish;
void LoadingStep(Proc* proc) {
  gDisplayRegisterShadow.displayControl = 0x1F00;
  // Both this fill and the shadow value above are pending work, which the vertical blank must hold
  // back until the frame is finished.
  QueueVramFill(0x77777777, ConsoleAddress<void>(kVramBase), 32);
  WaitForVBlank();
  gSeenDisplayControl.push_back(Reg16(kRegDisplayControl));
  gSeenDisplayControl.push_back(*ConsoleAddress<uint16_t>(kVramBase));
  gTreeZeroBeforeFinish = gTrace;
  // Without this the routine would run again in the next frame; stopping it lets the script move
  // on to its halt.
  ProcStopRoutine(proc);
}
constexpr ProcCommand kLoadingScript[] = {ProcCmdSetRoutine(LoadingStep), ProcCmdHalt()};

TEST_F(MainLoopTest, UnfinishedFrameKeepsTheScreenWhileTree0Runs) {
  StartNoter(0);
  ASSERT_TRUE(stepper.RunGameFrames(1));
  gTrace.clear();
  Reg16(kRegDisplayControl) = 0x0080;
  ProcSpawn(kLoadingScript, 3);
  ASSERT_TRUE(stepper.RunGameFrames(2));  // one pass, two console frames
  EXPECT_EQ(gTreeZeroBeforeFinish, "0");
  EXPECT_EQ(gSeenDisplayControl, (std::vector<uint16_t>{0x0080, 0}));
  EXPECT_EQ(Reg16(kRegDisplayControl), 0x1F00);
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kVramBase), 0x7777);
  // Tree 0 ran in both vertical blanks, the one inside the loading step and the one that closed
  // the frame.
  EXPECT_EQ(gTrace, "00");
}

const uint16_t kOneSprite[] = {1, 0, 0, 0};

// The last argument comes out as attr2, which is how the test tells the queued sprites apart.
void QueueFromTree3(Proc*) { QueueSprite(2, 0, 0, kOneSprite, 3); }
void QueueFromTree4(Proc*) {
  QueueSprite(2, 0, 0, kOneSprite, 0x40);  // too late for the layers flushed before tree 4
  QueueSprite(14, 0, 0, kOneSprite, 4);
}
constexpr ProcCommand kTree3Sprites[] = {ProcCmdSetRoutine(QueueFromTree3), ProcCmdEnd()};
constexpr ProcCommand kTree4Sprites[] = {ProcCmdSetRoutine(QueueFromTree4), ProcCmdEnd()};

TEST_F(MainLoopTest, EffectsTreeSpritesReachOnlyTheLastThreeLayers) {
  SplitSpriteBuffer(0);
  ASSERT_TRUE(stepper.RunGameFrames(1));  // the first tail upload places the main writer
  ProcSpawn(kTree3Sprites, 3);
  ProcSpawn(kTree4Sprites, 4);
  ASSERT_TRUE(stepper.RunGameFrames(1));
  const SpriteEntry* oam = ConsoleAddress<SpriteEntry>(kOamBase);
  EXPECT_EQ(oam[0].attr2, 3);
  EXPECT_EQ(oam[1].attr2, 4);
  // The sprite queued with 0x40 would have been a third entry; the entry is hidden instead.
  EXPECT_EQ(oam[2].attr0, kHiddenSpriteY);
}

TEST_F(MainLoopTest, StaticSpriteIsQueuedEveryFrameUntilItEnds) {
  SplitSpriteBuffer(0);
  ASSERT_TRUE(stepper.RunGameFrames(1));
  Proc* proc = StartStaticSpriteProc(nullptr, 1, 10, 20, kOneSprite, 7);
  // Points straight at sprite memory, so the same pointer shows the new contents after each frame.
  const SpriteEntry* oam = ConsoleAddress<SpriteEntry>(kOamBase);
  ASSERT_TRUE(stepper.RunGameFrames(2));
  EXPECT_EQ(oam[0].attr0, 20);
  MoveStaticSpriteProc(nullptr, 11, 21);
  ASSERT_TRUE(stepper.RunGameFrames(1));
  EXPECT_EQ(oam[0].attr0, 21);
  EXPECT_EQ(oam[0].attr1, 11);
  EXPECT_EQ(oam[0].attr2, 7);
  ProcTerminate(proc);
  ASSERT_TRUE(stepper.RunGameFrames(1));
  // A sprite lasts for the frame it was queued in, so ending the process is enough to hide it.
  EXPECT_EQ(oam[0].attr0, kHiddenSpriteY);
  MoveStaticSpriteProc(nullptr, 0, 0);  // none left: nothing happens
}

}  // namespace
