// The boss attacks of the first group on synthetic battles: key frames by
// distance, hit or miss; DarkGrado's stretch hooks line by line and by the
// background's entry and countdown, its flash over the banks of its mask,
// its piece paths and its map fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/boss_effects_darkgrado.h"
#include "battleanim/effects/boss_effects_ivaldi.h"
#include "battleanim/effects/boss_effects_maohflash.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/spell_effects_bosses_a.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/frame_stepper.h"

namespace boss_effects_a_test {

constexpr int kIvaldiIndex = 63;
constexpr int kMaohFlashIndex = 64;
constexpr int kDarkGradoIndex = 65;
constexpr uint32_t kBossARegBg1Y = kRegBgOffset + 4 * 1 + 2;

int BossADistance(int mode) { return mode == 1 ? 16 : mode == 2 ? 24 : 0; }

class BossEffectsATest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner.Install();
  }

  EffectRunner runner;
};

// DarkGrado: the hit at d+302 with the glow; the end at d+353, or at d+308
// after a miss without the Gespenst layers and the two quakes; never the
// turn mark.
TEST_F(BossEffectsATest, DarkGradoKeyFrames) {
  for (int mode : {0, 1, 2}) {
    for (bool miss : {false, true}) {
      for (int side : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " miss " << miss << " side " << side);
        const int d = BossADistance(mode);
        const EffectResult result =
            runner.Run({.index = kDarkGradoIndex, .distanceMode = mode, .miss = miss, .casterSide = side});
        EXPECT_EQ(result.hitFrame, d + 302) << result.Text();
        EXPECT_EQ(result.hitMarks, 1);
        EXPECT_EQ(result.turnFrame, -1);
        const int inactive = miss ? d + 308 : d + 353;
        EXPECT_EQ(result.inactiveFrame, inactive);
        EXPECT_EQ(result.FramesOf("StartSpellCastFx"), std::vector<int>{d + 302});
        EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{inactive});
        EXPECT_EQ(result.FramesOf("start efxDarkGradoMapFadeOut"), std::vector<int>{d + 2});
        EXPECT_EQ(result.FramesOf("start efxDarkGradoBG01"), std::vector<int>{d + 34});
        EXPECT_EQ(result.FramesOf("start efxDarkGradoBG02"), std::vector<int>{d + 96});
        EXPECT_EQ(result.FramesOf("start efxDarkGradoOBJ01"), std::vector<int>{d + 96});
        EXPECT_EQ(result.FramesOf("start efxDarkGradoOBJ02"), std::vector<int>{d + 206});
        EXPECT_EQ(result.FramesOf("sound 940"), std::vector<int>{d + 34});
        EXPECT_EQ(result.Has("start efxGespenstBG4"), !miss);
        EXPECT_EQ(result.Has("start efxGespenstBGCOL2"), !miss);
        EXPECT_EQ(result.Has("sound 941"), !miss);
        EXPECT_EQ(result.Has("start efxAvoid"), miss);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.finalLiveSubProcs, 0u);
        EXPECT_GT(result.leastFreeProcs, 0);
        EXPECT_EQ(kHBlankHookA.Get(), nullptr) << "the first background clears its hook";
      }
    }
  }
}

