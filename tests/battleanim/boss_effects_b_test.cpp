// The Gorgon, DarkLongMons and CrimsonEye boss members on synthetic
// battles, and the pieces they share: the bank fades and their keep sets,
// the BG1 stretch, the edge-filled finish, the affine scale, the orb ring
// with its depth and the spark burst.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/boss_effects_crimson_eye.h"
#include "battleanim/effects/boss_effects_gorgon.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/spell_effects_bosses_b.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/encoders.h"
#include "tests/harness/frame_stepper.h"

namespace boss_effects_b_test {

constexpr int kCrimsonEyeIndex = 66;
constexpr int kDarkLongMonsIndex = 68;
constexpr int kGorgonIndex = 69;
// The first entries of the sine and cosine tables the affine scale reads.
constexpr int16_t kSine0 = 64;
constexpr int16_t kCosine0 = 4096;

class BossEffectsBTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner.Rom().Put16(kRomSineTableAddress, static_cast<uint16_t>(kSine0));
    runner.Rom().Put16(kRomCosineTableAddress, static_cast<uint16_t>(kCosine0));
    runner.Install();
  }

  EffectRunner runner;
};

int DistanceOffset(int mode) { return mode == 1 ? 16 : mode == 2 ? 24 : 0; }

// --- Key frames ----------------------------------------------------------------

struct BossKeyFrames {
  const char* name;
  int index;
  bool miss;
  int hit;                                           // + d
  int inactive;                                      // + d: efxSpellActive cleared
  int glowEnd;                                       // + d: EndSpellCastFx
  std::vector<std::pair<int, std::string>> present;  // (frame + d, entry)
  std::vector<std::string> absent;
};

const BossKeyFrames kBossKeyFrames[] = {
    {"Gorgon",
     kGorgonIndex,
     false,
     149,
     169,
     169,
     {{11, "sound 950"},
      {37, "start efxGorgonBGDirt"},
      {96, "start efxSuperdruidOBJ2"},
      {111, "start efxGorgonBGTwister"},
      {112, "start efxGorgonOBJTwister"},
      {123, "start efxGorgonBGFinish"}},
     {"start efxAvoid"}},
    {"Gorgon miss",
     kGorgonIndex,
     true,
     149,
     169,
     169,
     {{37, "start efxGorgonBGDirt"}, {111, "start efxGorgonBGTwister"}, {123, "start efxGorgonBGFinish"}},
     {"start efxHPBar"}},
    {"DarkLongMons",
     kDarkLongMonsIndex,
     false,
     235,
     299,
     272,
     {{11, "sound 981"},
      {11, "start efxDarkLongMonsOBJ"},
      {199, "stop efxDarkLongMonsOBJ"},
      {43, "start efxDarkLongMonsBG02"},
      {167, "start efxDarkLongMonsBG01"},
      {237, "start efxMagicQUAKE"},
      {247, "sound 982"},
      {247, "start efxSuperdruidBG3"}},
     {"start efxAvoid"}},
    {"DarkLongMons miss",
     kDarkLongMonsIndex,
     true,
     235,
     236,
     236,
     {{43, "start efxDarkLongMonsBG02"}, {167, "start efxDarkLongMonsBG01"}},
     {"sound 982", "start efxSuperdruidBG3", "start efxMagicQUAKE", "start efxALPHA", "start efxHPBar"}},
    {"CrimsonEye",
     kCrimsonEyeIndex,
     false,
     291,
     311,
     311,
     {{11, "sound 967"},
      {11, "start efxCrimsonEyeOBJ"},
      {11 + 198, "stop efxCrimsonEyeOBJ"},
      {145, "start efxCrimsonEyeBG"},
      {217, "start efxCrimsonEyeBGFinish1"},
      {217, "start efxCrimsonEyeOBJFinish"},
      {265, "start efxGorgonBGFinish"}},
     {"start efxAvoid"}},
    {"CrimsonEye miss",
     kCrimsonEyeIndex,
     true,
     291,
     311,
     311,
     {{11, "start efxCrimsonEyeOBJ"},
      {11 + 198, "stop efxCrimsonEyeOBJ"},
      {145, "start efxCrimsonEyeBG"},
      {217, "start efxCrimsonEyeOBJFinish"},
      {265, "start efxGorgonBGFinish"}},
     {"start efxHPBar"}},
};

