// The whole-screen flashes and fades as the vertical blanks show them, and
// the flashes of a struck side's HP bar and unit, frame by frame.
#include "battleanim/effects/screen_flashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/hit_sparks.h"
#include "battleanim/effects/hp_bar_colours.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace screen_flashes_test {

// Checks palette effects at the two places where they appear. The whole-screen flashes and fades
// run in tree 0 and show in palette RAM while gPaletteBuffer keeps the real colours, which are
// uploaded again when they end. The bar and unit flashes run in tree 4, write single banks of
// gPaletteBuffer and put the own colours back on their last frame. The colours they read are
// planted in a built ROM before the effect starts, with a different bank for each role.
constexpr uint32_t kBarFlashColours = 0x08A43644;
constexpr uint32_t kBarOwnColours = 0x08A435C4;
constexpr uint32_t kHighHpColours = 0x08A43744;
constexpr uint32_t kUnitFlashColours = 0x08A437E4;
// The first 16 banks of the buffer belong to the backgrounds and the next 16 to the sprites, hence
// the 16 added to the sprite bank.
constexpr int kLeftBarBank = 16 + 11;
constexpr int kRightBarBank = 16 + 12;

// Sixteen colours, all different from every other bank this file writes.
std::vector<uint8_t> FlashesBank(int seed) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 16; ++i) {
    const uint16_t colour = static_cast<uint16_t>((seed * 97 + i * 13 + 5) & 0x7FFF);
    bytes.push_back(static_cast<uint8_t>(colour));
    bytes.push_back(static_cast<uint8_t>(colour >> 8));
  }
  return bytes;
}

uint16_t FlashesColourAt(const std::vector<uint8_t>& bank, int i) {
  return static_cast<uint16_t>(bank[2 * i] | bank[2 * i + 1] << 8);
}

const uint16_t* FlashesPaletteRam() { return ConsoleAddress<const uint16_t>(kPaletteBase); }

// The fade's formula, one channel at a time.
uint16_t FlashesFaded(uint16_t colour, bool white, int level) {
  uint16_t out = 0;
  for (int shift = 0; shift <= 10; shift += 5) {
    const int c = colour >> shift & 31;
    // Levels run from 0 to 16, so the factor runs from 0 to 32 and the shift by 5 divides by 32. A
    // channel of 10 at level 8 becomes 10 + 10 = 20 towards white and 10 - 5 = 5 towards black,
    // and level 16 reaches 31 or 0 exactly.
    const int f = 2 * level;
    const int faded = white ? c + (((31 - c) * f) >> 5) : c - ((c * f) >> 5);
    out = static_cast<uint16_t>(out | faded << shift);
  }
  return out;
}

class ScreenFlashesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    // Neighbouring entries differ by 37, so a palette that is shifted or filled with one colour
    // cannot pass for the buffer.
    for (int i = 0; i < kPaletteBufferColors; ++i)
      gPaletteBuffer[i] = static_cast<uint16_t>((i * 37 + 11) & 0x7FFF);
    // A request left pending would upload the buffer in the first vertical blank and cover what
    // the effect shows.
    CancelPaletteUpload();
    left = &gAnimInstances[0];
    right = &gAnimInstances[1];
    *left = {};
    *right = {};
    right->control = kAnimControlRight;
  }

  // What the vertical blank does with the palette: tree 0, then the upload
  // of the palette buffer when one is requested.
  void VBlank() {
    // The tree has to run before the upload. An effect that ends in this vertical blank asks for
    // the buffer, and the buffer is then shown in the same blank.
    ProcRunTree(gProcTreeRoots[0]);
    UploadBgMapsAndPalette();
  }
  void LateTree() { ProcRunTree(gProcTreeRoots[4]); }

  bool RamShowsBuffer() const {
    return std::memcmp(FlashesPaletteRam(), gPaletteBuffer, sizeof gPaletteBuffer) == 0;
  }
  bool RamIs(const std::function<uint16_t(int)>& expected) const {
    for (int i = 0; i < kPaletteBufferColors; ++i) {
      if (FlashesPaletteRam()[i] != expected(i)) return false;
    }
    return true;
  }
  bool BankIs(int bank, const std::vector<uint8_t>& colours) const {
    for (int i = 0; i < 16; ++i) {
      if (gPaletteBuffer[bank * 16 + i] != FlashesColourAt(colours, i)) return false;
    }
    return true;
  }

  RomBuilder rom;
  AnimInstance* left = nullptr;
  AnimInstance* right = nullptr;
};

struct FlashCase {
  const char* name;
  void (*start)(AnimInstance*, int);
  uint16_t colour;
};

