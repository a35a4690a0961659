// The tome members on synthetic battles: hit and end frames by distance,
// hit or miss; Purge's particles and shared sound counter; Stone's colour
// only on a hit; layers whose address lists are missing keep their time.
#include "data/spell_effects_tomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/weapon_skill_efx_rows.h"
#include "engine/core/curves.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/encoders.h"

namespace spell_effects_tomes_test {

constexpr int kThunderIndex = 25;
constexpr int kAlacaliburIndex = 28;
constexpr int kLightningIndex = 31;
constexpr int kPurgeIndex = 32;
constexpr int kDevineIndex = 34;
constexpr int kStoneIndex = 62;
constexpr int kResireIndex = 30;
constexpr int kFenrirIndex = 37;
constexpr int kShineIndex = 51;
constexpr int kExcaliburIndex = 53;
constexpr int kThunderstormIndex = 26;
constexpr int kFimbulvetrIndex = 27;
constexpr int kMistyrainIndex = 29;
constexpr int kHazymoonIndex = 36;
constexpr int kLunaIndex = 52;
constexpr int kOuraIndex = 55;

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
    {"Thunder", kThunderIndex, 0, 4, 96},
    {"Thunder", kThunderIndex, 2, 28, 120},
    {"Lightning", kLightningIndex, 0, 26, 48},
    {"Lightning", kLightningIndex, 1, 42, 64},
    {"Lightning", kLightningIndex, 2, 50, 72},
    {"Purge", kPurgeIndex, 0, 94, 113},
    {"Purge", kPurgeIndex, 1, 110, 129},
    {"Devine", kDevineIndex, 0, 75, 100},
    {"Devine", kDevineIndex, 2, 99, 100},  // the end one frame after the hit
    {"Alacalibur", kAlacaliburIndex, 0, 66, 72},
    {"Alacalibur", kAlacaliburIndex, 1, 74, 80},
    {"Alacalibur", kAlacaliburIndex, 2, 82, 88},
    {"Alacalibur", kAlacaliburIndex, 3, 58, 64},
    {"Stone", kStoneIndex, 0, 72, 236},
    {"Stone", kStoneIndex, 2, 96, 260},
    {"Shine", kShineIndex, 0, 30, 35},
    {"Shine", kShineIndex, 1, 46, 51},
    {"Fenrir", kFenrirIndex, 0, 238, 300},
    {"Fenrir", kFenrirIndex, 2, 262, 324},
    {"Thunderstorm", kThunderstormIndex, 0, 94, 200},
    {"Thunderstorm", kThunderstormIndex, 1, 110, 216},
    {"Fimbulvetr", kFimbulvetrIndex, 0, 88, 161},
    {"Fimbulvetr", kFimbulvetrIndex, 2, 112, 185},
    {"Mistyrain", kMistyrainIndex, 0, 131, 164},
    {"Mistyrain", kMistyrainIndex, 1, 147, 180},
    {"Hazymoon", kHazymoonIndex, 0, 226, 270},
    {"Hazymoon", kHazymoonIndex, 2, 250, 294},
    {"Luna", kLunaIndex, 0, 135, 190},
    {"Luna", kLunaIndex, 1, 151, 206},
    {"Oura", kOuraIndex, 0, 144, 245},
    {"Oura", kOuraIndex, 2, 168, 269},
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
        if (anim.x == kPurgeParticlePositions[seen].x && anim.y == kPurgeParticlePositions[seen].y)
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

// Stone's background leans toward the caster from afar: x 232 for a caster
// on the left, 24 on the right; 0 near.
TEST_F(SpellTomesTest, StoneBackgroundLeansTowardTheCaster) {
  struct Case {
    int mode, side, d, scroll;
  };
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{1, 0, 16, 232}, Case{1, 1, 16, 24}, Case{2, 0, 24, 232}, Case{2, 1, 24, 24}}) {
    runner.Begin({.index = kStoneIndex, .distanceMode = c.mode, .casterSide = c.side});
    for (int frame = 1; frame <= c.d + 73; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(GetBgScrollWord(1), c.scroll) << "mode " << c.mode << ", caster side " << c.side;
  }
}

class SpellTomesFenrirMapTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Row 0 of the map holds x + 1 at column x.
    std::vector<uint8_t> map(2 * 32 * 32);
    for (int x = 0; x < 32; ++x) map[2 * x] = static_cast<uint8_t>(x + 1);
    runner.Rom().PutBytes(0x08892D58, EncodeLz77(map));
    runner.Install();
  }

  EffectRunner runner;
};