bool HasAt(const EffectResult& result, int frame, const std::string& text) {
  for (int f : result.FramesOf(text))
    if (f == frame) return true;
  return false;
}

TEST_F(BossEffectsBTest, KeyFramesByDistanceHitAndMiss) {
  for (const BossKeyFrames& c : kBossKeyFrames) {
    for (int mode : {0, 1, 2}) {
      for (int side : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.name << " mode " << mode << " side " << side);
        const int d = DistanceOffset(mode);
        const EffectResult result =
            runner.Run({.index = c.index, .distanceMode = mode, .miss = c.miss, .casterSide = side});
        EXPECT_EQ(result.hitFrame, c.hit + d) << result.Text();
        EXPECT_EQ(result.hitMarks, 1);
        EXPECT_EQ(result.turnFrame, -1);  // no boss puts the turn mark
        EXPECT_EQ(result.inactiveFrame, c.inactive + d);
        EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{c.glowEnd + d});
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.finalLiveSubProcs, 0u);
        EXPECT_GT(result.leastFreeProcs, 0);
        EXPECT_EQ(result.Has("start efxAvoid"), c.miss);
        for (const auto& [frame, text] : c.present) EXPECT_TRUE(HasAt(result, frame + d, text)) << text;
        for (const std::string& text : c.absent) EXPECT_FALSE(result.Has(text)) << text;
      }
    }
  }
}

// The stretch hook is in place while the finishing backgrounds run and gone
// once the last of them has ended.
TEST_F(BossEffectsBTest, StretchHookLastsUntilTheFinishEnds) {
  struct Case {
    int index;
    int installed;  // + d
  };
  for (const Case& c :
       {Case{kGorgonIndex, 123}, Case{kDarkLongMonsIndex, 167}, Case{kCrimsonEyeIndex, 217}}) {
    SCOPED_TRACE(c.index);
    runner.Begin({.index = c.index, .distanceMode = 1});
    int first = -1, last = -1;
    for (int frame = 1; frame <= 400; ++frame) {
      EffectRunner::BattleFrame();
      if (kHBlankHookA.Get() == StretchBg1Double) {
        if (first < 0) first = frame;
        last = frame;
      }
    }
    EXPECT_EQ(first, c.installed + 16);
    EXPECT_GT(last, first + 20);
    EXPECT_NE(kHBlankHookA.Get(), StretchBg1Double);
  }
}

// --- Bank fades ------------------------------------------------------------------

uint16_t Darkened(uint16_t c, int level) {
  auto ch = [&](int shift) { return ((c >> shift & 31) * (16 - level) / 16) << shift; };
  return static_cast<uint16_t>(ch(0) | ch(5) | ch(10));
}

TEST_F(BossEffectsBTest, KeepSetsLeaveTheGaugeBanksAlone) {
  constexpr uint32_t kGauge =
      1u << 2 | 1u << 3 | 1u << 16 | 1u << 21 | 1u << 22 | 1u << 27 | 1u << 28 | 1u << 29 | 1u << 30;
  EXPECT_EQ(kKeepGauge, kGauge);
  EXPECT_EQ(kKeepGaugeAndBg, kGauge | 1u << 1);
  EXPECT_EQ(kKeepGaugeAndObj, kGauge | 1u << 18);

  constexpr uint16_t kStale = 0x1234;
  struct Case {
    BankFadeOp op;
    int level;
    uint32_t keep;
  };
  const Case cases[] = {{kBankFadeDarken, 8, kKeepGauge},
                        {kBankFadeDarken, 16, kKeepGaugeAndBg},
                        {kBankFadeDarken, 5, kKeepGaugeAndObj},
                        {kBankFadeWhite, 0, 0},
                        {kBankFadeDarken, 16, 0xFFFFFFFFu}};
  const uint16_t* hardware = ConsoleAddress<uint16_t>(kPaletteBase);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " level " << c.level << " keep " << std::hex
                                    << c.keep);
    for (int i = 0; i < kPaletteBufferColors; ++i) {
      gPaletteBuffer[i] = static_cast<uint16_t>((i * 2654435761u >> 7) & 0x7FFF);
      gFlashPalette[i] = kStale;
    }
    ApplyBankFade(c.op, c.level, c.keep);
    for (int bank = 0; bank < 32; ++bank) {
      const bool kept = (c.keep >> bank & 1) && bank != 31;  // bank 31 is never kept
      for (int i = 0; i < 16; ++i) {
        const int n = bank * 16 + i;
        uint16_t want;
        if (kept || n == 0) {
          want = gPaletteBuffer[n];
        } else if (i == 0) {
          want = kStale;  // colour 0 of a faded bank is not written
        } else {
          want = c.op == kBankFadeWhite ? 0x7FFF : Darkened(gPaletteBuffer[n], c.level);
        }
        ASSERT_EQ(hardware[n], want) << "bank " << bank << " colour " << i;
      }
    }
  }
}

