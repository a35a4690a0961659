// The map fade: the blend ramp, the clean-up at its end, the refusal of a
// second fade and the game-logic lock.
#include "mapplay/map_fade.h"

#include <gtest/gtest.h>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "rules/unit_states.h"
#include "tests/harness/rules_fixture.h"

namespace {

// Starts fades over a BG2 map filled with a known entry, steps process tree 3 by hand, and reads
// the results from the display register shadow, the map buffer, the lock depth and one marked
// unit. The first test follows a single fade from full weight to the end of its script. The second
// starts another fade while one is running and checks that nothing about the first changes. Both
// rely on the fixture having put the old picture and the unit's bit in place before the start.
constexpr uint16_t kEffectMask = 0x00C0;
constexpr uint16_t kAlphaBlend = 0x0040;
constexpr uint16_t kFirstTargetsBg2 = 0x0004;
constexpr uint16_t kSecondTargetsBg3AndSprites = 0x1800;
constexpr uint16_t kOldPicture = 0x1234;

// Halts so that it stays alive for the whole fade, which lets the test read its holdCount during
// and after.
const ProcCommand kMapFadeHoldingParentScript[] = {
    ProcCmdName("PARENT"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

class MapFadeTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    logicLock = 0;
    gPlayState.weather = 0;
    // A nonzero picture, tile base and a cleared upload flag make each part of the later clean-up
    // visible.
    FillBgMap(BgMapBuffer(2), kOldPicture);
    SetBgTileBase(2, 0x8000);
    BgMapUploadFlags() = 0;
    revealed_ = PlainUnit(1);
    revealed_->state |= kUnitJustRevealed;
  }

  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }

  static int FirstWeight() { return gDisplayRegisterShadow.blendAlpha[0]; }
  static int SecondWeight() { return gDisplayRegisterShadow.blendAlpha[1]; }

  MapUnit* revealed_ = nullptr;
};

TEST_F(MapFadeTest, TheOldPictureBlendsAwayThenBg2IsCleared) {
  // All priorities start equal, so the values 2 and 3 read below can only come from the start of
  // the fade.
  for (int p = 0; p < kBgCount; ++p) SetBgPriority(p, 0);
  StartMapFade(0);
  ASSERT_TRUE(IsMapFadeActive());
  // The mask 0x1F1F keeps the layer bits of both target sets and drops the effect bits, which the
  // loop checks.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F1F, kFirstTargetsBg2 | kSecondTargetsBg3AndSprites);
  EXPECT_EQ(GetBgPriority(2), 2);
  EXPECT_EQ(GetBgPriority(3), 3) << "the map's priorities are restored";
  // Reads before stepping: step 0 sees 16/0, step 15 sees 1/15, and the Frame after that reaches
  // the end.
  for (int step = 0; step < 16; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & kEffectMask, kAlphaBlend);
    EXPECT_EQ(FirstWeight(), 16 - step);
    EXPECT_EQ(SecondWeight(), step);
    EXPECT_EQ(BgMapBuffer(2)[0], kOldPicture);
    Frame();
  }
  // The seventeenth step (0/16) ends the ramp: the blend goes and BG2 is
  // emptied in the same frame.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & kEffectMask, 0);
  EXPECT_EQ(FirstWeight(), 16);
  EXPECT_EQ(SecondWeight(), 0);
  EXPECT_EQ(BgTileBaseOffset(2), 0);
  EXPECT_EQ(BgMapBuffer(2)[0], 0);
  // The last entry shows that the whole map was emptied, not just its start.
  EXPECT_EQ(BgMapBuffer(2)[kBgMapEntries - 1], 0);
  EXPECT_EQ(BgMapUploadFlags() & 0x4, 0x4);
  EXPECT_TRUE(IsMapFadeActive()) << "the script ends at the next step";
  EXPECT_TRUE(revealed_->state & kUnitJustRevealed);
  Frame();
  EXPECT_FALSE(IsMapFadeActive());
  EXPECT_FALSE(revealed_->state & kUnitJustRevealed) << "the end clears every unit's bit 8";
}

TEST_F(MapFadeTest, ASecondFadeIsRefusedAndTheLockFallsBackToZero) {
  struct Case {
    const char* name;
    int firstLock;
    int secondLock;
    bool blocking;
  };
  const Case cases[] = {
      {"no lock, then no lock", 0, 0, false},
      {"lock, then no lock", 1, 0, false},
      {"no lock, then a refused lock", 0, 1, false},
      {"lock, then a refused lock", 1, 1, false},
      {"blocking: lock, then a refused lock", 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty process engine, a zero lock and a freshly marked unit.
    SetUp();
    Proc* parent = c.blocking ? ProcSpawn(kMapFadeHoldingParentScript, 3) : nullptr;
    if (c.blocking) {
      StartMapFadeBlocking(c.firstLock, parent);
    } else {
      StartMapFade(c.firstLock);
    }
    Proc* first = ProcFindByScript(kMapFadeScript);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LogicPauseDepth(), c.firstLock);
    Frame();
    revealed_->state |= kUnitJustRevealed;

    if (c.blocking) {
      StartMapFadeBlocking(c.secondLock, parent);
      // The first fade's hold alone gives 1; a second hold would make it 2.
      EXPECT_EQ(parent->holdCount, 1) << "the refused fade holds nobody";
    } else {
      StartMapFade(c.secondLock);
    }
    EXPECT_EQ(ProcFindNextByScript(kMapFadeScript, first), nullptr);
    EXPECT_EQ(LogicPauseDepth(), c.firstLock) << "the refused start raises no lock";
    EXPECT_TRUE(revealed_->state & kUnitJustRevealed) << "the refused start runs no end callback";
    EXPECT_EQ(FirstWeight(), 15) << "the first fade goes on unchanged";
    Frame();
    EXPECT_EQ(FirstWeight(), 14);

    // Two of the fade's seventeen frames have run, so fifteen remain; the limit of 40 only keeps a
    // stuck fade from looping forever.
    for (int frame = 0; frame < 40 && IsMapFadeActive(); ++frame) Frame();
    EXPECT_FALSE(IsMapFadeActive());
    EXPECT_EQ(LogicPauseDepth(), 0);
    if (c.blocking) {
      EXPECT_EQ(parent->holdCount, 0);
    }
    ProcTerminate(parent);
  }
}

}  // namespace