// Fenrir's map on the opponent is copied as it stands (palette bank 1, tile
// base 256), never mirrored, whichever side the opponent stands on.
TEST_F(SpellTomesFenrirMapTest, TheMapIsNeverMirrored) {
  for (int side : {0, 1}) {
    runner.Begin({.index = kFenrirIndex, .casterSide = side});
    for (int frame = 1; frame <= 2; ++frame) EffectRunner::BattleFrame();
    const uint16_t* bg1 = BgMapBuffer(1);
    for (int x : {0, 31})
      EXPECT_EQ(bg1[x], 0x1000 + 256 + x + 1) << "caster side " << side << ", column " << x;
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

// Excalibur takes its own course on a miss: the mark and the dodge at
// d + 110, the end at d + 111, none of the impact layers.
TEST_F(SpellTomesTest, ExcaliburEndsEarlyOnAMiss) {
  struct Case {
    int mode;
    bool miss;
    int hit;
    int inactive;
  };
  const Case cases[] = {{0, true, 110, 111}, {0, false, 146, 167}, {1, true, 126, 127}, {2, false, 170, 191}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " miss " << c.miss);
    const EffectResult result =
        runner.Run({.index = kExcaliburIndex, .distanceMode = c.mode, .miss = c.miss});
    EXPECT_EQ(result.hitFrame, c.hit) << result.Text();
    EXPECT_EQ(result.hitMarks, 1);
    EXPECT_EQ(result.inactiveFrame, c.inactive);
    EXPECT_EQ(result.FramesOf("EndSpellCastFx"), std::vector<int>{c.inactive});
    EXPECT_EQ(result.Has("start efxAvoid"), c.miss);
    EXPECT_EQ(result.Has("sound 212"), !c.miss);
    for (const char* layer : {"start efxExcaliburOBJ", "start efxExcaliburBG2", "start efxExcaliburBG3"})
      EXPECT_EQ(result.Has(layer), !c.miss) << layer;
    const int d = c.mode == 0 ? 0 : c.mode == 1 ? 16 : 24;
    EXPECT_EQ(result.FramesOf("sound 949"), std::vector<int>{d + 1}) << "with the pan in mode 0";
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.finalLiveSubProcs, 0u);
  }
}

// Resire's three paths: a real drain waits for the bar, pans back and plays
// 294 on the return; no damage ends the layer at once without the return;
// a miss ends it after its first table. The main proc ends at d + 130.
TEST_F(SpellTomesTest, ResireFollowsTheDrainStage) {
  struct Case {
    const char* name;
    int mode;
    bool miss;
    bool hpChanges;
    bool returns;
  };
  const Case cases[] = {
      {"drain", 1, false, true, true},
      {"drain near", 0, false, true, true},
      {"no damage", 1, false, false, false},
      {"miss", 2, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int d = c.mode == 0 ? 0 : c.mode == 1 ? 16 : 24;
    const EffectResult result =
        runner.Run({.index = kResireIndex, .distanceMode = c.mode, .miss = c.miss, .hpChanges = c.hpChanges});
    EXPECT_EQ(result.hitFrame, d + 65) << result.Text();
    EXPECT_EQ(result.inactiveFrame, d + 130);
    EXPECT_EQ(result.Has("sound 294"), c.returns);
    const size_t pans = c.mode == 0 ? 0 : c.returns ? 2 : 1;
    EXPECT_EQ(result.FramesOf("start efxFarAttack").size(), pans);
    const std::vector<int> glowEnd = result.FramesOf("EndSpellCastFx");
    ASSERT_EQ(glowEnd.size(), 1u);
    EXPECT_EQ(glowEnd[0], result.FramesOf("stop efxResireBG").at(0)) << "the layer ends the glow";
    if (c.miss) {
      EXPECT_EQ(glowEnd[0], d + 60 + 35);
    }
    if (c.returns) {
      EXPECT_GT(glowEnd[0], d + 130);
    }
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.finalLiveSubProcs, 0u);
  }
}

