// The staff members on synthetic battles: the healing staves' hit, pans,
// heal bar and end at every distance, the area heal that marks no one,
// the status staves' hit, colour and turn, the sleep staff's cure on the
// map, and the tint Berserk lays on a running sequence.
#include "data/spell_effects_staves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/staff_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_framework.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "rules/battle_unit.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace spell_effects_staves_test {

class SpellStavesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner.Install();
  }

  EffectRunner runner;
};

struct StaffKeyFrames {
  int index;
  int mode;
  bool miss;
  int hit;   // -1: no mark
  int pan;   // -1: none
  int bar;   // the healing HP bar; -1: none
  int end;   // efxSpellActive cleared
  int turn;  // -1: none
};

// d is 0, 16 and 24 in modes 0, 1 and 2.
const StaffKeyFrames kStaffKeyFrames[] = {
    {38, 0, false, 55, -1, 166, 181, 181},  {38, 2, false, 55, -1, 166, 181, 181},
    {39, 0, false, 55, -1, 166, 181, 181},  {39, 1, false, 55, 113, 182, 197, 197},
    {40, 2, false, 55, 113, 190, 205, 205}, {41, 1, false, 55, 151, 227, 237, 237},
    {41, 2, false, 55, 151, 235, 245, 245}, {42, 0, false, -1, -1, -1, 453, -1},
    {43, 2, false, -1, -1, -1, 453, -1},    {44, 0, false, 200, -1, -1, 300, 300},
    {44, 2, true, 224, 1, -1, 324, 324},    {45, 1, false, 150, 41, -1, 174, 174},
    {46, 2, true, 354, 100, -1, 394, 394},  {47, 0, false, 200, -1, -1, 300, 300},
    {48, 1, false, 90, 1, -1, 106, 106},    {49, 2, false, 249, 1, -1, 254, 254},
};

TEST_F(SpellStavesTest, KeyFramesOfEachStaff) {
  for (const StaffKeyFrames& c : kStaffKeyFrames) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message()
                   << "index " << c.index << " mode " << c.mode << " miss " << c.miss << " side " << side);
      const EffectResult r =
          runner.Run({.index = c.index, .distanceMode = c.mode, .miss = c.miss, .casterSide = side});
      ASSERT_TRUE(r.ended) << r.Text();
      EXPECT_EQ(r.hitFrame, c.hit) << r.Text();
      EXPECT_EQ(r.hitMarks, c.hit < 0 ? 0 : 1);
      EXPECT_EQ(r.FramesOf("start efxFarAttack"), c.pan < 0 ? std::vector<int>{} : std::vector<int>{c.pan});
      EXPECT_EQ(r.FramesOf("start efxHPBarLive"), c.bar < 0 ? std::vector<int>{} : std::vector<int>{c.bar});
      EXPECT_EQ(r.inactiveFrame, c.end);
      EXPECT_EQ(r.FramesOf("EndSpellCastFx"), std::vector<int>{c.end});
      EXPECT_EQ(r.turnFrame, c.turn);
      EXPECT_EQ(r.finalLiveSubProcs, 0u);
    }
  }
}

// A status staff colours its target only when the strike lands and no
// colour shows yet; a miss starts the dodge and every layer all the same.
TEST_F(SpellStavesTest, StatusStavesColourOnlyALandedStrikeOnAnUncolouredTarget) {
  struct Case {
    int index;
    int hit;
    int colour;
  };
  const Case cases[] = {{45, 134, 3}, {46, 330, 2}, {48, 74, 4}, {49, 225, 0}};
  for (const Case& c : cases) {
    for (bool miss : {false, true}) {
      for (int shown : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " miss " << miss << " shown " << shown);
        runner.Begin({.index = c.index, .miss = miss});
        StartEfxStatusUnit(runner.Opponent());
        if (shown) SetStatusEfxState(runner.Opponent(), shown);
        for (int frame = 1; frame <= c.hit; ++frame) EffectRunner::BattleFrame();
        const int expected = shown ? shown : (miss ? 0 : c.colour);
        EXPECT_EQ(GetStatusEfxState(runner.Opponent()), expected);
      }
      const EffectResult r = runner.Run({.index = c.index, .miss = miss});
      EXPECT_EQ(r.FramesOf(miss ? "start efxAvoid" : "start efxStatusCHG"), std::vector<int>{c.hit});
      EXPECT_EQ(r.FramesOf("EndSpellCastFx").size(), 1u);
    }
  }
}

