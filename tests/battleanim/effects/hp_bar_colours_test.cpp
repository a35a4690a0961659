// The HP bars' colour pulse: the level and high-HP frame sequences, the
// colours each level packs, holding and ending.
#include "battleanim/effects/hp_bar_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battleanim/battle_anim_setup.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace hp_bar_colours_test {

// Drives the HP bar colour pulse frame by frame and works out from the palette buffer which step
// each bar shows. The fixture fills the ROM colour banks from numbered seeds, and HpBarPulseColour
// recomputes the expected blends on its own, so LevelOf and HighHpFrameOf can search for the step
// that matches a whole bank. The tests compare the resulting sequences, then check holding,
// resuming and ending through the global proc pointer. Bars showing more than 80 HP follow a
// separate set of frames.
constexpr uint32_t kOwnColours = 0x08A435C4;
constexpr uint32_t kTargetColours = 0x08A43684;
constexpr uint32_t kHighHpColours = 0x08A43744;
// Banks hold 16 colours, so the left bar starts at colour 27 * 16 = 432 of gPaletteBuffer and the
// right one directly after it at 448.
constexpr int kLeftBank = 16 + 11;
constexpr int kRightBank = 16 + 12;

uint16_t HpBarColour(int seed, int i) { return static_cast<uint16_t>((seed * 131 + i * 29 + 3) & 0x7FFF); }

void HpBarPutBank(RomBuilder& rom, uint32_t address, int seed) {
  for (int i = 0; i < 16; ++i) rom.Put16(address + 2 * i, HpBarColour(seed, i));
}

// The colour `level` fifths of the way from own to target, channel by
// channel, with the steps kept in 8.8.
uint16_t HpBarPulseColour(uint16_t own, uint16_t target, int level) {
  // The truncated steps can fall short of the target, so the last level is copied: from 0 to 31
  // the step is 7936 / 5 = 1587, and 5 * 1587 >> 8 gives 30, not 31.
  if (level == 5) return target;
  uint16_t out = 0;
  for (int shift = 0; shift <= 10; shift += 5) {
    const int start = own >> shift & 31, end = target >> shift & 31;
    const int16_t step = static_cast<int16_t>(((end - start) * 256) / 5);
    // The shift rounds down for falling channels too: from 31 to 0 the step is -1587, and level 1
    // gives 31 - 7 = 24, where a division would give 25.
    out = static_cast<uint16_t>(out | ((start + ((level * step) >> 8)) & 31) << shift);
  }
  return out;
}

class HpBarColoursTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gBattleAnimSetup.factionPalette[0] = 0;
    // Palette 2 lies 2 * 32 = 64 bytes into the own and target colours, hence the + 64 on the
    // right side's banks.
    gBattleAnimSetup.factionPalette[1] = 2;
    gBattleAnimSetup.gauge.currentHp[0] = gBattleAnimSetup.gauge.currentHp[1] = 30;
    HpBarPutBank(rom, kOwnColours, 1);
    HpBarPutBank(rom, kOwnColours + 64, 2);
    HpBarPutBank(rom, kTargetColours, 3);
    HpBarPutBank(rom, kTargetColours + 64, 4);
    for (int frame = 0; frame < 5; ++frame) HpBarPutBank(rom, kHighHpColours + 32 * frame, 10 + frame);
    rom.Install();
  }

  void Frame() {
    // Clears the previous request, so PaletteUploadRequest afterwards tells whether this frame
    // asked for an upload.
    CancelPaletteUpload();
    ProcRunTree(gProcTreeRoots[3]);
  }

  // The pulse level the bank shows, -1 for none.
  int LevelOf(int bank, int ownSeed, int targetSeed) const {
    // Tries the levels from 0 up and returns the first at which all 16 colours match.
    for (int level = 0; level <= 5; ++level) {
      bool match = true;
      for (int i = 0; i < 16 && match; ++i) {
        match = gPaletteBuffer[bank * 16 + i] ==
                HpBarPulseColour(HpBarColour(ownSeed, i), HpBarColour(targetSeed, i), level);
      }
      if (match) return level;
    }
    return -1;
  }
  // The high-HP frame the bank shows, -1 for none.
  int HighHpFrameOf(int bank) const {
    for (int frame = 0; frame < 5; ++frame) {
      bool match = true;
      for (int i = 0; i < 16 && match; ++i)
        match = gPaletteBuffer[bank * 16 + i] == HpBarColour(10 + frame, i);
      if (match) return frame;
    }
    return -1;
  }

  RomBuilder rom;
};