// Each fade runs its routines one frame a step, each counting from its own
// start, then hands the palette back to the normal upload.
TEST_F(BossEffectsBTest, FadeStepsFollowTheirLevels) {
  struct Case {
    Proc* (*start)();
    std::vector<int> levels;  // -1: white
  };
  auto ramp = [](std::vector<int>& out, int from, int to, int c0, int c1, int span) {
    for (int c = c0; c <= c1; ++c) out.push_back(Interpolate(kCurveLinear, from, to, c, span));
  };
  std::vector<int> darkLong, gorgon1, gorgon2, crimson;
  ramp(darkLong, 0, 16, 0, 12, 12);
  ramp(darkLong, 16, 16, 13, 20, 1);
  ramp(darkLong, 16, 0, 1, 12, 12);
  ramp(gorgon1, 0, 16, 0, 12, 12);
  ramp(gorgon1, 16, 16, 0, 16, 1);
  gorgon2.assign(9, -1);
  ramp(gorgon2, 16, 16, 0, 18, 1);
  ramp(gorgon2, 16, 0, 0, 18, 18);
  ramp(crimson, 0, 16, 0, 8, 8);
  ramp(crimson, 16, 16, 0, 18, 1);
  ramp(crimson, 16, 0, 0, 18, 18);
  ASSERT_EQ(darkLong.size(), 33u);
  const Case cases[] = {{StartDarkLongMonsFade, darkLong},
                        {StartGorgonFade1, gorgon1},
                        {StartGorgonFade2, gorgon2},
                        {StartCrimsonEyeFade, crimson}};
  const uint16_t* hardware = ConsoleAddress<uint16_t>(kPaletteBase);
  constexpr int kProbe = 4 * 16 + 1;  // BG bank 4, never kept
  for (const Case& c : cases) {
    runner.Begin({.index = 0});
    gPaletteBuffer[kProbe] = 0x7FFF;
    ASSERT_NE(c.start(), nullptr);
    std::vector<uint16_t> want, seen;
    for (int level : c.levels) want.push_back(level < 0 ? 0x7FFF : Darkened(0x7FFF, level));
    // The frame after the last step requests the normal upload: the
    // buffer's colour comes back (a marker colour shows it).
    want.push_back(0x0421);
    for (size_t frame = 0; frame < want.size(); ++frame) {
      if (frame + 1 == want.size()) gPaletteBuffer[kProbe] = 0x0421;
      EffectRunner::BattleFrame();
      seen.push_back(hardware[kProbe]);
    }
    EXPECT_EQ(seen, want);
  }
}

// --- BG1 stretch, edge fill, affine scale ------------------------------------------

TEST_F(BossEffectsBTest, StretchWritesHalfTheLineAboveItsOwn) {
  const uint32_t bg1y = kRegBgOffset + 6;
  for (int counter : {-1, 0, 1, 57, 158, 159, 160, 227}) {
    SCOPED_TRACE(counter);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(counter);
    Reg16(bg1y) = 0xBEEF;
    StretchBg1Double();
    const int line = static_cast<uint16_t>(counter) + 1;
    if (line < 160) {
      EXPECT_EQ(Reg16(bg1y), static_cast<uint16_t>(line / 2 - line));
    } else {
      EXPECT_EQ(Reg16(bg1y), 0xBEEF);  // nothing below the picture
    }
  }
}

// BG1's vertical scroll while each visible line of a whole console frame is
// drawn: hook B runs after the stretch and notes what the next line shows.
std::vector<int> gBossTestBg1Y;
void BossTestNoteScroll() {
  const int line = Reg16(kRegLineCounter);
  if (line + 1 < kVisibleLines) gBossTestBg1Y[line + 1] = static_cast<int16_t>(Reg16(kRegBgOffset + 6));
}