// The four Shine sparks stand at their offsets from the opponent, x
// mirrored when the opponent is on the right.
TEST_F(SpellTomesTest, ShineSparksMirrorOnTheRight) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    runner.Begin({.index = kShineIndex, .casterSide = side});
    for (int frame = 1; frame <= 32; ++frame) EffectRunner::BattleFrame();
    const AnimInstance* opponent = runner.Opponent();
    const int sign = side == 0 ? -1 : 1;  // the opponent is on the right when the caster is on the left
    for (int n = 0; n < kShineParticleCount; ++n) {
      bool found = false;
      for (const AnimInstance& anim : gAnimInstances) {
        if (anim.state == 0) continue;
        found |= anim.x == opponent->x + sign * kShineParticleOffsets[n].x &&
                 anim.y == opponent->y + kShineParticleOffsets[n].y;
      }
      EXPECT_TRUE(found) << "spark " << n;
    }
  }
}

int SpellTomesSineEntry(int i) { return static_cast<int>(std::lround(4096 * std::sin(2 * M_PI * i / 256))); }

class SpellTomesSineTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    for (int i = 0; i < 320; ++i)
      runner.Rom().Put16(kRomSineTableAddress + 2 * i, static_cast<uint16_t>(SpellTomesSineEntry(i)));
    runner.Install();
  }

  EffectRunner runner;
};

// The table is read as placed, 320 entries: the last reads into the cosine
// quarter with no mask.
TEST_F(SpellTomesSineTest, SineReadsOnIntoTheCosineQuarter) {
  for (int i : {0, 64, 128, 255, 256, 300, 319}) EXPECT_EQ(EfxRomSine(i), SpellTomesSineEntry(i)) << i;
}

// Fenrir: 306 eight times 14 frames apart before the hit, then eight
// scatter sparks flying out from the opponent along their angles.
TEST_F(SpellTomesSineTest, FenrirCountsDownAndScatters) {
  const EffectResult result = runner.Run({.index = kFenrirIndex, .distanceMode = 1});
  std::vector<int> counts;
  for (int n = 0; n < 8; ++n) counts.push_back(16 + 111 + 14 * n);
  EXPECT_EQ(result.FramesOf("sound 306"), counts);
  EXPECT_EQ(result.FramesOf("start efxFenrirOBJ2Chiri").size(), 8u);

  // Each spark starts at the opponent's place of the moment (it shakes from
  // the hit) and flies out to 300 pixels along its angle, in the table's order.
  runner.Begin({.index = kFenrirIndex});
  struct Track {
    int slot;
    std::pair<int, int> first, last;
  };
  std::vector<Track> tracks;
  for (int frame = 1; frame <= 290; ++frame) {
    EffectRunner::BattleFrame();
    if (frame < 238) continue;  // other effect sprites came and went in these slots
    for (int slot = 0; slot < kAnimInstanceCount; ++slot) {
      const AnimInstance& anim = gAnimInstances[slot];
      if (anim.state == 0 || anim.oamBase != 0x2840) continue;
      auto track = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.slot == slot; });
      if (track == tracks.end()) {
        tracks.push_back({slot, {anim.x, anim.y}, {anim.x, anim.y}});
      } else {
        track->last = {anim.x, anim.y};
      }
    }
  }
  ASSERT_EQ(tracks.size(), 8u);
  // The last frame shown: r = 290 of 300 (the step that reaches 300 ends it).
  const int r =
      Interpolate(kCurveLinear, 0, kFenrirScatterRadius, kFenrirScatterFrames - 1, kFenrirScatterFrames);
  for (size_t n = 0; n < tracks.size(); ++n) {
    const int angle = kFenrirScatterAngles[n];
    SCOPED_TRACE(angle);
    const Track& t = tracks[n];
    EXPECT_EQ(t.last.first, static_cast<int16_t>(t.first.first + ((SpellTomesSineEntry(angle) * r) >> 12)));
    EXPECT_EQ(t.last.second,
              static_cast<int16_t>(t.first.second + ((SpellTomesSineEntry(angle + 64) * r) >> 12)));
  }
}

// Mistyrain's second sprite is ended by the main proc at d + 114.
TEST_F(SpellTomesTest, MistyrainEndsItsSecondSprite) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const int d = mode == 0 ? 0 : mode == 1 ? 16 : 24;
    const EffectResult result = runner.Run({.index = kMistyrainIndex, .distanceMode = mode});
    EXPECT_EQ(result.FramesOf("start efxMistyrainOBJ2"), std::vector<int>{d + 75});
    EXPECT_EQ(result.FramesOf("stop efxMistyrainOBJ2"), std::vector<int>{d + 114});
  }
}

