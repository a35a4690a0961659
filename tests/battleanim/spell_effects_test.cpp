// The spell effect family on synthetic battles: the starter table's
// dispatch and the neutral effect, every index at every distance, hit or
// miss, on the neutral ROM; the fire tomes' timelines.
#include "battleanim/effects/spell_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_framework.h"
#include "data/spell_effect_starters.h"
#include "engine/core/proc.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace spell_effects_test {

constexpr int kSpellEmptyRows[] = {17, 24, 33, 35, 54, 56, 57};
constexpr int kSpellNoStarterRow = 50;
// The area heal heals on the map: its effect marks no one.
constexpr int kSpellAreaHealRows[] = {42, 43};
// The rows whose effect hands the opponent its turn: the neutral effect,
// the songs and dances, the healing and the status staves. Entry 50 plays
// the neutral effect; no boss marks the turn.
constexpr int kSpellTurnMarkRows[] = {0, 14, 15, 38, 39, 40, 41, 44, 45, 46, 47, 48, 49, 58, 59, 60, 61};

bool IsSpellTurnMarkRow(int index) {
  for (int row : kSpellTurnMarkRows) {
    if (row == index) return true;
  }
  return index == kSpellNoStarterRow;
}

bool IsSpellEmptyRow(int index) {
  for (int row : kSpellEmptyRows) {
    if (row == index) return true;
  }
  return false;
}

class SpellEffectsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner.Install();
  }

  EffectRunner runner;
};

TEST(SpellEffectTable, RowsNameTheirStartersAndOnlyEntry50HasNone) {
  for (int index = 0; index < kEffectStarterCount; ++index) {
    const EffectStarterRow& row = kEffectStarterTable[index];
    SCOPED_TRACE(index);
    if (index == kSpellNoStarterRow) {
      EXPECT_EQ(row.starter, nullptr);
      EXPECT_EQ(row.starterName, nullptr);
      continue;
    }
    ASSERT_NE(row.starterName, nullptr);
    EXPECT_NE(row.starter, nullptr);
    EXPECT_EQ(IsSpellEmptyRow(index), row.starter == BeginNoEffect);
  }
  EXPECT_EQ(kEffectStarterTable[0].starter, BeginDummymagicEffect);
}

// The neutral effect: the hit mark in its first frame, the turn mark and
// the end in its tenth; nothing drawn, played or reacted.
TEST_F(SpellEffectsTest, DummymagicMarksAndEndsOnItsOwnFrames) {
  const EffectResult hasRound = runner.Run({.index = 0});
  EXPECT_EQ(hasRound.Text(),
            "0: start efxDummymagic\n"
            "1: hit mark\n"
            "10: turn mark\n"
            "10: inactive\n"
            "10: end\n");
  const EffectResult noRound = runner.Run({.index = 0, .casterSide = 1, .opponentHasRound = false});
  EXPECT_EQ(noRound.Text(),
            "0: start efxDummymagic\n"
            "1: hit mark\n"
            "10: inactive\n"
            "10: end\n")
      << "no turn mark when the opponent has no round left";
}

// Indexes without a starter of their own play the neutral effect, with one
// log line per cause.
TEST_F(SpellEffectsTest, IndexesWithoutAStarterPlayTheNeutralEffect) {
  StderrCapture log;
  for (int index : {kSpellNoStarterRow, kSpellNoStarterRow, -2, -1, 72, 0x7FFF, -32768}) {
    SCOPED_TRACE(index);
    const EffectResult result = runner.Run({.index = index, .miss = true});
    EXPECT_EQ(result.hitFrame, 1);
    EXPECT_EQ(result.turnFrame, 10);
    EXPECT_EQ(result.endFrame, 10);
    EXPECT_TRUE(result.Has("start efxDummymagic"));
  }
  const std::string lines = log.Take();
  int count = 0;
  for (size_t at = lines.find("spell effect:"); at != std::string::npos;
       at = lines.find("spell effect:", at + 1))
    ++count;
  EXPECT_EQ(count, 4) << lines;
  for (const char* cause : {"(50)", "(-2)", "(-1)", "(72)"})
    EXPECT_NE(lines.find(cause), std::string::npos) << cause;
}

TEST_F(SpellEffectsTest, EmptyRowsDoNothingAtAll) {
  for (int index : kSpellEmptyRows) {
    SCOPED_TRACE(index);
    const EffectResult result = runner.Run({.index = index});
    EXPECT_EQ(result.Text(), "1: end\n");
    EXPECT_EQ(runner.Opponent()->roundState, 0);
  }
}

// Every index in every distance mode, cast from either side, hit or miss,
// on the neutral ROM: the effect ends with both flags back at 0, the
// opponent marked once (the empty rows and the area heal excepted) and
// handed its turn as the table says, and neither pool ran out.
TEST_F(SpellEffectsTest, EveryIndexEndsCleanlyOnTheNeutralRom) {
  for (int index = 0; index < kEffectStarterCount; ++index) {
    for (int mode : {0, 1, 2, 3, 4}) {
      for (int side : {0, 1}) {
        for (bool miss : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "index " << index << " mode " << mode << " side " << side << " miss " << miss);
          const EffectResult result =
              runner.Run({.index = index, .distanceMode = mode, .miss = miss, .casterSide = side});
          ASSERT_TRUE(result.ended) << result.Text();
          EXPECT_EQ(result.finalSpellActive, 0u);
          EXPECT_EQ(result.finalLiveSubProcs, 0u);
          const bool marks =
              !IsSpellEmptyRow(index) && index != kSpellAreaHealRows[0] && index != kSpellAreaHealRows[1];
          EXPECT_EQ(result.hitMarks, marks ? 1 : 0) << result.Text();
          EXPECT_EQ(result.turnFrame >= 0, IsSpellTurnMarkRow(index)) << result.Text();
          EXPECT_GT(result.leastFreeProcs, 0);
          EXPECT_GT(result.leastFreeAnims, 0);
        }
      }
    }
  }
}

}  // namespace spell_effects_test
