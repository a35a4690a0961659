// The weapon, song and breath members on synthetic battles: their hit, turn
// and end frames at every distance, the hand axe's release of command 19,
// the song's miss branch with its palette, the spear's looks by class and
// the breath's whitening.
#include "data/spell_effects_weapons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace spell_effects_weapons_test {

class SpellWeaponsTest : public ConsoleTest {
 protected:
  EffectRunner runner;
};

struct WeaponKeyFrames {
  int index;
  int mode;
  bool miss;
  int hit;
  int turn;                         // -1: none
  int end;                          // efxSpellActive cleared
  std::vector<std::string> sounds;  // "frame: sound n", all of them
};

const WeaponKeyFrames kWeaponKeyFrames[] = {
    {0, 0, false, 1, 10, 10, {}},
    {0, 2, true, 1, 10, 10, {}},
    {2, 0, false, 1, -1, 10, {"1: sound 204"}},
    {2, 1, false, 1, -1, 26, {"1: sound 204"}},
    {2, 2, true, 1, -1, 34, {"1: sound 204"}},
    {3, 0, false, 1, -1, 16, {"1: sound 202"}},
    {13, 2, true, 1, -1, 16, {"1: sound 202"}},
    {16, 0, false, 45, -1, 64, {"1: sound 310", "34: sound 311"}},
    {16, 2, true, 45, -1, 64, {"1: sound 310", "34: sound 311"}},
    {18, 0, false, 1, -1, 55, {"1: sound 269"}},
    {18, 2, false, 25, -1, 79, {"25: sound 269"}},
    {18, 2, true, 25, -1, 79, {"25: sound 269"}},
    {19, 1, false, 15, -1, 130, {"1: sound 285"}},
    {20, 0, true, 4, -1, 60, {"1: sound 286"}},
    {21, 2, false, 4, -1, 48, {"1: sound 287"}},
    {14, 0, false, 139, 179, 179, {"39: sound 239"}},
    {14, 2, true, 139, 179, 179, {"39: sound 239"}},
    {15, 1, false, 125, 165, 165, {"25: sound 239"}},
    {58, 0, false, 125, 165, 165, {"25: sound 239"}},
    {61, 2, true, 125, 165, 165, {"25: sound 239"}},
};

std::vector<std::string> WeaponSoundsOf(const EffectResult& result) {
  std::vector<std::string> sounds;
  for (const EffectTraceEntry& entry : result.trace) {
    // The blows' own sounds (212, 213, 215) come from the hit reactions.
    if (entry.text.rfind("sound ", 0) != 0) continue;
    if (entry.text == "sound 212" || entry.text == "sound 213" || entry.text == "sound 215") continue;
    sounds.push_back(std::to_string(entry.frame) + ": " + entry.text);
  }
  return sounds;
}

TEST_F(SpellWeaponsTest, KeyFramesOfEachMember) {
  runner.Install();
  for (const WeaponKeyFrames& c : kWeaponKeyFrames) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message()
                   << "index " << c.index << " mode " << c.mode << " miss " << c.miss << " side " << side);
      const EffectResult r =
          runner.Run({.index = c.index, .distanceMode = c.mode, .miss = c.miss, .casterSide = side});
      ASSERT_TRUE(r.ended) << r.Text();
      EXPECT_EQ(r.hitFrame, c.hit) << r.Text();
      EXPECT_EQ(r.hitMarks, 1);
      EXPECT_EQ(r.turnFrame, c.turn);
      EXPECT_EQ(r.inactiveFrame, c.end);
      EXPECT_EQ(WeaponSoundsOf(r), c.sounds);
      EXPECT_EQ(r.finalLiveSubProcs, 0u);
      if (c.index == 18) {
        // Hurtmut's layer fades from frame d + 28.
        EXPECT_EQ(r.FramesOf("start efxALPHA"), std::vector<int>{c.hit + 27});
      }
    }
  }
}