// The frames in which a live sprite stands on each script of `scripts`
// (its loop start), as "first-last" spans joined by commas.
std::vector<std::string> SpellTomesScriptSpans(EffectRunner& runner, const EffectRun& run, int frames,
                                               const std::vector<const uint32_t*>& scripts) {
  std::vector<std::vector<int>> seen(scripts.size());
  runner.Begin(run);
  for (int frame = 1; frame <= frames; ++frame) {
    EffectRunner::BattleFrame();
    for (size_t k = 0; k < scripts.size(); ++k) {
      for (const AnimInstance& anim : gAnimInstances) {
        if (anim.state == 0 || anim.loopStart != scripts[k]) continue;
        seen[k].push_back(frame);
        break;
      }
    }
  }
  std::vector<std::string> spans;
  for (const std::vector<int>& in : seen) {
    std::string text;
    for (size_t i = 0; i < in.size();) {
      size_t j = i;
      while (j + 1 < in.size() && in[j + 1] == in[j] + 1) ++j;
      if (!text.empty()) text += ",";
      text += std::to_string(in[i]) + (j > i ? "-" + std::to_string(in[j]) : "");
      i = j + 1;
    }
    spans.push_back(text);
  }
  return spans;
}

const uint32_t* SpellTomesRomScript(uint32_t address) { return ConsoleAddress<const uint32_t>(address); }

// The script-swapping sprites are made on the placeholder and take their
// first look on their first step; Mistyrain's looks then follow its
// script's sleeps (32, 11 and 22 frames), its second sprite restarts 14
// frames after its first look until the main proc ends it at d + 114, and
// Hazymoon's second sprite shows each of its six looks for 10 frames.
TEST_F(SpellTomesTest, SwappingSpritesStartOnThePlaceholderAndKeepTheirScriptTimes) {
  constexpr uint32_t kMistyrainObj2First = 0x0886E248;
  constexpr uint32_t kMistyrainObj2Loop = 0x0886E27C;
  const EfxScriptSwap* misty = kMistyrainObjLayer.swaps;
  const EfxScriptSwap* hazy = kHazymoonObj2Layer.swaps;
  struct Case {
    int index;
    int mode;
    int frames;
    std::vector<const uint32_t*> scripts;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      // The placeholder, the three looks around the caster, then the
      // second sprite's two scripts on the opponent (d = 16).
      {kMistyrainIndex,
       1,
       180,
       {kEfxPlaceholderScript, SpellTomesRomScript(misty[0].scripts[2]),
        SpellTomesRomScript(misty[1].scripts[2]), SpellTomesRomScript(misty[2].scripts[2]),
        SpellTomesRomScript(kMistyrainObj2First), SpellTomesRomScript(kMistyrainObj2Loop)},
       {"74,91", "75-106", "107-117", "118-139", "92-105", "106-129"}},
      {kMistyrainIndex,
       0,
       164,
       {kEfxPlaceholderScript, SpellTomesRomScript(misty[0].scripts[0]),
        SpellTomesRomScript(kMistyrainObj2Loop)},
       {"74-75", "75-106", "90-113"}},
      // Hazymoon's second sprite: made at d + 151, looks a, b, c twice.
      {kHazymoonIndex,
       0,
       270,
       {kEfxPlaceholderScript, SpellTomesRomScript(hazy[0].scripts[0]),
        SpellTomesRomScript(hazy[1].scripts[0]), SpellTomesRomScript(hazy[2].scripts[0])},
       {"151", "152-161,182-191", "162-171,192-201", "172-181,202-210"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " mode " << c.mode);
    EXPECT_EQ(SpellTomesScriptSpans(runner, {.index = c.index, .distanceMode = c.mode}, c.frames, c.scripts),
              c.spans);
  }
}

// Excalibur's wind clears the effect map at its start and copies its map
// anew on each of its first 41 steps, so what wrote over it meanwhile is
// gone the next frame; from then on the map is left as it is.
class SpellTomesExcaliburWindTest : public ConsoleTest {
 protected:
  static constexpr uint16_t kWindEntry = 7;
  void SetUp() override {
    ConsoleTest::SetUp();
    std::vector<uint8_t> raw(32 * 32 * 2);
    for (size_t i = 0; i < raw.size(); i += 2) raw[i] = kWindEntry;
    runner.Rom().PutBytes(kExcaliburBgLayer.nearMap, EncodeLz77(raw));
    runner.Install();
  }

  EffectRunner runner;
};

TEST_F(SpellTomesExcaliburWindTest, TheWindMapIsCopiedOnEachOfItsFirstSteps) {
  constexpr int kStart = 64;  // d + 64 at distance 0
  constexpr uint16_t kShown = kWindEntry + (kEfxBgPalette << 12) + kEfxBgTileBase;
  constexpr uint16_t kOverwritten = 0x0123;
  uint16_t* map = BgMapBuffer(1);
  runner.Begin({.index = kExcaliburIndex});
  for (int frame = 1; frame < kStart; ++frame) EffectRunner::BattleFrame();
  EffectRunner::BattleFrame();
  EXPECT_EQ(map[0], 0) << "cleared at the start, copied from the next step";
  for (int step = 1; step <= 41; ++step) {
    map[0] = kOverwritten;
    map[32 * 31 + 31] = kOverwritten;
    EffectRunner::BattleFrame();
    ASSERT_EQ(map[0], kShown) << "step " << step;
    ASSERT_EQ(map[32 * 31 + 31], kShown) << "the whole 32 x 32 map, step " << step;
  }
  map[0] = kOverwritten;
  EffectRunner::BattleFrame();
  EXPECT_EQ(map[0], kOverwritten) << "step 42 copies nothing";
}

// Hazymoon's six particles, eight frames apart, stand at the same six
// screen positions whichever side casts.
TEST_F(SpellTomesTest, HazymoonParticlesStandAtTheSamePlacesOnBothSides) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    runner.Begin({.index = kHazymoonIndex, .casterSide = side});
    int seen = 0;
    for (int frame = 1; frame <= 50; ++frame) {
      EffectRunner::BattleFrame();
      if (frame != 9 + 8 * seen) continue;
      bool found = false;
      for (const AnimInstance& anim : gAnimInstances) {
        found |= anim.state != 0 && anim.x == kHazymoonParticlePositions[seen].x &&
                 anim.y == kHazymoonParticlePositions[seen].y;
      }
      EXPECT_TRUE(found) << "particle " << seen;
      ++seen;
    }
    EXPECT_EQ(seen, kHazymoonParticleCount);
  }
}

