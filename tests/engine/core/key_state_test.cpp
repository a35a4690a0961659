/*
 * Feeds held keys through the input register, one update per frame, and checks what the key state
 * derives from them: repeats, released combinations, alternation, idle time and ignored keys.
 * Later tests use the same state to decide on a soft reset and to follow an injected press through
 * the process trees. The state carries over from frame to frame, so the order of the Frame calls
 * within a test matters.
 */
#include "engine/core/key_state.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "tests/harness/console_fixture.h"

namespace {

class KeyStateTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InitKeyState(gKeyState);
  }
  // One key update with these keys held on the console.
  const KeyState& Frame(uint16_t held) {
    // The register is active low: a held key reads as 0, so the mask is inverted and cut to the
    // existing keys.
    Reg16(kRegKeyInput) = static_cast<uint16_t>(~held & kAllKeys);
    RefreshKeyState(gKeyState);
    return *gKeyState;
  }
};

TEST_F(KeyStateTest, HeldKeyRepeatsOnItsPressThenAfter12ThenEvery4Frames) {
  std::vector<int> repeatFrames;
  for (int frame = 1; frame <= 20; ++frame) {
    if (Frame(kKeyA).repeated & kKeyA) repeatFrames.push_back(frame);
  }
  // The press counts on frame 1, the first repeat comes 12 frames later on 13, the next on 17; 21
  // would lie past the loop.
  EXPECT_EQ(repeatFrames, (std::vector<int>{1, 13, 17}));
  EXPECT_EQ(gKeyState->newPresses, 0);
}

TEST_F(KeyStateTest, ReleasedComboReportsACleanFaceAndShoulderCombination) {
  Frame(kKeyA);
  Frame(kKeyA | kKeyB);
  EXPECT_EQ(gKeyState->lastPressCombo, kKeyA | kKeyB);
  EXPECT_EQ(Frame(kKeyA | kKeyB).releasedCombo, 0);
  EXPECT_EQ(Frame(0).releasedCombo, kKeyA | kKeyB);
  EXPECT_EQ(Frame(0).releasedCombo, 0);  // only on the release frame

  Frame(kKeyUp);
  EXPECT_EQ(Frame(0).releasedCombo, 0);
  Frame(kKeyA | kKeyUp);  // another key involved since the last new press
  EXPECT_EQ(Frame(0).releasedCombo, 0);
}

TEST_F(KeyStateTest, AlternatingAndIdleFrames) {
  std::vector<uint16_t> alternating;
  for (int i = 0; i < 4; ++i) alternating.push_back(Frame(kKeyB).alternating);
  EXPECT_EQ(alternating, (std::vector<uint16_t>{kKeyB, 0, kKeyB, 0}));
  EXPECT_EQ(gKeyState->idleFrames, 0);
  // This frame raises the idle count from 0 to 1 although two keys are held, and the empty frame
  // after it makes 2.
  Frame(kKeySelect | kKeyStart);
  EXPECT_EQ(Frame(0).idleFrames, 2);  // Select and Start are no activity
  // The first empty frame reaches 0xFFFF and the second stays there, so the count does not wrap to
  // 0.
  gKeyState->idleFrames = 0xFFFE;
  Frame(0);
  EXPECT_EQ(Frame(0).idleFrames, 0xFFFF);
}

TEST_F(KeyStateTest, IgnoredKeysAreDroppedUnlessAllFourResetKeysAreHeld) {
  SetIgnoredKeys(kKeyA | kKeyB | kKeySelect | kKeyStart);
  EXPECT_EQ(Frame(kKeyA | kKeyB).held, 0);
  EXPECT_EQ(Frame(kKeyA | kKeyB | kKeySelect | kKeyStart).held, kKeyA | kKeyB | kKeySelect | kKeyStart);
  EXPECT_EQ(Frame(kKeyA | kKeyUp).held, kKeyUp);
}

struct ResetCase {
  uint16_t held;
  uint16_t ignored;
  bool enabled;
  bool resets;
};

class SoftResetKeysTest : public KeyStateTest, public ::testing::WithParamInterface<ResetCase> {};

// Returns whether the key check jumped back to the reset point: setjmp gives 0 when it records the
// point and non-zero when a jump lands there. The mark is set after setjmp, once there is a point
// to jump to, and cleared on both ways out.
bool CheckResetsTheGame() {
  if (setjmp(SoftResetPoint()) != 0) {
    MarkRestartPointsRecorded(false);
    return true;
  }
  MarkRestartPointsRecorded(true);
  CheckSoftResetKeys();
  MarkRestartPointsRecorded(false);
  return false;
}

TEST_P(SoftResetKeysTest, OnlyTheExactCombinationsResetWhileEnabled) {
  SoftResetEnableFlag() = GetParam().enabled ? 1 : 0;
  SetIgnoredKeys(GetParam().ignored);
  Frame(GetParam().held);
  EXPECT_EQ(CheckResetsTheGame(), GetParam().resets);
}

// 0x303 and 0x00F reset, but their union 0x30F does not, so extra keys spoil a match. Ignoring
// 0x00F turns 0x303 into 0x300, while a held 0x00F passes whole because all four keys are down.
INSTANTIATE_TEST_SUITE_P(Combinations, SoftResetKeysTest,
                         ::testing::Values(ResetCase{0x303, 0, true, true},
                                           ResetCase{0x00F, 0x00F, true, true},
                                           ResetCase{0x303, 0x00F, true, false},  // A and B ignored
                                           ResetCase{0x30F, 0, true, false}, ResetCase{0x103, 0, true, false},
                                           ResetCase{0x303, 0, false, false}));

std::vector<uint16_t> gSeenPresses;
void RecordPresses(Proc*) { gSeenPresses.push_back(gKeyState->newPresses); }
constexpr ProcCommand kWatchKeysScript[] = {ProcCmdSetRoutine(RecordPresses), ProcCmdEnd()};

TEST_F(KeyStateTest, InjectedPressReachesTheProcessesOfTheFrameAfterNext) {
  ProcSystemInit();
  ProcSpawn(kWatchKeysScript, 3);
  gSeenPresses.clear();
  SimulateKeyPress(kKeyStart);
  // The main-loop frame's order: key update, then tree 1 (the injector), then tree 3.
  for (int frame = 0; frame < 3; ++frame) {
    Frame(0);
    ProcRunTree(gProcTreeRoots[1]);
    ProcRunTree(gProcTreeRoots[3]);
  }
  // The watcher sees nothing in the first pass, Start in the second and nothing in the third, so
  // the press lasts one frame.
  EXPECT_EQ(gSeenPresses, (std::vector<uint16_t>{0, kKeyStart, 0}));
  EXPECT_EQ(gKeyState->previous, kKeyStart);
  // The watcher is the one process left, so the injector has ended by itself.
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
}

}  // namespace