// A full cycle takes 36 frames: levels 1 to 4 for two frames each, level 5 for ten, 4 down to 1
// for two each, and level 0 for ten. The first 32 are listed, which leaves four more of level 0.
TEST_F(HpBarColoursTest, BarsPulseThroughTheLevelsAndRestart) {
  StartEfxHPBarColorChange(nullptr);
  ASSERT_NE(gEfxHpBarColorChangeProc, nullptr);
  EXPECT_EQ(gEfxHpBarColorChangeProc->tag, 10);
  std::vector<int> left, right;
  for (int frame = 0; frame < 32; ++frame) {
    Frame();
    EXPECT_EQ(PaletteUploadRequest(), 1);
    left.push_back(LevelOf(kLeftBank, 1, 3));
    right.push_back(LevelOf(kRightBank, 2, 4));
  }
  const std::vector<int> expected = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5,
                                     5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, expected);
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_EQ(LevelOf(kLeftBank, 1, 3), 0);  // the tenth frame of level 0
  Frame();
  EXPECT_EQ(LevelOf(kLeftBank, 1, 3), 1);  // and round again
}

TEST_F(HpBarColoursTest, ABarAboveEightyHpCyclesItsOwnFramesTenEach) {
  gBattleAnimSetup.gauge.currentHp[1] = 81;
  StartEfxHPBarColorChange(nullptr);
  std::vector<int> frames;
  for (int frame = 0; frame < 81; ++frame) {
    Frame();
    // Samples the first frame of each ten-frame step. The frames run 0 up to 4 and back, so the
    // ninth sample, 80 frames on, is 0 again.
    if (frame % 10 == 0) frames.push_back(HighHpFrameOf(kRightBank));
    EXPECT_NE(LevelOf(kLeftBank, 1, 3), -1);  // the other side pulses meanwhile
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0}));
  // The bar goes back to pulsing when the shown HP falls to 80.
  gBattleAnimSetup.gauge.currentHp[1] = 80;
  Frame();
  EXPECT_NE(LevelOf(kRightBank, 2, 4), -1);
}

TEST_F(HpBarColoursTest, HeldBarsKeepTheirColoursAndResumeWhereTheyStopped) {
  StartEfxHPBarColorChange(nullptr);
  for (int frame = 0; frame < 5; ++frame) Frame();  // level 3
  HoldHPBarColorChange();
  // 32 colours cover both bars, since their banks are adjacent.
  uint16_t held[32];
  std::memcpy(held, &gPaletteBuffer[kLeftBank * 16], sizeof held);
  for (int frame = 0; frame < 20; ++frame) {
    Frame();
    EXPECT_EQ(PaletteUploadRequest(), 0);
  }
  EXPECT_EQ(std::memcmp(held, &gPaletteBuffer[kLeftBank * 16], sizeof held), 0);
  ResumeHPBarColorChange();
  Frame();
  // Frame 5 was the first of level 3's two frames. Getting the second one now shows that the 20
  // held frames did not advance the sequence.
  EXPECT_EQ(LevelOf(kLeftBank, 1, 3), 3);  // the second frame of level 3
  Frame();
  EXPECT_EQ(LevelOf(kLeftBank, 1, 3), 4);
}

TEST_F(HpBarColoursTest, EndingStopsThePulseAndForgetsTheProc) {
  StartEfxHPBarColorChange(nullptr);
  Frame();
  EndEfxHPBarColorChange();
  EXPECT_EQ(gEfxHpBarColorChangeProc, nullptr);
  EXPECT_EQ(gProcTreeRoots[3], nullptr);
  // With the proc pointer already null, these three calls must simply return; reaching the end of
  // the test is the check.
  EndEfxHPBarColorChange();  // nothing left to end
  HoldHPBarColorChange();
  ResumeHPBarColorChange();
}

TEST_F(HpBarColoursTest, FlashColoursFollowTheShownHp) {
  // 80 and 81 sit on either side of the limit: 80 still uses the faction's colours, while 81 takes
  // the high-HP bank for both flash and rest.
  gBattleAnimSetup.gauge.currentHp[0] = 80;
  gBattleAnimSetup.gauge.currentHp[1] = 81;
  // This is 0x80 bytes, or four banks, past the side's own colours.
  EXPECT_EQ(HpBarFlashColours(0), 0x08A43644u);
  EXPECT_EQ(HpBarRestColours(0), kOwnColours);
  EXPECT_EQ(HpBarFlashColours(1), kHighHpColours);
  EXPECT_EQ(HpBarRestColours(1), kHighHpColours);
  gBattleAnimSetup.gauge.currentHp[1] = 5;
  EXPECT_EQ(HpBarRestColours(1), kOwnColours + 64);
  EXPECT_EQ(HpBarPaletteBank(0), kLeftBank);
  EXPECT_EQ(HpBarPaletteBank(1), kRightBank);
}

}  // namespace hp_bar_colours_test