// Fimbulvetr's 32 flakes draw only from the secondary generator: the same
// seed gives the same snow, and the main generator is left as it was.
TEST_F(SpellTomesTest, FimbulvetrSnowComesFromTheSecondaryGenerator) {
  std::vector<std::vector<std::pair<int, int>>> runs;
  for (int run = 0; run < 2; ++run) {
    runner.Begin({.index = kFimbulvetrIndex});
    SeedSecondaryRandom(0x2468);
    RandomState before;
    CaptureRandomState(&before);
    std::vector<std::pair<int, int>> flakes;
    for (int frame = 1; frame <= 4; ++frame) EffectRunner::BattleFrame();
    for (const AnimInstance& anim : gAnimInstances) {
      if (anim.state != 0 && anim.oamBase == 0x2840) flakes.emplace_back(anim.x, anim.y);
    }
    RandomState after;
    CaptureRandomState(&after);
    EXPECT_EQ(after.s0, before.s0);
    EXPECT_EQ(after.s1, before.s1);
    EXPECT_EQ(after.s2, before.s2);
    EXPECT_EQ(flakes.size(), static_cast<size_t>(kSnowflakeCount));
    runs.push_back(flakes);
  }
  EXPECT_EQ(runs[0], runs[1]);
  std::sort(runs[0].begin(), runs[0].end());
  EXPECT_GT(std::unique(runs[0].begin(), runs[0].end()) - runs[0].begin(), 16) << "the flakes are spread";
}