TEST_F(ScreenFlashesTest, FlashShowsItsColourForTheGivenVerticalBlanksThenTheBufferAgain) {
  const FlashCase cases[] = {
      {"white", StartFlashBgWhite, 0xFFFF},
      {"red", StartFlashBgRed, 0x001F},
      {"black", StartFlashBgBlack, 0x0000},
  };
  for (const FlashCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    c.start(left, 4);
    // A length of 4 gives four blanks of colour, and a fifth that restores the buffer and ends the
    // proc. No upload may be pending in between, because it would replace the flash with the
    // buffer.
    for (int vblank = 1; vblank <= 4; ++vblank) {
      VBlank();
      EXPECT_TRUE(RamIs([&](int) { return c.colour; })) << "vblank " << vblank;
      EXPECT_EQ(PaletteUploadRequest(), 0);
    }
    VBlank();
    EXPECT_TRUE(RamShowsBuffer());
    EXPECT_EQ(gProcTreeRoots[0], nullptr);
  }
}

TEST_F(ScreenFlashesTest, PlainFlashShowsWhatTheWorkBufferHoldsAndTheLastWriterWins) {
  // The plain flash does not fill the work buffer itself, so the caller must have prepared it. A
  // count from 0 upwards shows that the entries are copied in place.
  for (int i = 0; i < kFlashPaletteColors; ++i) gFlashPalette[i] = static_cast<uint16_t>(i);
  StartFlashBg(left, 2);
  VBlank();
  EXPECT_TRUE(RamIs([](int i) { return static_cast<uint16_t>(i); }));
  // A second flash started meanwhile fills the one buffer both show.
  StartFlashBgRed(right, 2);
  VBlank();
  EXPECT_TRUE(RamIs([](int) { return uint16_t{0x001F}; }));
  // The first flash is over in the third vertical blank, but the second started one blank later
  // and lasts until the fourth, so the buffer is checked only after that.
  VBlank();
  VBlank();
  EXPECT_TRUE(RamShowsBuffer());
}

struct FadeCase {
  const char* name;
  void (*start)(AnimInstance*, int, int);
  bool white;
  int from, to;
  int hold, fade;
};

// A fade takes hold + 1 blanks at its start level, fade + 1 blanks of change and one more for the
// upload. BlackOut(0, 16) therefore takes 1 + 17 + 1 = 19, with the start level shown twice.
TEST_F(ScreenFlashesTest, FadesHoldThenFadeThenGiveTheBufferBack) {
  const FadeCase cases[] = {
      {"WhiteIn(10, 20)", StartWhiteIn, true, 16, 0, 10, 20},
      {"WhiteOut(2, 8)", StartWhiteOut, true, 0, 16, 2, 8},
      {"BlackOut(0, 16)", StartBlackOut, false, 0, 16, 0, 16},
      {"BlackIn(3, 5)", StartBlackIn, false, 16, 0, 3, 5},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    c.start(left, c.hold, c.fade);
    // hold + 1 frames at the start level.
    for (int frame = 0; frame <= c.hold; ++frame) {
      VBlank();
      ASSERT_TRUE(RamIs([&](int i) { return FlashesFaded(gPaletteBuffer[i], c.white, c.from); }))
          << "hold frame " << frame;
    }
    // fade + 1 frames from the start level to the end level.
    for (int t = 0; t <= c.fade; ++t) {
      VBlank();
      // The expected level comes from the same Interpolate the engine offers, so lengths that do
      // not divide 16, such as 5 or 20, need no rounding rule here.
      const int level = Interpolate(kCurveLinear, c.from, c.to, t, c.fade);
      ASSERT_TRUE(RamIs([&](int i) { return FlashesFaded(gPaletteBuffer[i], c.white, level); }))
          << "fade " << t;
      EXPECT_EQ(PaletteUploadRequest(), 0);
    }
    VBlank();
    EXPECT_TRUE(RamShowsBuffer());
    EXPECT_EQ(gProcTreeRoots[0], nullptr);
  }
}

TEST_F(ScreenFlashesTest, WhiteInTenTwentyIsElevenWhiteFramesThenTwentyOneFading) {
  StartWhiteIn(left, 10, 20);
  std::vector<bool> allWhite, unchanged;
  // The limit of 40 only keeps a fade that never ends from hanging the test, as the expected end
  // is at 33.
  for (int vblank = 0; vblank < 40 && gProcTreeRoots[0]; ++vblank) {
    VBlank();
    allWhite.push_back(RamIs([](int) { return uint16_t{0x7FFF}; }));
    unchanged.push_back(RamShowsBuffer());
  }
  // Eleven held frames, 21 fading ones (from level 16 to level 0), then the
  // palette buffer's upload in the 33rd vertical blank.
  ASSERT_EQ(allWhite.size(), 33u);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(allWhite[i]) << i;
  // Entry 11 is the first fading frame, still at level 16 and so still white, which is why the
  // check for other colours begins a little later.
  for (int i = 14; i < 33; ++i) EXPECT_FALSE(allWhite[i]) << i;
  // Entry 30 is step 19 of 20 and must still differ from the buffer, so level 0 may not be reached
  // before the last step.
  for (int i = 0; i < 31; ++i) EXPECT_FALSE(unchanged[i]) << i;
  EXPECT_TRUE(unchanged[31]);  // level 0
  EXPECT_TRUE(unchanged[32]);
  EXPECT_EQ(PaletteUploadRequest(), 0);  // taken by the upload
}