// A missed refresh: the dodge, no status change, and the unit's colours
// back in its first sprite bank all the same; the dance's colourings start
// neither.
TEST_F(SpellWeaponsTest, AMissedSongDodgesAndStillRestoresThePalette) {
  runner.Install();
  struct Case {
    int index;
    bool miss;
    const char* reaction;  // null: none
    int hit;
  };
  const Case cases[] = {
      {14, true, "start efxAvoid", 139},
      {15, true, "start efxAvoid", 125},
      {14, false, "start efxStatusCHG", 139},
      {58, false, nullptr, 125},
      {60, true, nullptr, 125},
  };
  for (const Case& c : cases) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "index " << c.index << " miss " << c.miss << " side " << side);
      runner.Begin({.index = c.index, .miss = c.miss, .casterSide = side});
      const int unitSide = 1 - side;
      uint16_t own[16];
      for (int i = 0; i < 16; ++i) own[i] = static_cast<uint16_t>(0x1000 + 37 * i);
      gBattleAnimCurrentPalette[unitSide] = own;
      uint16_t* bank = gPaletteBuffer + (kFirstSpritePalette + BattleAnimPaletteBank(unitSide)) * 16;
      for (int i = 0; i < 16; ++i) bank[i] = 0x7FFF;
      for (int frame = 1; frame <= c.hit; ++frame) EffectRunner::BattleFrame();
      const bool restored = c.index == 14 || c.index == 15;
      for (int i = 0; i < 16; ++i) EXPECT_EQ(bank[i], restored ? own[i] : 0x7FFF) << i;
      gBattleAnimCurrentPalette[unitSide] = nullptr;
    }
    const EffectResult r = runner.Run({.index = c.index, .miss = c.miss});
    for (const char* reaction : {"start efxAvoid", "start efxStatusCHG"}) {
      const bool expected = c.reaction && std::string(c.reaction) == reaction;
      EXPECT_EQ(r.FramesOf(reaction), expected ? std::vector<int>{c.hit} : std::vector<int>{}) << reaction;
    }
  }
}

// Command 19 waits for the last flight: one of 35 frames near, else one of
// 10, a frame's turn and a return of 17; the flights start in frame 1.
TEST_F(SpellWeaponsTest, TheHandAxeReleasesCommand19WhenItsLastFlightEnds) {
  runner.Install();
  for (int mode : {0, 1, 2}) {
    for (bool miss : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " miss " << miss);
      runner.Begin({.index = 1, .distanceMode = mode, .miss = miss});
      gEfxFlags.efxCommandRelease = 0;
      int release = -1;
      for (int frame = 1; frame <= 100 && release < 0; ++frame) {
        EffectRunner::BattleFrame();
        if (gEfxFlags.efxCommandRelease) release = frame;
      }
      EXPECT_EQ(release, 1 + (mode == 0 ? 35 : 10 + 1 + 17));
      const EffectResult r = runner.Run({.index = 1, .distanceMode = mode, .miss = miss});
      EXPECT_EQ(r.FramesOf("start efxTeonoOBJ2").size(), mode == 0 ? 0u : 1u);
      EXPECT_EQ(r.inactiveFrame, 80);
      EXPECT_EQ(r.hitFrame, 1);
      EXPECT_EQ(r.finalLiveSubProcs, 0u);
    }
  }
}

TEST(SpellWeaponLooks, ClassesChooseTheThrownLook) {
  struct Case {
    int classNumber;
    int look;
  };
  const Case cases[] = {{5, 4},   {6, 4},   {78, 5},  {7, 6},  {72, 7}, {73, 8}, {31, 9}, {32, 9},  {33, 10},
                        {34, 10}, {11, 11}, {12, 11}, {8, 13}, {0, 3},  {1, 3},  {9, 3},  {127, 3}, {255, 3}};
  for (const Case& c : cases) EXPECT_EQ(ThrownLookForClass(c.classNumber), c.look) << c.classNumber;
  for (int classNumber = 0; classNumber < 256; ++classNumber) {
    EXPECT_NE(ThrownLookForClass(classNumber), 12) << classNumber;
  }
  // Look 13 wears look 6's colours and tiles; each look is its own row.
  ASSERT_NE(TeyariLookLayer(13), nullptr);
  EXPECT_EQ(TeyariLookLayer(13)->palette, TeyariLookLayer(6)->palette);
  EXPECT_EQ(TeyariLookLayer(13)->gfx, TeyariLookLayer(6)->gfx);
  EXPECT_EQ(TeyariLookLayer(2), nullptr);
  EXPECT_EQ(TeyariLookLayer(14), nullptr);
  for (int look = 3; look <= 13; ++look) EXPECT_EQ(kThrownLooks[look - 3].index, look);
}

