// The play-record screens: the event screen's update and the clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "rules/play_record_screens.h"
#include "rules/play_records.h"
#include "tests/rules/rules_fixture.h"

namespace {

// A script that halts at once, so the screens under test get a parent that does no work of its
// own.
constexpr ProcCommand kWaitingParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
constexpr uint32_t kStartClock = 50000;
constexpr int kFrameLimit = 3000;

// Drives the screens by hand: a test starts one, then steps it with Frame and watches which
// scripts still have a proc.
class PlayRecordScreenTest : public RulesTest {
 protected:
  // Also called by a test between its cases, so it has to put back the procs, keys, records and
  // clock that a case leaves changed.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetWorldMapStandIn();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ClearSpecialGlyphCache();
    gPlayState = PlayState{};
    gCurrentPlayRecord = PlayRecord{};
    gBestPlayRecords[0] = gBestPlayRecords[1] = PlayRecord{};
    ResetPlayRecordForMode(0);
    WritePlayFrameCounter(kStartClock);
    gPlayState.chapterStartPlayFrames = kStartClock;
  }

  // One frame: the play clock ticks and every tree is walked.
  static void Frame(uint16_t held = 0) {
    // Keys go in before the trees run, so a proc sees this frame's keys in the same frame.
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    for (int tree = 0; tree < kProcTreeCount; ++tree) {
      if (gProcTreeRoots[tree]) ProcRunTree(gProcTreeRoots[tree]);
    }
  }

  static bool Running(const ProcCommand* script) { return ProcFindByScript(script) != nullptr; }

  // Frames until the script's proc is gone; -1 past the limit.
  static int FramesWhile(const ProcCommand* script, uint16_t held = 0) {
    // With a key held, each pass runs two frames, one pressed and one released, so the result then
    // counts presses.
    for (int frame = 0; frame < kFrameLimit; ++frame) {
      if (!Running(script)) return frame;
      Frame(held);
      if (held) Frame();  // released, so the next press is new
    }
    return -1;
  }

  // Frames until the event screen's update has run and ended; -1 past the limit.
  static int FramesThroughUpdate() {
    bool seen = false;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
      // Latches once the update has been seen. Without it, the frames before the update starts
      // would look like its end.
      seen = seen || Running(kPlayRecordUpdate);
      if (seen && !Running(kPlayRecordUpdate)) return frame;
      Frame();
    }
    return -1;
  }
};

// The update moves the current count into the best one. With 250 to move, 75 steps of two bring it
// down to 100, then 100 steps of one finish it, and 1000 becomes 1250.
TEST_F(PlayRecordScreenTest, DefeatedCountMovesTwoAtATimeUntilOneHundredRemain) {
  WritePlayRecordField(&gCurrentPlayRecord, kPlayDefeated, 250);
  WritePlayRecordField(&gBestPlayRecords[0], kPlayDefeated, 1000);
  WritePlayRecordField(&gBestPlayRecords[0], kPlayClears, 1);
  StartPlayRecordScreenFromEvent(ProcSpawn(kWaitingParent, 3));

  std::vector<uint32_t> steps;  // each frame's move, with what was left before it
  std::vector<uint32_t> leftBefore;
  bool updateSeen = false;
  for (int frame = 0; frame < kFrameLimit; ++frame) {
    // Both counts are read before the frame runs, so the differences below are one frame's move.
    const uint32_t best = gPlayRecordScreen.bestDefeated;
    const uint32_t current = gPlayRecordScreen.currentDefeated;
    updateSeen = updateSeen || Running(kPlayRecordUpdate);
    Frame();
    if (!updateSeen) continue;
    if (!Running(kPlayRecordUpdate)) break;
    // Frames in which the update moves nothing add no step, so pauses do not affect the expected
    // 175.
    if (gPlayRecordScreen.bestDefeated == best) continue;
    const uint32_t step = gPlayRecordScreen.bestDefeated - best;
    EXPECT_EQ(current - gPlayRecordScreen.currentDefeated, step)
        << "the current column gives what the best takes";
    steps.push_back(step);
    leftBefore.push_back(current);
  }
  ASSERT_TRUE(updateSeen);
  ASSERT_FALSE(Running(kPlayRecordUpdate));
  EXPECT_EQ(gPlayRecordScreen.bestDefeated, 1250u);
  EXPECT_EQ(gPlayRecordScreen.currentDefeated, 0u);
  ASSERT_EQ(steps.size(), 75u + 100u);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i], leftBefore[i] > 100 ? 2u : 1u);
  }
  // Steps 0 to 74 take two each, 150 in all, so the step at index 75 is the first to start from
  // 100.
  EXPECT_EQ(leftBefore[75], 100u);
}

TEST_F(PlayRecordScreenTest, EventScreenRestoresTheClock) {
  struct Case {
    const char* name;
    uint16_t key;
  };
  const Case cases[] = {{"left with A", kKeyA}, {"left with B", kKeyB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the second key from the same clock and with no procs left from the first.
    SetUp();
    StartPlayRecordScreenFromEvent(ProcSpawn(kWaitingParent, 3));
    ASSERT_GT(FramesThroughUpdate(), 0);
    EXPECT_GT(ReadPlayFrameCounter(), kStartClock) << "the clock runs while the screen shows";
    Frame(c.key);
    Frame();
    // Zero is accepted because the screen may already have ended in the two frames above; -1 means
    // it never closed.
    ASSERT_GE(FramesWhile(kPlayRecordEventScreen), 0);
    EXPECT_EQ(ReadPlayFrameCounter(), kStartClock + 0) << "the time on the screen is not counted";
  }
}

TEST_F(PlayRecordScreenTest, MenuScreenKeepsTheClockAndRedrawsTheMap) {
  StartPlayRecordScreenChild(ProcSpawn(kWaitingParent, 3));
  for (int frame = 0; frame < 100; ++frame) Frame();
  ASSERT_TRUE(Running(kPlayRecordMenuScreen)) << "the screen waits for A or B";
  ASSERT_GE(FramesWhile(kPlayRecordMenuScreen, kKeyA), 0);
  // The hundred idle frames and the key press after them stay on the clock, unlike with the event
  // screen.
  EXPECT_GT(ReadPlayFrameCounter(), kStartClock + 100);
  ASSERT_GE(gWorldMapStandIn.callCount, 1);
  EXPECT_STREQ(gWorldMapStandIn.calls[0].routine, "ReloadMapGraphics");
}

}  // namespace
