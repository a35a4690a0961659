// The tome members on synthetic battles: hit and end frames by distance,
// hit or miss; Purge's particles and shared sound counter; Stone's colour
// only on a hit; layers whose address lists are missing keep their time.
#include "data/spell_effects_tomes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/efx_framework.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace spell_effects_tomes_test {

constexpr int kThunderIndex = 25;
constexpr int kAlacaliburIndex = 28;
constexpr int kLightningIndex = 31;
constexpr int kPurgeIndex = 32;
constexpr int kDevineIndex = 34;
constexpr int kStoneIndex = 62;

class SpellTomesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner.Install();
  }

  EffectRunner runner;
};

struct TomeKeyFrames {
  const char* name;
  int index;
  int mode;
  int hit;       // the hit mark, on a hit and on a miss
  int inactive;  // efxSpellActive cleared and the glow ended
};

// d is 0, 16 and 24 in distance modes 0, 1 and 2 (and 0 in 3).
constexpr TomeKeyFrames kTomeKeyFrames[] = {
    {"Thunder", kThunderIndex, 0, 4, 96},        {"Thunder", kThunderIndex, 2, 28, 120},
    {"Lightning", kLightningIndex, 0, 26, 48},   {"Lightning", kLightningIndex, 1, 42, 64},
    {"Lightning", kLightningIndex, 2, 50, 72},   {"Purge", kPurgeIndex, 0, 94, 113},
    {"Purge", kPurgeIndex, 1, 110, 129},         {"Devine", kDevineIndex, 0, 75, 100},
    {"Devine", kDevineIndex, 2, 99, 100},  // the end one frame after the hit
    {"Alacalibur", kAlacaliburIndex, 0, 66, 72}, {"Alacalibur", kAlacaliburIndex, 1, 74, 80},
    {"Alacalibur", kAlacaliburIndex, 2, 82, 88}, {"Alacalibur", kAlacaliburIndex, 3, 58, 64},
    {"Stone", kStoneIndex, 0, 72, 236},          {"Stone", kStoneIndex, 2, 96, 260},
};

TEST_F(SpellTomesTest, HitAndEndFallOnTheFramesOfTheDistance) {
  for (const TomeKeyFrames& c : kTomeKeyFrames) {
    for (bool miss : {false, true}) {
      for (int side : {0, 1}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " mode " << c.mode << " miss " << miss << " side " << side);
        const EffectResult result =
            runner.Run({.index = c.index, .distanceMode = c.mode, .miss = miss, .casterSide = side});
        EXPECT_EQ(result.hitFrame, c.hit) << result.Text();
        EXPECT_EQ(result.hitMarks, 1);
        EXPECT_EQ(result.inactiveFrame, c.inactive);
        EXPECT_EQ(result.FramesOf("StartSpellCastFx"), std::vector<int>{0});
        EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{c.inactive});
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.finalLiveSubProcs, 0u);
        EXPECT_EQ(result.Has("start efxAvoid"), miss);
        EXPECT_EQ(result.Has("start efxHPBar"), !miss);
      }
    }
  }
}

// At distance 2 Devine hits one frame before its end; its third layer runs
// 42 frames on and the counter keeps the HP bar waiting until it is done.
TEST_F(SpellTomesTest, DevinesThirdLayerOutlastsTheMainProc) {
  const EffectResult result = runner.Run({.index = kDevineIndex, .distanceMode = 2});
  EXPECT_EQ(result.FramesOf("start efxDevineBG"), (std::vector<int>{1, 94, 99}));
  EXPECT_EQ(result.FramesOf("stop efxDevineBG"), (std::vector<int>{49, 98, 142}));
  EXPECT_EQ(result.liveSubProcsAt.at(141), 1);
  EXPECT_EQ(result.endFrame, 142);
}

