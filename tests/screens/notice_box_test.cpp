/*
 * Checks the notice box, the hold count it puts on its parent, and two frame-driven processes: one
 * keeps the display layers off for a time, the other pans the camera. The fixture installs a ROM
 * with a single message, loads the font and help-box graphics, and spawns a halted parent whose
 * holdCount the notices change. Frame feeds the keys before the processes run, so a test decides
 * exactly which frame sees a new press. The waiting loops have frame limits, so a process that
 * never ends cannot hang the test.
 */
#include "screens/notice_box.h"

#include <gtest/gtest.h>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "screens/proc_hold.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kNoticeMessage = 7;

constexpr ProcCommand kNoticeParentScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

class NoticeBoxTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    PutTestFont(rom);
    PlaceMessageTable(rom, {{kNoticeMessage, "NOTE"}});
    PutHelpBoxGraphics(rom);
    ExtendRomPastTables(rom);
    rom.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    LoadHelpBoxGfx(nullptr, -1);
    parent = ProcSpawn(kNoticeParentScript, ProcTree(3));
  }
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  // The hand drawn until it rests at (x, y).
  static void RestHandAt(int x, int y) {
    // One draw may leave the hand short of its target, so it is drawn again until its reported
    // position matches, at most 64 times.
    for (int i = 0; i < 64 && (GetPointingHandX() != x || GetPointingHandY() != y); ++i)
      DrawPointingHand(x, y);
  }

  RomBuilder rom;
  Proc* parent = nullptr;
};

TEST_F(NoticeBoxTest, OnlyAOrBOrADirectionKeyClosesTheNotice) {
  struct Case {
    const char* name;
    uint16_t key;
    bool closes;
  };
  const Case cases[] = {
      {"A", kKeyA, true},          {"B", kKeyB, true},
      {"Up", kKeyUp, true},        {"Down", kKeyDown, true},
      {"Left", kKeyLeft, true},    {"Right", kKeyRight, true},
      {"Start", kKeyStart, false}, {"Select", kKeySelect, false},
      {"L", kKeyL, false},         {"R", kKeyR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Proc* notice = StartPrepNotice(40, 50, kNoticeMessage, parent);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(parent->holdCount, 1);
    Frame(c.key);  // the first frame only waits
    Frame();
    // The release in between makes this a new press, which the notice is now ready to judge.
    Frame(c.key);
    Frame();  // a closed notice's script ends at its next step
    EXPECT_EQ(ProcIsLive(notice), !c.closes);
    EXPECT_EQ(parent->holdCount, c.closes ? 0 : 1);
    ProcTerminate(notice);
    // Puts the count back to 0, since the next case expects its own notice to bring it to exactly
    // 1.
    parent->holdCount = 0;
    RemoveHelpBox();
  }
}

// A process routine cannot return the notice to the test, so it is left here.
Proc* gNoticeOpenedByKey;

void NoticeOpenOnA(Proc* proc) {
  if (gKeyState->newPresses & kKeyA) {
    gNoticeOpenedByKey = StartPrepNotice(40, 50, kNoticeMessage, proc);
    // Stopping the routine keeps a later A press, such as the one meant to close the notice, from
    // opening another.
    ProcStopRoutine(proc);
  }
}

constexpr ProcCommand kNoticeOpenerScript[] = {
    ProcCmdSetRoutine(NoticeOpenOnA),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

TEST_F(NoticeBoxTest, TheKeyThatOpensTheNoticeDoesNotCloseIt) {
  gNoticeOpenedByKey = nullptr;
  ProcSpawn(kNoticeOpenerScript, ProcTree(3));
  Frame();
  Frame(kKeyA);
  ASSERT_NE(gNoticeOpenedByKey, nullptr);
  EXPECT_TRUE(ProcIsLive(gNoticeOpenedByKey)) << "still open after the frame that opened it";
  Frame(kKeyA);  // held, not a new press
  EXPECT_TRUE(ProcIsLive(gNoticeOpenedByKey));
  Frame();
  Frame(kKeyA);
  Frame();
  EXPECT_FALSE(ProcIsLive(gNoticeOpenedByKey)) << "a new press closes it";
}

TEST_F(NoticeBoxTest, BothPositionsNegativeTakeThePointingHandsPlace) {
  RestHandAt(120, 64);
  StartPrepNotice(-1, -1, kNoticeMessage, parent);
  ASSERT_NE(LastHelpItemShown(), nullptr);
  EXPECT_EQ(LastHelpItemShown()->x, 120);
  EXPECT_EQ(LastHelpItemShown()->y, 64);

  RemoveHelpBox();
  StartPrepNotice(-1, 30, kNoticeMessage, parent);  // one negative: kept as given
  EXPECT_EQ(LastHelpItemShown()->y, 30);
}

TEST_F(NoticeBoxTest, HoldAndReleaseCountAndReleaseStopsAtZero) {
  Proc* proc = ProcSpawn(kNoticeParentScript, ProcTree(3));
  proc->holdCount = 0;
  ProcRelease(proc);
  EXPECT_EQ(proc->holdCount, 0);
  ProcHold(proc);
  ProcHold(proc);
  EXPECT_EQ(proc->holdCount, 2);
  ProcRelease(proc);
  EXPECT_EQ(proc->holdCount, 1);
  // Both calls accept a null process; there is no count to compare, only that they return.
  ProcHold(nullptr);
  ProcRelease(nullptr);
}

TEST_F(NoticeBoxTest, ViewCounterKeepsTheLayersOffForItsFrames) {
  // All layers start on, so the zero below is the counter's doing at its start, before a frame has
  // run.
  gDisplayRegisterShadow.displayControl = kDisplayAllLayers;
  Proc* counter = StartViewCounter(3, ProcTree(3));
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0);
  // Compared before it counts: with a target of 3 the layers return on the
  // fourth frame, and the process ends on the next.
  int frames = 0;
  while ((gDisplayRegisterShadow.displayControl & kDisplayAllLayers) == 0 && frames < 10) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  Frame();
  EXPECT_FALSE(ProcIsLive(counter));
}

TEST_F(NoticeBoxTest, TheCameraPanCrossesTheMapAndStopsTileAlignedOnA) {
  // The screen is 240 pixels wide, so the camera can travel 320 - 240 = 80.
  gBattleMapGrids.width = 20;  // 320 pixels: 40 frames of 2 pixels
  gBattleMapGrids.height = 15;
  Proc* pan = StartCameraPanRight(ProcTree(3));
  int frames = 0;
  while (ProcIsLive(pan) && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(gMapScreenState.cameraX, 80);
  EXPECT_EQ(frames, 41);  // the routine ends on frame 40, the script a frame later

  gMapScreenState.cameraX = 80;
  gMapScreenState.cameraY = 0;
  pan = StartCameraPanLeft(ProcTree(3));
  Frame();
  Frame();
  // Three steps of 2 take the camera from 80 to 74, and leftwards the next multiple of 16 is 64,
  // so A stops it well before 0.
  Frame(kKeyA);  // at 74: goes on to the next multiple of 16
  // The count still holds the first pan's 41, which leaves this loop up to 159 more frames.
  while (ProcIsLive(pan) && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(gMapScreenState.cameraX, 64);
}

}  // namespace