// With a special or dragon sequence running the battle background is
// neither darkened at d+2 nor restored at the hit.
TEST_F(BossEffectsATest, DarkGradoLeavesASequencesBackgroundAlone) {
  for (int kind : {0, int{kSideEfxSpecial}, int{kSideEfxDragon}}) {
    SCOPED_TRACE(kind);
    runner.Begin({.index = kDarkGradoIndex});
    if (kind) SetSideEfxValue(runner.Caster(), static_cast<uint8_t>(kind));
    for (int i = 6 * 16; i < 16 * 16; ++i) gPaletteBuffer[i] = 0x7FFF;
    for (int frame = 1; frame <= 30; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(gPaletteBuffer[6 * 16 + 1], kind ? 0x7FFF : 0);
    EXPECT_EQ(gPaletteBuffer[15 * 16 + 15], kind ? 0x7FFF : 0);
    for (int frame = 31; frame <= 310; ++frame) EffectRunner::BattleFrame();
    if (kind) {
      EXPECT_EQ(gPaletteBuffer[6 * 16 + 1], 0x7FFF) << "nothing restored over it";
    }
    ClearSideEfxStates();
  }
}

// The curved shower starts three or four pieces every 12 frames (eight
// sets); the straight one a piece A and a piece B every 6 frames.
TEST_F(BossEffectsATest, DarkGradoShowersCountTheirPieces) {
  const EffectResult result = runner.Run({.index = kDarkGradoIndex});
  EXPECT_EQ(result.FramesOf("start efxDarkGradoOBJ01piece").size(), 4u * 3 + 4u * 4);
  EXPECT_EQ(result.FramesOf("start efxDarkGradoOBJ02piece").size(), 14u + 14u);
  EXPECT_EQ(result.FramesOf("stop efxDarkGradoOBJ01"), std::vector<int>{96 + 97});
  EXPECT_EQ(result.FramesOf("stop efxDarkGradoOBJ02"), std::vector<int>{206 + 96});
  // The flash runs 65 frames in the vertical blank, unnamed and uncounted.
  EXPECT_EQ(result.FramesOf("start (unnamed)").size(), 1u);
}

// Ivaldi: the hit at d+263 and the end at d+358, a miss still plays every
// layer; never the turn mark; the showers' sprites by count.
TEST_F(BossEffectsATest, IvaldiKeyFrames) {
  for (int mode : {0, 1, 2}) {
    for (bool miss : {false, true}) {
      for (int side : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " miss " << miss << " side " << side);
        const int d = BossADistance(mode);
        const EffectResult result =
            runner.Run({.index = kIvaldiIndex, .distanceMode = mode, .miss = miss, .casterSide = side});
        EXPECT_EQ(result.hitFrame, d + 263) << result.Text();
        EXPECT_EQ(result.hitMarks, 1);
        EXPECT_EQ(result.turnFrame, -1);
        EXPECT_EQ(result.inactiveFrame, d + 358);
        EXPECT_EQ(result.FramesOf("StartSpellCastFx"), std::vector<int>{0});
        EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{d + 358});
        EXPECT_EQ(result.FramesOf("sound 979"), std::vector<int>{d + 20});
        EXPECT_EQ(result.FramesOf("sound 980"), std::vector<int>{d + 73});
        const struct {
          const char* layer;
          int frame;
        } layers[] = {{"start efxIvaldiOBJSideWash", d + 11}, {"start efxIvaldiBG1", d + 20},
                      {"start efxIvaldiBG2", d + 73},         {"start efxIvaldiBG3", d + 118},
                      {"start efxIvaldiOBJFall", d + 124},    {"start efxIvaldiWOUT", d + 198},
                      {"start efxIvaldiBG4", d + 258},        {"start efxIvaldiOBJUprise", d + 263}};
        for (const auto& layer : layers)
          EXPECT_EQ(result.FramesOf(layer.layer), std::vector<int>{layer.frame});
        EXPECT_EQ(result.FramesOf("start efxIvaldiOBJ1").size(), 8u + 11u);
        EXPECT_EQ(result.FramesOf("start efxIvaldiOBJ2").size(), 18u);
        EXPECT_EQ(result.FramesOf("stop efxIvaldiBG4"), std::vector<int>{d + 258 + 121});
        EXPECT_EQ(result.Has("start efxAvoid"), miss);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.finalLiveSubProcs, 0u);
        EXPECT_GT(result.leastFreeProcs, 0);
        EXPECT_GT(result.leastFreeAnims, 0);
      }
    }
  }
}

// The side wash places its sprites at the same screen positions on both
// sides; the uprise's eighth sprite stands at x 368 and rises 16 a frame.
TEST_F(BossEffectsATest, IvaldiSpritesStandAtTheirScreenPositions) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    runner.Begin({.index = kIvaldiIndex, .casterSide = side});
    auto standsAt = [](int x, int y) {
      for (const AnimInstance& anim : gAnimInstances)
        if (anim.state != 0 && anim.x == x && anim.y == y) return true;
      return false;
    };
    bool washSeen = false, farSeen = false, roseSeen = false;
    for (int frame = 1; frame <= 320; ++frame) {
      EffectRunner::BattleFrame();
      washSeen |= standsAt(104, 95);
      const bool far = standsAt(368, 112);
      if (farSeen && !roseSeen) roseSeen = standsAt(368, 112 - 16);
      farSeen |= far;
    }
    EXPECT_TRUE(washSeen);
    EXPECT_TRUE(farSeen);
    EXPECT_TRUE(roseSeen) << "the next frame it stands 16 higher";
  }
}