// Luna's eight orbiters: out over 21 steps, 61 at radius 50, in over 11.
TEST_F(SpellTomesSineTest, LunaOrbitersCircleAtRadiusFifty) {
  const EffectResult result = runner.Run({.index = kLunaIndex});
  EXPECT_EQ(result.FramesOf("start efxLunaOBJ"), std::vector<int>(kLunaOrbiterCount, 41));
  EXPECT_EQ(result.FramesOf("stop efxLunaOBJ"), std::vector<int>(kLunaOrbiterCount, 41 + 1 + 21 + 61 + 11));

  runner.Begin({.index = kLunaIndex});
  for (int frame = 1; frame <= 41; ++frame) EffectRunner::BattleFrame();
  std::vector<int> orbiters;
  for (int slot = 0; slot < kAnimInstanceCount; ++slot) {
    if (gAnimInstances[slot].state != 0) orbiters.push_back(slot);  // those before them
  }
  const int cx = runner.Opponent()->x;
  const int cy = runner.Opponent()->y;
  auto radii = [&]() {
    std::vector<int> out;
    for (int slot = 0; slot < kAnimInstanceCount; ++slot) {
      const AnimInstance& anim = gAnimInstances[slot];
      if (anim.state == 0 || std::find(orbiters.begin(), orbiters.end(), slot) != orbiters.end()) continue;
      out.push_back(static_cast<int>(std::lround(std::hypot(anim.x - cx, anim.y - cy))));
    }
    return out;
  };
  for (int frame = 42; frame <= 41 + 1 + 21 + 30; ++frame) EffectRunner::BattleFrame();
  const std::vector<int> circling = radii();
  ASSERT_EQ(circling.size(), static_cast<size_t>(kLunaOrbiterCount));
  for (int r : circling) EXPECT_NEAR(r, kLunaRadius, 1);
  // Frame 93 on, then in over the last 11 steps (frames 125 to 135).
  for (int frame = 94; frame <= 127; ++frame) EffectRunner::BattleFrame();
  const std::vector<int> early = radii();
  for (int frame = 128; frame <= 133; ++frame) EffectRunner::BattleFrame();
  const std::vector<int> late = radii();
  ASSERT_EQ(early.size(), late.size());
  for (size_t n = 0; n < early.size(); ++n) {
    EXPECT_LT(early[n], kLunaRadius);
    EXPECT_LT(late[n], early[n]) << "spiralling in";
  }
}

}  // namespace spell_effects_tomes_test

namespace spell_effects_tomes_test {

// Luna's lens bends lines 16-111 of both tables by the amplitude its second
// proc ramps from 0 to 0x4000 over 20 frames, each half clamped toward the
// lens's middle; at half strength (frame 53) the lens is doubled.
TEST_F(SpellTomesTest, LunaLensBendsTheLinesByItsRampingAmplitude) {
  runner.Begin({.index = kLunaIndex});
  for (int frame = 1; frame < 53; ++frame) EffectRunner::BattleFrame();
  int16_t* a = RasterWriteBufferA();
  int16_t* b = RasterWriteBufferB();
  EffectRunner::BattleFrame();
  const std::pair<int, int> kLines[] = {{0, 0},  {15, 0},  {16, -96}, {40, -72}, {60, -32}, {63, 0},
                                        {64, 0}, {66, 20}, {70, 42},  {111, 1},  {112, 0},  {159, 0}};
  for (const auto& [line, v] : kLines) {
    EXPECT_EQ(a[line], v) << line;
    EXPECT_EQ(b[line], v) << line;
  }
}

// The lens pairs, the amplitude ramps and Thunderstorm's colour script
// (94 frames, the flash, 3, six of white, 20, eleven of fade) start and end
// on their frames.
TEST_F(SpellTomesTest, LensPairsAndWaveRampsKeepTheirFrames) {
  struct Case {
    const char* name;
    int index;
    const char* proc;
    std::vector<int> starts, stops;
  };
  const Case cases[] = {
      {"Luna", kLunaIndex, "efxLunaSCR", {41}, {62}},
      {"Luna", kLunaIndex, "efxLunaSCR2", {41}, {62}},
      {"Luna", kLunaIndex, "efxLunaRST", {1}, {22}},
      {"Excalibur", kExcaliburIndex, "efxExcaliburSCR", {63}, {79}},
      {"Excalibur", kExcaliburIndex, "efxExcaliburSCR2", {63}, {79}},
      {"Resire", kResireIndex, "efxResireRST", {15}, {46}},
      {"Hazymoon", kHazymoonIndex, "efxResireRST", {70}, {101}},
      {"Thunderstorm", kThunderstormIndex, "efxThunderstormCOLOR", {1}, {136}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc);
    const EffectResult result = runner.Run({.index = c.index});
    EXPECT_EQ(result.FramesOf(std::string("start ") + c.proc), c.starts) << c.name;
    EXPECT_EQ(result.FramesOf(std::string("stop ") + c.proc), c.stops) << c.name;
  }
}

}  // namespace spell_effects_tomes_test
