// "efxFire" on synthetic battles: Fire and Elfire hit, end and land their
// impact at the frames of their distance; a miss marks the opponent and
// starts its dodge without impact layers or sounds.
#include "data/spell_effects_fire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleanim/efx_framework.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace spell_effects_fire_test {

constexpr int kFireIndex = 22;
constexpr int kElfireIndex = 23;

class SpellFireTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner.Install();
  }

  EffectRunner runner;
};

struct FireTimingCase {
  int mode;
  int hit;
  int end;
  int pan;
};

// Distance 0 has its own frames; 3 and 4 take the far ones.
constexpr FireTimingCase kFireTimings[] = {
    {0, 52, 85, 32}, {1, 60, 96, 40}, {2, 60, 96, 40}, {3, 60, 96, 40}, {4, 60, 96, 40},
};

TEST_F(SpellFireTest, HitAndEndFallOnTheFramesOfTheDistance) {
  for (int index : {kFireIndex, kElfireIndex}) {
    for (const FireTimingCase& c : kFireTimings) {
      for (int side : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "index " << index << " mode " << c.mode << " side " << side);
        const EffectResult result = runner.Run({.index = index, .distanceMode = c.mode, .casterSide = side});
        EXPECT_EQ(result.hitFrame, c.hit) << result.Text();
        EXPECT_EQ(result.hitMarks, 1);
        EXPECT_EQ(result.inactiveFrame, c.end);
        // Only the middle and far distances pan.
        EXPECT_EQ(result.FramesOf("start efxFarAttack"),
                  c.mode == 1 || c.mode == 2 ? std::vector<int>{c.pan} : std::vector<int>{});
        EXPECT_EQ(result.FramesOf("sound 241"), std::vector<int>{1});
        EXPECT_EQ(result.FramesOf("StartSpellCastFx"), std::vector<int>{0});
        EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{c.end});
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.turnFrame, -1) << "the fire tomes leave the turn to the animation";
        EXPECT_EQ(result.FramesOf("start efxHPBar"), std::vector<int>{c.hit});
        const std::string impactSound = index == kFireIndex ? "sound 247" : "sound 248";
        EXPECT_EQ(result.FramesOf(impactSound), std::vector<int>{c.hit});
      }
    }
  }
}

// The whole of a Fire at distance 0, frame by frame: the caster's flames
// (28 frames from frame 2) and fire ball (to its frame 51), the ball's
// sound at its frame 37, the blast (26 frames from 53); the blow's own
// sound waits a frame behind the blast's; the HP bar flashes 5 frames and
// the unit 8.
TEST_F(SpellFireTest, FireTraceAtDistanceZero) {
  const EffectResult result = runner.Run({.index = kFireIndex, .distanceMode = 0});
  EXPECT_EQ(result.Text(),
            "0: start efxFire\n"
            "0: StartSpellCastFx\n"
            "1: sound 241\n"
            "1: start efxFireBG\n"
            "1: start efxFireOBJ\n"
            "30: stop efxFireBG\n"
            "38: sound 242\n"
            "52: sound 247\n"
            "52: stop efxFireOBJ\n"
            "52: start efxHPBar\n"
            "52: start efxHitQuake\n"
            "52: start efxFlashHPBar\n"
            "52: start efxFlashUnit\n"
            "52: start efxFireHITBG\n"
            "52: hit mark\n"
            "53: sound 212\n"
            "57: stop efxFlashHPBar\n"
            "60: stop efxFlashUnit\n"
            "72: stop efxHitQuake\n"
            "79: stop efxFireHITBG\n"
            "85: EndSpellCastFx\n"
            "85: inactive\n"
            "85: end\n");
}

// Elfire at distance 1: the caster's layers as Fire's, then three impact
// layers (38 frames of colours, the blaze to its frame 40, the sprite to its
// frame 41), which outlast the main proc.
TEST_F(SpellFireTest, ElfireTraceAtDistanceOne) {
  const EffectResult result = runner.Run({.index = kElfireIndex, .distanceMode = 1});
  EXPECT_EQ(result.Text(),
            "0: start efxFire\n"
            "0: StartSpellCastFx\n"
            "1: sound 241\n"
            "1: start efxFireBG\n"
            "1: start efxFireOBJ\n"
            "30: stop efxFireBG\n"
            "38: sound 242\n"
            "40: start efxFarAttack\n"
            "52: stop efxFireOBJ\n"
            "53: stop efxFarAttack\n"
            "60: sound 248\n"
            "60: start efxHPBar\n"
            "60: start efxHitQuake\n"
            "60: start efxFlashHPBar\n"
            "60: start efxFlashUnit\n"
            "60: start efxElfireBG\n"
            "60: start efxElfireBGCOL\n"
            "60: start efxElfireOBJ\n"
            "60: hit mark\n"
            "61: sound 212\n"
            "65: stop efxFlashHPBar\n"
            "68: stop efxFlashUnit\n"
            "80: stop efxHitQuake\n"
            "96: EndSpellCastFx\n"
            "96: inactive\n"
            "97: stop efxFire\n"
            "99: stop efxElfireBGCOL\n"
            "100: stop efxElfireBG\n"
            "101: stop efxElfireOBJ\n"
            "101: end\n");
}

// A miss: the mark and the dodge, no impact layer and no sound of the blow;
// the caster's layers and the end go on as on a hit.
TEST_F(SpellFireTest, AMissMarksAndDodgesWithoutImpact) {
  for (int index : {kFireIndex, kElfireIndex}) {
    for (int mode : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "index " << index << " mode " << mode);
      const EffectResult result = runner.Run({.index = index, .distanceMode = mode, .miss = true});
      const int hit = mode == 0 ? 52 : 60;
      EXPECT_EQ(result.hitFrame, hit);
      EXPECT_EQ(result.FramesOf("start efxAvoid"), std::vector<int>{hit}) << result.Text();
      EXPECT_EQ(result.FramesOf("start efxDamageMojiEffect"), std::vector<int>{hit});
      EXPECT_FALSE(result.Has("start efxHPBar"));
      for (const char* absent : {"sound 247", "sound 248", "sound 212", "sound 213", "start efxFireHITBG",
                                 "start efxElfireBG", "start efxElfireBGCOL", "start efxElfireOBJ"}) {
        EXPECT_FALSE(result.Has(absent)) << absent;
      }
      EXPECT_TRUE(result.Has("start efxFireBG"));
      EXPECT_TRUE(result.Has("start efxFireOBJ"));
      EXPECT_EQ(result.inactiveFrame, mode == 0 ? 85 : 96);
      EXPECT_EQ(result.finalLiveSubProcs, 0u);
    }
  }
}

// Elfire's three impact layers take three of the counter at the hit; the
// effect is over once the last of them, the sprite, has ended.
TEST_F(SpellFireTest, ElfireCountsThreeImpactLayers) {
  const EffectResult elfire = runner.Run({.index = kElfireIndex, .distanceMode = 1});
  EXPECT_EQ(elfire.liveSubProcsAt.at(59), 0);
  EXPECT_EQ(elfire.liveSubProcsAt.at(60), 3);
  EXPECT_GT(elfire.endFrame, elfire.inactiveFrame);
  const EffectResult fire = runner.Run({.index = kFireIndex, .distanceMode = 1});
  EXPECT_EQ(fire.liveSubProcsAt.at(60), 1);
}

}  // namespace spell_effects_fire_test
