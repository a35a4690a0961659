// The cast glow darkens BG banks 6-15 over 5 frames, holds, and brightens
// over 5 frames after its end request, giving back the colours from before
// its first start even when started twice; it does nothing during a side
// sequence. The weapon icon of an effective weapon lightens its bank in a
// 32-frame cycle, pauses while held and restores its palette at its end.
#include "battleanim/spell_cast_fx.h"

#include <gtest/gtest.h>

#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/efx_framework.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr uint16_t kCastColour = 0x7FFF;  // white: every channel 31
constexpr int kCastBankColours = 16;

class SpellCastFxTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    gSpellCastFxProc = nullptr;
    for (int n = 6 * kCastBankColours; n < 16 * kCastBankColours; ++n) gPaletteBuffer[n] = kCastColour;
    gPaletteBuffer[5 * kCastBankColours] = 0x1234;  // outside the glow's banks
  }

  static void CastFrame() { ProcRunTree(gProcTreeRoots[4]); }
  static void IconFrame() { ProcRunTree(gProcTreeRoots[3]); }

  // A channel of 31 darkened by `level` out of 16.
  static int Darkened(int level) { return 31 - ((31 * (level * 32 / 16)) >> 5); }
  static int Channel(int bank) { return gPaletteBuffer[bank * kCastBankColours + 7] & 31; }
};

TEST_F(SpellCastFxTest, TheGlowDarkensHoldsAndBrightensBackInFiveFrames) {
  StartSpellCastFx();
  Proc* glow = gSpellCastFxProc;
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->tag, 10);
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    CastFrame();
    seen.push_back(Channel(6));
  }
  EXPECT_EQ(seen, (std::vector<int>{Darkened(0), Darkened(2), Darkened(4), Darkened(6), Darkened(8),
                                    Darkened(8), Darkened(8), Darkened(8)}));
  EXPECT_EQ(Channel(15), Darkened(8));
  EXPECT_EQ(gPaletteBuffer[5 * kCastBankColours], 0x1234);

  EndSpellCastFx();
  seen.clear();
  for (int i = 0; i < 6; ++i) {
    CastFrame();
    seen.push_back(Channel(10));
  }
  // The hold step sees the request, then five steps brighten.
  EXPECT_EQ(seen, (std::vector<int>{Darkened(8), Darkened(8), Darkened(6), Darkened(4), Darkened(2), 31}));
  EXPECT_FALSE(ProcIsLive(glow));
  EXPECT_EQ(gSpellCastFxProc, nullptr);
  for (int n = 6 * kCastBankColours; n < 16 * kCastBankColours; ++n)
    ASSERT_EQ(gPaletteBuffer[n], kCastColour);
}

TEST_F(SpellCastFxTest, ASecondGlowKeepsTheFirstBackup) {
  StartSpellCastFx();
  Proc* first = gSpellCastFxProc;
  for (int i = 0; i < 6; ++i) CastFrame();
  ASSERT_EQ(Channel(6), Darkened(8));
  StartSpellCastFx();
  EXPECT_FALSE(ProcIsLive(first)) << "the first glow ends";
  EXPECT_NE(gSpellCastFxProc, first);
  for (int i = 0; i < 6; ++i) CastFrame();
  EndSpellCastFx();
  for (int i = 0; i < 8; ++i) CastFrame();
  EXPECT_EQ(gSpellCastFxProc, nullptr);
  for (int n = 6 * kCastBankColours; n < 16 * kCastBankColours; ++n)
    ASSERT_EQ(gPaletteBuffer[n], kCastColour);
}

TEST_F(SpellCastFxTest, NoGlowDuringASideSequenceAndAbortEndsAtOnce) {
  gSideEfxStates[0].kind = 2;
  StartSpellCastFx();
  EXPECT_EQ(gSpellCastFxProc, nullptr);
  EndSpellCastFx();
  AbortSpellCastFx();
  gSideEfxStates[0].kind = 0;

  StartSpellCastFx();
  Proc* glow = gSpellCastFxProc;
  for (int i = 0; i < 3; ++i) CastFrame();
  AbortSpellCastFx();
  EXPECT_FALSE(ProcIsLive(glow));
  EXPECT_EQ(gSpellCastFxProc, nullptr);
  EXPECT_EQ(Channel(6), Darkened(4)) << "the colours stay as they are";
}

// Icon palette 0 is black in the empty ROM, so a bank's red channel tells
// the level: 31 x 2 x level / 32.
int IconLevelChannel(int level) { return 31 * 2 * level / 32; }

TEST_F(SpellCastFxTest, TheWeaponIconCyclesEvery32FramesWhileNotHeld) {
  const int levels[] = {0, 4, 4, 7, 10, 13, 16, 16, 13, 13, 13, 10, 10, 10, 7, 7,
                        7, 7, 4, 4, 4,  4,  4,  0,  0,  0,  0,  0,  0,  0,  0, 0};
  static_assert(std::size(levels) == 32);
  for (int n = 30 * kCastBankColours; n < 31 * kCastBankColours; ++n) gPaletteBuffer[n] = 0x5555;
  StartWeaponIconFlash(1, 0);
  Proc* icon = WeaponIconFlashProc();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->tag, 10);
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int frame = 0; frame < 32; ++frame) {
      SCOPED_TRACE(testing::Message() << "cycle " << cycle << " frame " << frame);
      IconFrame();
      EXPECT_EQ(gPaletteBuffer[29 * kCastBankColours + 1] & 31, IconLevelChannel(levels[frame]));
    }
  }
  EXPECT_EQ(gPaletteBuffer[30 * kCastBankColours + 1], 0x5555) << "the right side has no effective weapon";

  IconFrame();
  IconFrame();  // level 4
  HoldWeaponIconFlash();
  for (int i = 0; i < 10; ++i) IconFrame();
  EXPECT_EQ(gPaletteBuffer[29 * kCastBankColours + 1] & 31, IconLevelChannel(4));
  ResumeWeaponIconFlash();
  IconFrame();
  IconFrame();
  EXPECT_EQ(gPaletteBuffer[29 * kCastBankColours + 1] & 31, IconLevelChannel(7));

  EndWeaponIconFlash();
  EXPECT_FALSE(ProcIsLive(icon));
  EXPECT_EQ(WeaponIconFlashProc(), nullptr);
  EXPECT_EQ(gPaletteBuffer[29 * kCastBankColours + 1], 0) << "icon palette 0 back";
  EndWeaponIconFlash();
  HoldWeaponIconFlash();
}

}  // namespace