// MaohFlash: the hit at d+307; a hit ends at d+457 after the second
// background, the pulse, the thunder and the white-out; a miss five frames
// after its hit without any of them. No turn mark.
TEST_F(BossEffectsATest, MaohFlashKeyFrames) {
  for (int mode : {0, 1, 2}) {
    for (bool miss : {false, true}) {
      for (int side : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " miss " << miss << " side " << side);
        const int d = BossADistance(mode);
        const EffectResult result =
            runner.Run({.index = kMaohFlashIndex, .distanceMode = mode, .miss = miss, .casterSide = side});
        EXPECT_EQ(result.hitFrame, d + 307) << result.Text();
        EXPECT_EQ(result.hitMarks, 1);
        EXPECT_EQ(result.turnFrame, -1);
        const int inactive = miss ? d + 312 : d + 457;
        EXPECT_EQ(result.inactiveFrame, inactive);
        EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{inactive});
        EXPECT_EQ(result.FramesOf("start efxMaohFlashBG1"), std::vector<int>{11});
        EXPECT_EQ(result.FramesOf("start efxMaohFlashBG3"), std::vector<int>{177});
        EXPECT_EQ(result.FramesOf("start efxMaohFlashEyeROBJ2"), std::vector<int>{255});
        EXPECT_EQ(result.FramesOf("start efxMaohFlashEyeLOBJ2"), std::vector<int>{255});
        EXPECT_EQ(result.FramesOf("start efxMaohFlashBG4"), std::vector<int>{265});
        EXPECT_EQ(result.FramesOf("sound 946"), std::vector<int>{11});
        for (const char* layer : {"start efxMaohFlashBG2", "start efxMaohFlashBGCOL",
                                  "start efxMaohFlashThunderOBJ", "start efxMaohFlashWOUT", "sound 947"})
          EXPECT_EQ(result.Has(layer), !miss) << layer;
        if (!miss) {
          EXPECT_EQ(result.FramesOf("start efxMaohFlashThunderOBJ2").size(), 10u);
          EXPECT_EQ(result.FramesOf("start efxMaohFlashWOUT"), std::vector<int>{d + 307 + 74});
        }
        EXPECT_EQ(result.Has("start efxAvoid"), miss);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.finalLiveSubProcs, 0u);
      }
    }
  }
}

// The thunder hands its count to the white-out in the same frame: the
// counter never drops to 0 between them.
TEST_F(BossEffectsATest, MaohFlashThunderHandsOverItsCount) {
  const EffectResult result = runner.Run({.index = kMaohFlashIndex});
  const std::vector<int> woutStart = result.FramesOf("start efxMaohFlashWOUT");
  ASSERT_EQ(woutStart.size(), 1u);
  EXPECT_EQ(result.FramesOf("stop efxMaohFlashThunderOBJ"), woutStart);
  const int woutEnd = result.FramesOf("stop efxMaohFlashWOUT").at(0);
  for (int frame = 307; frame < woutEnd; ++frame) EXPECT_GT(result.liveSubProcsAt.at(frame), 0) << frame;
  // 46 frames to white, then 33 more with the fade-in.
  EXPECT_EQ(woutEnd, woutStart[0] + 46 + 33);
  EXPECT_EQ(result.endFrame, woutEnd);
}

// The mirror rule of the eyes and thunder: x0 on the left, 240 - x0 on the
// right, moved 24 from that side in distance mode 0 only.
TEST_F(BossEffectsATest, MaohFlashMirrorsAwayFromTheSide) {
  struct Case {
    int mode, x0;
    bool right;
    int x;
  };
  const Case cases[] = {{0, 173, false, 149}, {0, 173, true, 91}, {1, 173, false, 173},
                        {2, 159, true, 81},   {0, 208, true, 56}, {3, 242, false, 242}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.x0 << " " << c.right);
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.mode);
    EXPECT_EQ(MaohFlashMirrorX(c.x0, c.right), c.x);
    EXPECT_EQ(GetMaohFlashShift(1), c.mode == 0 ? 24 : 0);
    EXPECT_EQ(GetMaohFlashShift(0), c.mode == 0 ? -24 : 0);
  }
}

class BossEffectsAHookTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetInterruptHandlers();
    ProcSystemInit();
    frameDone = 0;
  }
};

// What a hook writes for line L (the line counter + 1); -1: nothing.
int BossAHookWrites(void (*hook)(), int base, int line) {
  gDarkGradoStretchBase = base;
  Reg16(kRegLineCounter) = static_cast<uint16_t>(line - 1);
  Reg16(kBossARegBg1Y) = 0xBEEF;
  hook();
  const uint16_t value = Reg16(kBossARegBg1Y);
  return value == 0xBEEF ? -1 : static_cast<int16_t>(value);
}