TEST_F(BossEffectsBTest, RenderedFrameShowsRowHalfTheLine) {
  gBossTestBg1Y.assign(kVisibleLines, -1000);
  ResetInterruptHandlers();
  ProcSystemInit();
  FrameStepper stepper;
  SetBgScroll(1, 0, 0);
  SetHBlankHookA(StretchBg1Double);
  SetHBlankHookB(BossTestNoteScroll);
  FlushDisplayRegisters();
  Reg16(kRegInterruptMasterEnable) = 1;
  BindPpuToConsoleMemory();
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  for (int line = 1; line < kVisibleLines; ++line) {
    EXPECT_EQ(line + gBossTestBg1Y[line], line / 2) << line;  // the row BG1 shows on the line
  }
}

TEST_F(BossEffectsBTest, EdgeFillCopiesTheSourceColumnBySideFlagAndMode) {
  struct Case {
    int side;  // 0 left, 1 right
    int flag;
    int mode;
    int source;
    int opposite;  // -1: none
  };
  const Case cases[] = {
      {1, 1, 0, 29, -1}, {0, 0, 0, 29, -1}, {1, 0, 0, 0, -1}, {0, 1, 0, 0, -1},
      {1, 1, 1, 29, 0},  {0, 1, 2, 0, 29},  {0, 0, 1, 29, 0}, {1, 0, 2, 0, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " flag " << c.flag << " mode " << c.mode);
    runner.Begin({.index = 0, .distanceMode = c.mode, .casterSide = c.side});
    AnimInstance* anim = runner.Caster();
    ASSERT_EQ(IsAnimOnRight(anim), c.side);
    uint16_t* map = CurrentEfxResources().bgMap;
    for (int i = 0; i < 32 * 32; ++i) map[i] = static_cast<uint16_t>(i);
    LoadEfxTilemapEdgeFilled(anim, 0, 0, c.flag);  // no map in the ROM: the buffer stays
    for (int row = 0; row < 32; ++row) {
      const uint16_t source = static_cast<uint16_t>(row * 32 + c.source);
      for (int col = 0; col < 32; ++col) {
        uint16_t want = static_cast<uint16_t>(row * 32 + col);
        if (row < 20 && (col >= 30 || col == c.opposite)) want = source;
        ASSERT_EQ(map[row * 32 + col], want) << row << "," << col;
      }
    }
  }
}

class BossEffectsBFinishMapTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Row 0 of CrimsonEye's first finishing map holds x + 1 at column x.
    std::vector<uint8_t> map(2 * 32 * 32);
    for (int x = 0; x < 32; ++x) map[2 * x] = static_cast<uint8_t>(x + 1);
    runner.Rom().PutBytes(0x088FCEA8, EncodeLz77(map));
    runner.Install();
  }

  EffectRunner runner;
};

// CrimsonEye's first finishing background faces its owner, the target:
// copied as it stands for a target on the right, mirrored for one on the
// left (column 29 shows column 0, flipped).
TEST_F(BossEffectsBFinishMapTest, CrimsonEyesFirstFinishFacesTheTarget) {
  for (int casterSide : {0, 1}) {
    runner.Begin({.index = kCrimsonEyeIndex, .casterSide = casterSide});
    for (int frame = 1; frame <= 218; ++frame) EffectRunner::BattleFrame();
    const uint16_t* bg1 = BgMapBuffer(1);
    if (casterSide == 0) {
      EXPECT_EQ(bg1[0], 0x1000 + 256 + 1) << "a target on the right";
    } else {
      EXPECT_EQ(bg1[29], 0x1000 + 256 + 1 + 0x400) << "a target on the left";
    }
  }
}

int16_t AffineParam(int group, int k) {
  return *ConsoleAddress<int16_t>(kShadowSpriteTableAddress + (4 * group + k) * 8 + 6);
}

TEST_F(BossEffectsBTest, AffineScaleDividesLikeTheFirmware) {
  struct Case {
    int s;
    int pa, pb, pc;
  };
  const Case cases[] = {
      {256, 256, -4, 4},   {128, 512, -8, 8}, {4, 16384, -256, 256},
      {-256, -256, 4, -4}, {0, 1, -1, 1},  // a zero divisor answers +-1 by the sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    SetEfxAffineScale(27, c.s);
    EXPECT_EQ(AffineParam(27, 0), c.pa);
    EXPECT_EQ(AffineParam(27, 1), c.pb);
    EXPECT_EQ(AffineParam(27, 2), c.pc);
    EXPECT_EQ(AffineParam(27, 3), c.pa);
  }
}