// Each frame value of the breath's colours is a whitening level of the one
// palette: frame value v shows the palette brightened toward white by v.
// From afar the breath sprites keep to their unit's x every frame (the fire
// to the opponent's, the dark breath to the caster's), but not to its y:
// while the breath's own quake shakes the units, the sprite keeps the
// height it started at.
TEST_F(SpellWeaponsTest, FarBreathsFollowTheirUnitsXOnly) {
  struct Case {
    int index;
    const char* sprite;
    bool followsCaster;
  };
  runner.Install();
  for (const Case& c : {Case{19, "efxFirebreathOBJ", false}, Case{21, "efxDarkbreathOBJ", true}}) {
    SCOPED_TRACE(c.sprite);
    runner.Begin({.index = c.index, .distanceMode = 1});
    EffectRunner::BattleFrame();
    Proc* breath = nullptr;
    for (Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == c.sprite) breath = &proc;
    }
    ASSERT_NE(breath, nullptr);
    const AnimInstance* sprite = EfxProcOf(breath)->anim;
    ASSERT_NE(sprite, nullptr);
    const AnimInstance* unit = c.followsCaster ? runner.Caster() : runner.Opponent();
    const int reach = sprite->x - unit->x;
    const int height = sprite->y;
    bool unitShook = false;
    for (int frame = 2; frame <= 30; ++frame) {
      const int unitY = unit->y;
      EffectRunner::BattleFrame();
      unitShook |= unit->y != unitY;
      // x is taken before the quake moves the unit within the frame.
      EXPECT_NEAR(sprite->x - unit->x, reach, 8) << "frame " << frame;
      EXPECT_EQ(sprite->y, height) << "frame " << frame;
    }
    EXPECT_TRUE(unitShook) << "the quake moves the unit";
  }
}

TEST_F(SpellWeaponsTest, TheBreathWhitensItsPaletteByTheFrameValue) {
  constexpr uint32_t kBreathPalette = 0x089660F4;
  uint16_t stored[16];
  for (int i = 0; i < 16; ++i) {
    stored[i] = static_cast<uint16_t>((i * 2) | (i << 5) | ((31 - i) << 10));
    runner.Rom().Put16(kBreathPalette + 2 * i, stored[i]);
  }
  runner.Install();
  runner.Begin({.index = 19, .distanceMode = 0});
  // The colours layer starts in frame 1 and shows its first value in 2.
  std::vector<int> levels;
  for (const EfxFrame* f = kFirebreathBgColLayer.frames; f->value != EFX_FRAME_END; ++f) {
    for (int i = 0; i < f->duration; ++i) levels.push_back(f->value);
  }
  ASSERT_EQ(levels.size(), 112u);
  EffectRunner::BattleFrame();
  for (size_t frame = 0; frame < levels.size(); ++frame) {
    EffectRunner::BattleFrame();
    uint16_t expected[16];
    for (int i = 0; i < 16; ++i) expected[i] = stored[i];
    FadePaletteToWhite(expected, 0, 1, levels[frame]);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(gPaletteBuffer[16 + i], expected[i]) << "frame " << frame + 2 << " level " << levels[frame];
    }
  }
  EXPECT_GT(levels[8], 0);
  EXPECT_EQ(levels.back(), 0);
}

}  // namespace spell_effects_weapons_test