TEST_F(BossEffectsAHookTest, StretchHooksTruncateTowardZero) {
  struct Case {
    void (*hook)();
    int k, base, line, expected;
  };
  const Case cases[] = {
      // -((B + 63 - L) / k) - B
      {StretchBg1Hook<13>, 13, 16, 1, -((16 + 63 - 1) / 13) - 16},
      {StretchBg1Hook<10>, 10, 16, 0 + 1, -(78 / 10) - 16},
      {StretchBg1Hook<8>, 8, 16, 79, -16},               // the centre row
      {StretchBg1Hook<8>, 8, 16, 88, -((-9) / 8) - 16},  // -1 - 16 truncated to -(−1) - 16
      {StretchBg1Hook<2>, 2, 16, 159, 40 - 16},          // -(-80 / 2) - 16
      {StretchBg1Hook<3>, 3, 16, 81, 0 - 16},            // -2 / 3 truncates to 0
      {StretchBg1Hook<1>, 1, 0, 100, 37},
      {StretchBg1Hook<7>, 7, 16, 160, -1},  // below the screen: nothing
      {StretchBg1Hook<7>, 7, 16, 228, -1},
      {StretchBg1HookFlat, 0, 16, 50, -16},
      {StretchBg1HookFlat, 0, 16, 160, -16},  // on every call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << " line " << c.line);
    EXPECT_EQ(BossAHookWrites(c.hook, c.base, c.line), c.expected);
  }
}

// The first background installs its hooks by the entry after the one shown
// and its countdown: 13 and 10 at the end of entry 0, then the table's
// groups, flat from entry 5 on, none after its end.
TEST_F(BossEffectsAHookTest, FirstBackgroundChoosesItsHooks) {
  using Hook = void (*)();
  std::vector<Hook> expected(62, nullptr);
  expected[23] = StretchBg1Hook<13>;
  expected[24] = StretchBg1Hook<10>;
  const Hook groups[4][4] = {
      {StretchBg1Hook<7>, StretchBg1HookFlat, StretchBg1Hook<10>, StretchBg1Hook<8>},
      {StretchBg1Hook<6>, StretchBg1HookFlat, StretchBg1Hook<8>, StretchBg1Hook<6>},
      {StretchBg1Hook<4>, StretchBg1HookFlat, StretchBg1Hook<5>, StretchBg1Hook<4>},
      {StretchBg1Hook<3>, StretchBg1HookFlat, StretchBg1Hook<3>, StretchBg1Hook<2>},
  };  // by frame of the entry: countdown 3, 2, 1, 0
  for (int g = 0; g < 4; ++g)
    for (int f = 0; f < 4; ++f) expected[25 + 4 * g + f] = groups[g][f];
  for (int frame = 41; frame <= 60; ++frame) expected[frame] = StretchBg1HookFlat;
  expected[61] = nullptr;
  for (int frame = 1; frame <= 22; ++frame) expected[frame] = nullptr;

  gEfxFlags.efxLiveSubProcs = 0;
  ASSERT_NE(StartDarkGradoBg01(nullptr), nullptr);
  for (int frame = 1; frame <= 61; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    EXPECT_EQ(kHBlankHookA.Get(), expected[frame]) << "frame " << frame;
  }
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
}

// A rendered frame: each of lines 1-159 shows the offset the hook wrote at
// the end of the line before it; line 0 keeps the frame's register.
std::vector<int> gBossABg1Y;
void BossANoteBg1Y() {
  const int line = Reg16(kRegLineCounter) + 1;
  if (line < 160) gBossABg1Y[line] = static_cast<int16_t>(Reg16(kBossARegBg1Y));
}

TEST_F(BossEffectsAHookTest, RenderedFrameShowsTheStretchLineByLine) {
  struct Case {
    void (*hook)();
    int k;  // 0: flat
  };
  for (const Case& c :
       {Case{StretchBg1Hook<4>, 4}, Case{StretchBg1Hook<13>, 13}, Case{StretchBg1HookFlat, 0}}) {
    SCOPED_TRACE(c.k);
    gBossABg1Y.assign(160, 9999);
    FrameStepper stepper;
    gDarkGradoStretchBase = 16;
    gDisplayRegisterShadow.bgOffset[1].y = static_cast<uint16_t>(-16);
    SetHBlankHookA(c.hook);
    SetHBlankHookB(BossANoteBg1Y);
    FlushDisplayRegisters();
    Reg16(kRegInterruptMasterEnable) = 1;
    BindPpuToConsoleMemory();
    ASSERT_TRUE(stepper.RunConsoleFrames(1));
    for (int line = 1; line < 160; ++line) {
      const int expected = c.k ? -((16 + 63 - line) / c.k) - 16 : -16;
      EXPECT_EQ(gBossABg1Y[line], expected) << line;
    }
  }
}