struct BarFlashCase {
  const char* name;
  bool rightSide;
  int hp;
  int delay, frames;
  int firstFlashFrame, flashFrames;
  bool highHp;
};

TEST_F(ScreenFlashesTest, HpBarFlashesForItsFramesAndGetsItsColoursBack) {
  const std::vector<uint8_t> flash = FlashesBank(1), highHp = FlashesBank(2), faction0 = FlashesBank(3),
                             faction1 = FlashesBank(4);
  rom.PutBytes(kBarFlashColours, flash);
  rom.PutBytes(kHighHpColours, highHp);
  rom.PutBytes(kBarOwnColours, faction0);
  // A faction's bank is 16 colours of two bytes, so faction 1 lies 32 bytes after faction 0.
  rom.PutBytes(kBarOwnColours + 32, faction1);
  rom.Install();
  gBattleAnimSetup.factionPalette[0] = 0;
  gBattleAnimSetup.factionPalette[1] = 1;
  const BarFlashCase cases[] = {
      {"left, no delay: 5 frames", false, 20, 0, 5, 1, 5, false},
      {"right side", true, 30, 0, 5, 1, 5, false},
      {"delay 2 of 5", false, 20, 2, 5, 3, 3, false},
      {"above 80 HP", false, 81, 0, 5, 1, 5, true},
      {"80 HP is not above", true, 80, 0, 5, 1, 5, false},
  };
  // The delay counts inside the length: delay 2 of 5 flashes on frames 3, 4 and 5, and the own
  // colours return on frame 6. Above 80 HP one bank serves as both the flash and the own colours.
  for (const BarFlashCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    const int side = c.rightSide ? 1 : 0;
    const int bank = c.rightSide ? kRightBarBank : kLeftBarBank;
    const std::vector<uint8_t>& own = c.highHp ? highHp : (c.rightSide ? faction1 : faction0);
    const std::vector<uint8_t>& flashed = c.highHp ? highHp : flash;
    gBattleAnimSetup.gauge.currentHp[side] = static_cast<int16_t>(c.hp);
    // The bank is blanked first, so the own colours found at the end must have been written by the
    // effect.
    std::memset(&gPaletteBuffer[bank * 16], 0, 32);
    StartEfxFlashHPBar(c.rightSide ? right : left, c.delay, c.frames);
    int frame = 0, flashedFrames = 0, first = 0;
    while (gProcTreeRoots[4] && frame < 30) {
      ++frame;
      // Clearing the request before each frame ties the one seen afterwards to this frame's write.
      CancelPaletteUpload();
      LateTree();
      // The root is tested as well because the last frame restores the colours and ends the proc.
      // Above 80 HP that frame looks the same as a flash and would be counted.
      if (gProcTreeRoots[4] && BankIs(bank, flashed)) {
        if (!first) first = frame;
        ++flashedFrames;
        EXPECT_EQ(PaletteUploadRequest(), 1);
      }
    }
    EXPECT_EQ(first, c.firstFlashFrame);
    if (!c.highHp) {
      EXPECT_EQ(flashedFrames, c.flashFrames);
    }
    EXPECT_EQ(frame, c.frames + 1);
    EXPECT_TRUE(BankIs(bank, own));
    EXPECT_EQ(PaletteUploadRequest(), 1);
  }
}