// Seven particles, eight frames apart from the emitter's first steps; every
// Purge sound, the main proc's three and the emitter's seven, takes the
// next of 255, 254, 255... from the one counter.
TEST_F(SpellTomesTest, PurgeParticlesAndSoundsShareOneCount) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    const int d = mode == 0 ? 0 : 24;
    gPurgeSoundCount = 5;  // the starter clears it
    const EffectResult result = runner.Run({.index = kPurgeIndex, .distanceMode = mode});
    std::vector<int> particles;
    for (int n = 0; n < kPurgeParticleCount; ++n) particles.push_back(d + 9 + 8 * n);
    EXPECT_EQ(result.FramesOf("start efxPurgeOBJ"), particles);
    std::vector<int> purgeSounds;
    for (const EffectTraceEntry& entry : result.trace) {
      if (entry.text == "sound 255") purgeSounds.push_back(255);
      if (entry.text == "sound 254") purgeSounds.push_back(254);
    }
    ASSERT_EQ(purgeSounds.size(), 10u) << result.Text();
    for (size_t n = 0; n < purgeSounds.size(); ++n) EXPECT_EQ(purgeSounds[n], n % 2 == 0 ? 255 : 254) << n;
    EXPECT_EQ(gPurgeSoundCount, 10u);
    // No address list is placed: the layer draws nothing and keeps its 123 frames.
    EXPECT_EQ(result.FramesOf("stop efxPurgeBG"), std::vector<int>{d + 1 + 124});
  }
}

// The particles stand at the seven screen positions, in order, whatever
// the caster's side.
TEST_F(SpellTomesTest, PurgeParticlesStandAtTheTablePositions) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    runner.Begin({.index = kPurgeIndex, .casterSide = side});
    int seen = 0;
    for (int frame = 1; frame <= 60; ++frame) {
      EffectRunner::BattleFrame();
      if (frame != 9 + 8 * seen) continue;
      bool found = false;
      for (int slot = 0; slot < kAnimInstanceCount; ++slot) {
        const AnimInstance& anim = gAnimInstances[slot];
        if (anim.state == 0) continue;
        if (anim.x == kPurgeParticlePositions[seen][0] && anim.y == kPurgeParticlePositions[seen][1])
          found = true;
      }
      EXPECT_TRUE(found) << "particle " << seen;
      ++seen;
    }
    EXPECT_EQ(seen, kPurgeParticleCount);
  }
}

// A missed Thunder still plays its own sound; only the blow's is left out.
TEST_F(SpellTomesTest, AMissedThunderStillSoundsTheStrike) {
  const EffectResult result = runner.Run({.index = kThunderIndex, .miss = true});
  EXPECT_TRUE(result.Has("sound 245")) << result.Text();
  EXPECT_FALSE(result.Has("sound 212"));
  EXPECT_FALSE(result.Has("sound 213"));
}

// Stone: a miss shows the grey sprite and the dodge but no layer, sound or
// colour; a hit sets the petrify colour only over no colour at all.
TEST_F(SpellTomesTest, StoneColoursOnlyAHitOnAnUncolouredUnit) {
  struct Case {
    bool miss;
    int before;
    int after;
  };
  const Case cases[] = {{false, 0, 11}, {false, 3, 3}, {true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "miss " << c.miss << " colour " << c.before);
    runner.Begin({.index = kStoneIndex, .miss = c.miss});
    StartEfxStatusUnit(runner.Opponent());
    SetStatusEfxState(runner.Opponent(), c.before);
    for (int frame = 1; frame <= 72; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(GetStatusEfxState(runner.Opponent()), c.after);
    EndEfxStatusUnit(runner.Opponent());
    const EffectResult result = runner.Run({.index = kStoneIndex, .miss = c.miss});
    EXPECT_EQ(result.Has("start efxStoneBG"), !c.miss) << result.Text();
    EXPECT_EQ(result.Has("sound 953"), !c.miss);
    EXPECT_TRUE(result.Has("start efxStoneOBJ"));
    EXPECT_FALSE(result.Has("sound 212")) << "Stone plays no sound of the blow";
  }
}

// Alacalibur's flight sprite is left to the scene when its layer ends.
TEST_F(SpellTomesTest, AlacaliburLeavesItsFlightSprite) {
  runner.Begin({.index = kAlacaliburIndex});
  int before = 0;
  for (int slot = 0; slot < kAnimInstanceCount; ++slot) before += gAnimInstances[slot].state != 0;
  for (int frame = 1; frame <= 98; ++frame) EffectRunner::BattleFrame();
  int after = 0;
  for (int slot = 0; slot < kAnimInstanceCount; ++slot) after += gAnimInstances[slot].state != 0;
  EXPECT_EQ(after, before + 1);
}

}  // namespace spell_effects_tomes_test