// --- Ring, depth, orbs ---------------------------------------------------------------

TEST_F(BossEffectsBTest, RingFollowsItsFormula) {
  for (int h = 0; h < kCrimsonRingPhases; ++h) {
    const double a = 4 * h * M_PI / 180;
    EXPECT_EQ(kCrimsonEyeRing.points[h].x, -static_cast<int>(std::lround(30 * std::sin(a)))) << h;
    EXPECT_EQ(kCrimsonEyeRing.points[h].y, static_cast<int>(std::lround(30 * std::cos(a)))) << h;
  }
  struct Spot {
    int h, x, y;
  };
  for (const Spot& s : {Spot{0, 0, 30}, Spot{1, -2, 30}, Spot{22, -30, 1}, Spot{45, 0, -30}, Spot{67, 30, -1},
                        Spot{89, 2, 30}}) {
    EXPECT_EQ(kCrimsonEyeRing.points[s.h].x, s.x) << s.h;
    EXPECT_EQ(kCrimsonEyeRing.points[s.h].y, s.y) << s.h;
  }
}

TEST_F(BossEffectsBTest, PhasesWrapAndDepthDecidesPriorityAndSize) {
  struct Wrap {
    int a, h;
  };
  for (const Wrap& w : {Wrap{0, 0}, Wrap{89, 89}, Wrap{90, 0}, Wrap{-1, 89}, Wrap{-90, 0}, Wrap{-91, 89},
                        Wrap{126 + 72, 18}, Wrap{-2147483647, CrimsonEyeWrapPhase(-2147483647)}}) {
    EXPECT_EQ(CrimsonEyeWrapPhase(w.a), w.h) << w.a;
    EXPECT_GE(CrimsonEyeWrapPhase(w.a), 0);
    EXPECT_LT(CrimsonEyeWrapPhase(w.a), 90);
  }
  struct Depth {
    int h, priority, factor;
  };
  for (const Depth& d :
       {Depth{0, 120, 256}, Depth{21, 120, Interpolate(0, 256, 128, 21, 45)}, Depth{22, 20, -1},
        Depth{45, 20, 128}, Depth{66, 20, -1}, Depth{67, 120, -1}, Depth{89, 120, -1}}) {
    EXPECT_EQ(CrimsonEyeDepthPriority(d.h), d.priority) << d.h;
    if (d.factor >= 0) {
      EXPECT_EQ(CrimsonEyeDepthFactor(d.h), d.factor) << d.h;
    }
    EXPECT_EQ(CrimsonEyeDepthFactor(d.h), CrimsonEyeDepthFactor(90 - d.h == 90 ? 0 : 90 - d.h)) << d.h;
  }
  // Negative phases read the wrapped ring.
  for (int h : {-1, -45, -89, -200}) {
    EXPECT_EQ(CrimsonEyeSpreadX(24, h), CrimsonEyeSpreadX(24, CrimsonEyeWrapPhase(h))) << h;
    EXPECT_EQ(CrimsonEyeSpreadY(24, h), CrimsonEyeSpreadY(24, CrimsonEyeWrapPhase(h))) << h;
    EXPECT_EQ(CrimsonEyeRingX(h, 256), kCrimsonEyeRing.points[CrimsonEyeWrapPhase(h)].x) << h;
  }
  // The spread keeps the front and back phases on the ring and pushes the
  // sides out by the amplitude.
  EXPECT_EQ(CrimsonEyeSpreadX(24, 0), 0);
  EXPECT_EQ(CrimsonEyeSpreadX(24, 45), 0);
  EXPECT_EQ(CrimsonEyeSpreadX(24, 22), -30 - 24);
  EXPECT_EQ(CrimsonEyeSpreadX(24, 67), 30 + 24);
  EXPECT_EQ(CrimsonEyeSpreadY(24, 0), 30 / 4 - 24);
  EXPECT_EQ(CrimsonEyeSpreadScale(24, 0), 384);
  EXPECT_EQ(CrimsonEyeSpreadScale(24, 45), 32);
  EXPECT_EQ(CrimsonEyeSpreadScale(0, 45), 128);
  // A small size is held at 2.
  SetCrimsonEyeDepthScale(31, 2, 0);
  EXPECT_EQ(AffineParam(31, 0), static_cast<int16_t>(4096 * 16 / 2));  // as the halfword holds it
  SetCrimsonEyeDepthScale(31, 3, 0);
  EXPECT_EQ(AffineParam(31, 0), 4096 * 16 / 3);
}