TEST_F(ScreenFlashesTest, UnitFlashesEightFramesAndTheEffectEndVariantHoldsItsAnimation) {
  const std::vector<uint8_t> flash = FlashesBank(5);
  rom.PutBytes(kUnitFlashColours, flash);
  rom.Install();
  const std::vector<uint8_t> own = FlashesBank(6);
  uint16_t ownColours[16];
  for (int i = 0; i < 16; ++i) ownColours[i] = FlashesColourAt(own, i);
  // The restore reads the unit's colours through this pointer. It refers to a local array, so it
  // is set back to null before the test returns.
  gBattleAnimCurrentPalette[1] = ownColours;
  const int bank = 16 + kRightAnimPaletteBank;

  // Eight frames show the flash, and the ninth writes the own colours back and ends the proc.
  StartFlashUnit(right, 0, 8, 0);
  int flashed = 0, frames = 0;
  while (gProcTreeRoots[4] && frames < 20) {
    ++frames;
    LateTree();
    if (gProcTreeRoots[4] && BankIs(bank, flash)) ++flashed;
  }
  EXPECT_EQ(flashed, 8);
  EXPECT_EQ(frames, 9);
  EXPECT_TRUE(BankIs(bank, own));

  right->roundState = 0;
  // This variant freezes the animation and marks its action as started right away, and its second
  // argument lands in the timer. The fourth frame undoes the freeze and marks the action done, one
  // frame before the colours return.
  StartFlashUnitEffectEnd(right, 2, 4, 0);
  EXPECT_EQ(right->roundState, kRoundStateActionStarted);
  EXPECT_TRUE(right->state & kAnimStateFrozen);
  EXPECT_EQ(right->timer, 2);
  std::vector<bool> shown;
  for (int frame = 1; frame <= 4; ++frame) {
    LateTree();
    shown.push_back(BankIs(bank, flash));
  }
  // Frames 2-4 flash; the fourth lets the animation go on.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(right->roundState, kActionStartedAndDone);
  EXPECT_FALSE(right->state & kAnimStateFrozen);
  EXPECT_EQ(right->timer, 0);
  // The state is set back by hand so that the last frame's own write of the finished state can be
  // seen.
  right->roundState = kRoundStateActionStarted;
  LateTree();
  EXPECT_EQ(gProcTreeRoots[4], nullptr);
  EXPECT_TRUE(BankIs(bank, own));
  EXPECT_EQ(right->roundState, kActionStartedAndDone);
  gBattleAnimCurrentPalette[1] = nullptr;
}

// While the left side's special sequence shows its background, the unit
// flash lights the background's bank too and gives the sequence its own
// colours back.
TEST_F(ScreenFlashesTest, UnitFlashDuringASpecialSequenceFlashesItsBackground) {
  const std::vector<uint8_t> flash = FlashesBank(7), sequence = FlashesBank(8);
  rom.PutBytes(kUnitFlashColours, flash);
  rom.PutBytes(0x089D2590, sequence);
  rom.Install();
  gSideEfxStates[0].kind = kSideEfxSpecial;
  gSideEfxStates[0].anim = left;
  // Bank 6 lies in the background half of the buffer, while the unit's bank is in the sprite half,
  // so one flash has to write two separate banks.
  constexpr int kLeftSequenceBgBank = 6;
  StartFlashUnit(left, 0, 3, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    LateTree();
    EXPECT_TRUE(BankIs(kLeftSequenceBgBank, flash)) << frame;
    EXPECT_TRUE(BankIs(16 + kLeftAnimPaletteBank, flash)) << frame;
  }
  LateTree();
  EXPECT_TRUE(BankIs(kLeftSequenceBgBank, sequence));
  EXPECT_EQ(gProcTreeRoots[4], nullptr);
}

// No ROM colours (or a faction palette far outside the ROM): every flash,
// spark and the pulse run their course and leave the palette alone, with one
// line per cause.
TEST_F(ScreenFlashesTest, WithoutTheirRomColoursTheEffectsRunAndDrawNothing) {
  gBattleAnimSetup.factionPalette[0] = 0xFFFF;
  // Being above 80 HP sends the right bar to the high-HP colours, so both sources of bar colours
  // are tried without data.
  gBattleAnimSetup.gauge.currentHp[1] = 99;
  gBattleAnimSlots[0] = left;
  gBattleAnimSlots[2] = right;
  uint16_t before[kPaletteBufferColors];
  std::memcpy(before, gPaletteBuffer, sizeof before);
  // Capture starts before the first effect, so that a message written by a start call is counted
  // too.
  StderrCapture capture;
  StartEfxHPBarColorChange(left);
  StartEfxFlashHPBar(left, 0, 5);
  StartEfxFlashHPBar(right, 1, 5);
  StartFlashUnit(right, 0, 8, 0);
  StartCriticalHitEffect(right);
  StartNormalHitEffect(left);
  // Forty walks outlast the lengths given here, so the trees must be empty afterwards although
  // nothing could be drawn.
  for (int frame = 0; frame < 40; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    LateTree();
    ProcRunTree(gProcTreeRoots[0]);
  }
  // The colour change was started without a length, so it is ended by hand before the trees are
  // checked.
  EndEfxHPBarColorChange();
  EXPECT_EQ(gProcTreeRoots[3], nullptr);
  EXPECT_EQ(gProcTreeRoots[4], nullptr);
  EXPECT_EQ(gProcTreeRoots[0], nullptr);
  EXPECT_EQ(std::memcmp(before, gPaletteBuffer, sizeof before), 0);
  const std::string log = capture.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;  // the flashes' colours, the bars' colours
}

}  // namespace screen_flashes_test