// The sleep staff's cure wakes a sleeping target on the map too: its state
// loses bits 0x442 (and keeps the rest); any other target keeps its state;
// either way its colour goes.
TEST_F(SpellStavesTest, RestWakesASleepingTargetOnTheMap) {
  constexpr int kRestIndex = 44;
  constexpr int kSlot = 0x81;
  for (int status : {11, 3, 0}) {
    SCOPED_TRACE(status);
    runner.Begin({.index = kRestIndex, .casterSide = 0});
    BattleUnit target = {};
    target.unit.id = kSlot;
    target.unit.status = static_cast<uint16_t>(0x30 | status);
    gBattleAnimSetup.rightUnit = &target;
    MapUnit* mapUnit = UnitBySlot(kSlot);
    ASSERT_NE(mapUnit, nullptr);
    mapUnit->state = 0x442 | 0x1001;
    StartEfxStatusUnit(runner.Opponent());
    SetStatusEfxState(runner.Opponent(), 2);
    for (int frame = 1; frame <= 200; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(mapUnit->state, status == 11 ? 0x1001u : 0x1443u);
    EXPECT_EQ(GetStatusEfxState(runner.Opponent()), 0);
    gBattleAnimSetup.rightUnit = nullptr;
    mapUnit->state = 0;
  }
}

TEST(SpellStaffTint, MixTintPalette16WeighsEachChannelAndSaturates) {
  struct Case {
    uint16_t colour;
    uint16_t tint;
    int first, second;
    uint16_t mixed;
  };
  const Case cases[] = {
      {0x0000, 0x7FFF, 16, 0, 0x7FFF},  // the tint whole
      {0x1234, 0x7FFF, 0, 16, 0x1234},  // the colour whole
      {0x7FFF, 0x7FFF, 14, 8, 0x7FFF},  // over 512: 31
      {(10 << 10) | (4 << 5) | 2, (20 << 10) | (8 << 5) | 6, 8, 8, (15 << 10) | (6 << 5) | 4},
      {31, 31, 8, 8, 31},    // 496: not yet saturated
      {31, 1, 1, 16, 31},    // 497
      {16, 16, 16, 16, 31},  // exactly 512
  };
  for (const Case& c : cases) {
    uint16_t source[16];
    uint16_t out[16];
    for (uint16_t& s : source) s = c.colour;
    MixTintPalette16(source, out, c.tint, c.first, c.second);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], c.mixed) << std::hex << c.colour << " " << c.tint;
  }
}

// Berserk tints a running sequence of kind 1 or 2 only: while its
// background shows, BG bank 6 and sprite bank 7 hold the sequence's colours
// mixed with the list's tints (the caster's glow darkens the BG banks, so
// the sprite bank shows them); when it ends the sequence's own colours come
// back. Without such a sequence the bank is left alone.
class SpellStavesTintTest : public ConsoleTest {
 protected:
  EffectRunner runner;
};

TEST_F(SpellStavesTintTest, BerserkTintsOnlyARunningSequenceOfKind1Or2) {
  constexpr uint32_t kSequencePalettes[3] = {0, 0x089D2590, 0x08A38E10};
  constexpr uint32_t kTintList = 0x08998D64;
  constexpr uint16_t kTints[] = {0x7C00, 0x03E0, 0x8000};
  constexpr uint16_t kSequenceColour = 0x0842;  // 2, 2, 2
  constexpr uint16_t kUntouched = 0x1111;
  for (uint32_t palette : {kSequencePalettes[1], kSequencePalettes[2]}) {
    for (int i = 0; i < 16; ++i) runner.Rom().Put16(palette + 2 * i, kSequenceColour);
  }
  for (int i = 0; i < 3; ++i) runner.Rom().Put16(kTintList + 2 * i, kTints[i]);
  runner.Install();
  for (uint8_t kind : {0, 1, 2, 3}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // At distance 1 the layers start in frame 17.
    runner.Begin({.index = 48, .distanceMode = 1});
    EffectRunner::BattleFrame();
    gSideEfxStates[0].kind = kind;
    gSideEfxStates[0].anim = runner.Caster();
    uint16_t* spriteBank7 = gPaletteBuffer + (kFirstSpritePalette + 7) * 16;
    for (int frame = 2; frame <= 16; ++frame) EffectRunner::BattleFrame();
    for (int i = 0; i < 16; ++i) spriteBank7[i] = kUntouched;
    std::vector<uint16_t> seen;
    for (int frame = 17; frame <= 16 + 74; ++frame) {
      EffectRunner::BattleFrame();
      if (spriteBank7[0] != kUntouched && (seen.empty() || seen.back() != spriteBank7[0])) {
        seen.push_back(spriteBank7[0]);
      }
    }
    const bool tints = kind == 1 || kind == 2;
    uint16_t mixes[2];
    for (int t = 0; t < 2; ++t) {
      uint16_t source[16], out[16];
      for (uint16_t& c : source) c = kSequenceColour;
      MixTintPalette16(source, out, kTints[t], 14, 8);
      mixes[t] = out[0];
    }
    if (tints) {
      ASSERT_GE(seen.size(), 3u);
      EXPECT_EQ(seen[0], mixes[0]);
      EXPECT_EQ(seen[1], mixes[1]);
      EXPECT_EQ(seen[2], mixes[0]) << "the list wraps at 0x8000";
    } else {
      EXPECT_TRUE(seen.empty());
    }
    for (int frame = 16 + 75; frame <= 16 + 80; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(spriteBank7[0], tints ? kSequenceColour : kUntouched);
    ClearSideEfxStates();
  }
}

}  // namespace spell_effects_staves_test