// While circling, orb i sits at phase (p + 18 i) mod 90 on the ring around
// its base, in front (120) or behind (20) by its depth, in its own affine
// group.
TEST_F(BossEffectsBTest, OrbsCircleTheRingWithDepth) {
  for (int mode : {0, 1, 2}) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " side " << side);
      runner.Begin({.index = kCrimsonEyeIndex, .distanceMode = mode, .casterSide = side});
      const int d = DistanceOffset(mode);
      // Circling runs 126 frames from d + 11 + 33; check some of them.
      const int firstCircle = d + 11 + 33;
      Proc* orbs = nullptr;
      for (int frame = 1; frame <= firstCircle + 100; ++frame) {
        EffectRunner::BattleFrame();
        if (!orbs) orbs = ProcFindByScript(kCrimsonEyeObjLayer.header.script.commands);
        const int p = frame - firstCircle;  // the phase placed this frame
        if (p < 0 || p % 23 != 0) continue;
        ASSERT_NE(orbs, nullptr);
        const bool targetRight = side == 0;
        const int baseX = (targetRight ? 152 : 88) + (mode == 1 ? (targetRight ? 24 : -24) : 0) - 16;
        for (int i = 0; i < kCrimsonEyeOrbCount; ++i) {
          AnimInstance* orb = CrimsonEyeOrb(orbs, i);
          ASSERT_NE(orb, nullptr) << i;
          const int h = (p + 18 * i) % 90;
          EXPECT_EQ(orb->x, baseX + kCrimsonEyeRing.points[h].x) << "p " << p << " orb " << i;
          EXPECT_EQ(orb->y, 56 + (kCrimsonEyeRing.points[h].y >> 2)) << "p " << p << " orb " << i;
          EXPECT_EQ(orb->priority, CrimsonEyeDepthPriority(h));
          EXPECT_EQ(orb->oamAttrAdd, 0x3E000300u - static_cast<uint32_t>(i) * 0x02000000u);
          EXPECT_EQ(AffineParam(31 - i, 0), static_cast<int16_t>(4096 * 16 / CrimsonEyeDepthFactor(h)));
        }
        // Drawn front to back: every orb in front comes before any behind.
        bool behindSeen = false;
        for (AnimInstance* a = gAnimListHead; a; a = a->next) {
          if (a->priority == 20) behindSeen = true;
          if (a->priority == 120 && behindSeen) {
            bool isOrb = false;
            for (int i = 0; i < kCrimsonEyeOrbCount; ++i) isOrb |= a == CrimsonEyeOrb(orbs, i);
            EXPECT_FALSE(isOrb) << "an orb in front drawn after one behind";
          }
        }
      }
    }
  }
}

// --- Sparks and twister pieces ---------------------------------------------------------

TEST_F(BossEffectsBTest, SparksGoInBitReversedOrderAndFlyFromTheCentre) {
  // The run's five low bits reversed: the first eight go to every fourth
  // point, the next eight halfway between them, then the odd points.
  const int order[] = {0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30, 1, 17};
  for (int t = 0; t < static_cast<int>(std::size(order)); ++t)
    EXPECT_EQ(CrimsonEyeSparkIndex(t), order[t]) << t;
  EXPECT_EQ(CrimsonEyeSparkIndex(32), 0);  // the 44 runs go round the 32 points again
  EXPECT_EQ(CrimsonEyeSparkIndex(43), CrimsonEyeSparkIndex(11));

  runner.Begin({.index = 0});
  for (int j : {0, 5, 13, 31}) {
    SCOPED_TRACE(j);
    const uint32_t live = gEfxFlags.efxLiveSubProcs;
    Proc* piece = StartCrimsonEyeFinishPiece(runner.Opponent(), 6, j, j & 1);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, live + 1);
    EffectProc* e = EfxProcOf(piece);
    ASSERT_NE(e->anim, nullptr);
    const EfxPoint& point = kCrimsonEyeSparkRing[j];
    // Placed at timer 1 when made, then each step at its timer before the
    // raise: the spark never quite reaches its point.
    for (int step = 0; step < 6; ++step) {
      const int t = step == 0 ? 1 : step;
      EXPECT_EQ(e->anim->x, Interpolate(kCurveLinear, 120, point.x, t, 7)) << step;
      EXPECT_EQ(e->anim->y, Interpolate(kCurveLinear, 64, point.y, t, 7)) << step;
      ASSERT_TRUE(ProcIsLive(piece));
      StepCrimsonEyeFinishPiece(piece, e);
    }
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, live);  // gone after six steps
  }
}