// The flash: magenta over the banks of 0x7861000E, black over the rest
// (bank 31 too); colour 0 of bank 0 from the palette buffer, the other
// banks' colour 0 left as the flash palette held it.
TEST_F(BossEffectsAHookTest, FlashTintsTheBanksOfItsMask) {
  for (uint16_t& c : gPaletteBuffer) c = 0x4210;  // 16, 16, 16
  for (uint16_t& c : gFlashPalette) c = 0x1234;
  BuildDarkGradoFlashPalette(16);
  EXPECT_EQ(gFlashPalette[0], 0x4210);
  for (int bank = 0; bank < 32; ++bank) {
    SCOPED_TRACE(bank);
    const bool magenta = (0x7861000Eu >> bank & 1) != 0;
    if (bank > 0) {
      EXPECT_EQ(gFlashPalette[bank * 16], 0x1234);
    }
    for (int i = 1; i < 16; ++i) EXPECT_EQ(gFlashPalette[bank * 16 + i], magenta ? 0x7C1F : 0) << i;
  }
  EXPECT_FALSE(0x7861000Eu >> 31 & 1) << "bank 31 takes black";
  BuildDarkGradoFlashPalette(8);
  EXPECT_EQ(gFlashPalette[16 + 1], (16 + 31) / 2 | 8 << 5 | (16 + 31) / 2 << 10);  // bank 1: magenta
  EXPECT_EQ(gFlashPalette[4 * 16 + 1], 8 | 8 << 5 | 8 << 10);                      // bank 4: black
  BuildDarkGradoFlashPalette(0);
  EXPECT_EQ(gFlashPalette[31 * 16 + 15], 0x4210);

  struct Strength {
    int c, s;
  };
  for (const Strength& s : {Strength{0, 0}, {12, 8}, {24, 16}, {25, 16}, {40, 16}, {52, 8}, {64, 0}})
    EXPECT_EQ(DarkGradoFlashStrength(s.c), s.s) << s.c;
}

// Path numbers above 5 take path 6; a scale of 256 keeps the offsets, a
// smaller one shifts arithmetically.
TEST_F(BossEffectsAHookTest, PiecePathsByNumberAndScale) {
  struct Case {
    int point, path, scale, x, y;
  };
  const Case cases[] = {
      {0, 0, 256, -65, -93}, {19, 5, 256, -18, -11}, {0, 6, 256, 14, -82}, {0, 7, 256, 14, -82},
      {0, 40, 256, 14, -82}, {0, 0, 128, -33, -47},  {1, 2, 128, 66, 14},  {19, 6, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point << " " << c.path << " " << c.scale);
    EXPECT_EQ(DarkGradoPathX(c.point, c.path, c.scale), c.x);
    EXPECT_EQ(DarkGradoPathY(c.point, c.path, c.scale), c.y);
  }
}

// The map fade: 17 runs that compound; the last leaves the battle
// background's banks black and the others untouched.
TEST_F(BossEffectsAHookTest, MapFadeLeavesTheBattleBanksBlack) {
  for (uint16_t& c : gPaletteBuffer) c = 0x7FFF;
  gEfxFlags.efxLiveSubProcs = 0;
  ASSERT_NE(StartDarkGradoMapFadeOut(nullptr), nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  int runs = 0;
  while (gEfxFlags.efxLiveSubProcs && runs < 40) {
    ProcRunTree(gProcTreeRoots[3]);
    ++runs;
  }
  EXPECT_EQ(runs, 17);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(gPaletteBuffer[i], i >= 96 ? 0 : 0x7FFF) << i;
  EXPECT_EQ(gPaletteBuffer[256], 0x7FFF);
}

// The fourth background scrolls down 24 pixels a frame, wrapping at 256.
TEST_F(BossEffectsAHookTest, IvaldiFourthBackgroundScrollsDown) {
  ASSERT_NE(StartIvaldiBg4(nullptr), nullptr);
  int y = 0;
  for (int frame = 1; frame <= 24; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    y = (y + 24) & 0xFF;
    EXPECT_EQ(GetBgScrollY(1), y) << frame;
  }
  EXPECT_EQ(y, 24 * 24 % 256);
}

}  // namespace boss_effects_a_test