TEST_F(BossEffectsBTest, TwisterPiecesRiseDriftAndEndAtLifetimeOrOffScreen) {
  struct Case {
    int side;
    int affine, direction, lifetime;
    int steps;  // until the piece ends
    int startX;
  };
  // The owner on the left stands at base x 88, on the right at 152.
  const Case cases[] = {
      {0, 0, 0, 12, 12, 88 - 12}, {0, 1, 5, 8, 8, 88 + 36},    {0, 0, 6, 4, 4, 88},
      {0, 0, 2, 40, 18, 88 - 36}, {1, 0, 2, 60, 34, 152 - 36}, {0, 1, 9, 5, 5, 88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " lifetime " << c.lifetime);
    runner.Begin({.index = 0, .casterSide = c.side});
    const uint32_t live = gEfxFlags.efxLiveSubProcs;
    Proc* piece = StartGorgonTwisterPiece(runner.Caster(), c.affine, c.direction, c.lifetime);
    ASSERT_NE(piece, nullptr);
    EffectProc* e = EfxProcOf(piece);
    ASSERT_NE(e->anim, nullptr);
    EXPECT_EQ(e->anim->x, c.startX);
    EXPECT_EQ(e->anim->y, 88);
    EXPECT_EQ(e->anim->oamAttrAdd, c.affine ? 0x3C000100u : 0x3E000100u);
    int steps = 0;
    while (gEfxFlags.efxLiveSubProcs != live && steps < 100) {
      const int x = e->anim->x;
      const int y = e->anim->y;
      StepGorgonTwisterPiece(piece, e);
      ++steps;
      if (gEfxFlags.efxLiveSubProcs == live) break;
      const int drift = c.direction < 6 ? kTwisterDriftSteps[c.direction] : 0;
      EXPECT_EQ(e->anim->x, x + drift);
      EXPECT_EQ(e->anim->y, y - 6);
    }
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(BossEffectsBTest, TwisterStartsThreePiecesOnFramesZeroFourEight) {
  runner.Begin({.index = 0});
  const uint32_t live = gEfxFlags.efxLiveSubProcs;
  Proc* twister = StartGorgonObjTwister(runner.Opponent());
  ASSERT_NE(twister, nullptr);
  EXPECT_EQ(AffineParam(31, 0), 4096 * 16 / 128);
  EXPECT_EQ(AffineParam(30, 0), 4096 * 16 / 256);
  std::vector<int> started;
  for (int t = 0; t < 12; ++t) {
    const uint32_t before = gEfxFlags.efxLiveSubProcs;
    StepGorgonObjTwister(twister, EfxProcOf(twister));
    if (gEfxFlags.efxLiveSubProcs > before) started.push_back(t);
  }
  EXPECT_EQ(started, (std::vector<int>{0, 4, 8}));
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, live + 3);  // the twister gone, its three pieces live
}

// The sprite blinks every two frames in its first and last 16 frames and
// stays at y 32 in between.
TEST_F(BossEffectsBTest, DarkLongMonsSpriteBlinksAtBothEnds) {
  runner.Begin({.index = 0, .casterSide = 1});
  Proc* layer = StartDarkLongMonsObj(runner.Opponent(), 188);
  ASSERT_NE(layer, nullptr);
  EffectProc* e = EfxProcOf(layer);
  ASSERT_NE(e->anim, nullptr);
  EXPECT_EQ(e->anim->x, 200);  // the target on the left
  std::string ys;
  for (int t = 1; t < 188; ++t) {
    StepDarkLongMonsObj(layer, e);
    if (t <= 8 || (t >= 100 && t <= 101) || t >= 180) ys += e->anim->y == 224 ? 'h' : 's';
  }
  // t 1-8: hidden at 2, 3; shown at 4, 5; ... ; t 180-187 (f 8 down to 1).
  EXPECT_EQ(ys,
            "shhsshhsss"
            "sshhsshh");
  const uint32_t live = gEfxFlags.efxLiveSubProcs;
  StepDarkLongMonsObj(layer, e);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, live - 1);
}

}  // namespace boss_effects_b_test
