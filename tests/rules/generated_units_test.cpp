/*
 * Pins the random choices behind generated units: the class picked from a numbered set, the two
 * items picked for a class, the level offset, and the unit definition those items are written
 * into. The tests put the one shared generator into a known state, work out the expected result
 * from that state, then call the code and compare. Most also compare the generator afterwards,
 * because an extra or missing draw would shift every later roll. Predictions that need to look
 * ahead restore the generator first, so the call under test sees the same rolls.
 */
#include "rules/generated_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/random.h"
#include "rules/items.h"
#include "rules/unit_create.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_fixture.h"

namespace {

class GeneratedUnitsTest : public RulesTest {
 protected:
  // Leaves the generator where its next percent roll is `percent`.
  static void NextPercentIs(int percent) {
    SeedRandom(1);
    // Walks forward from a fixed seed, so the same percent leads to the same state on each run.
    // The bound turns a percent that no state rolls into a failure instead of an endless loop.
    for (int step = 0; step < 100000; ++step) {
      RandomState state;
      // Captured before the roll, so restoring it undoes that one roll and the next caller draws
      // `percent` again.
      CaptureRandomState(&state);
      if (RandomPercent() == percent) {
        RestoreRandomState(&state);
        return;
      }
    }
    FAIL() << "no state rolls " << percent;
  }

  static RandomState Now() {
    RandomState state;
    CaptureRandomState(&state);
    return state;
  }

  static bool Same(const RandomState& a, const RandomState& b) {
    return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2;
  }

  // The next `count` percent rolls, leaving the generator unchanged.
  static std::vector<int> PeekPercents(int count) {
    const RandomState start = Now();
    std::vector<int> rolls;
    for (int i = 0; i < count; ++i) rolls.push_back(RandomPercent());
    RestoreRandomState(&start);
    return rolls;
  }

  // The generator as it would be after `count` more steps.
  static RandomState After(int count) {
    const RandomState start = Now();
    // Counts raw generator steps. Comparing the result with the state after a pick only works
    // because one percent roll costs one step.
    for (int i = 0; i < count; ++i) NextRandom();
    const RandomState end = Now();
    RestoreRandomState(&start);
    return end;
  }
};

TEST_F(GeneratedUnitsTest, ClassPickSplitsAtTheRunningWeights) {
  struct Case {
    const char* name;
    int set;
    int roll;
    int klass;
  };
  // The rolls sit on the edges of the running totals. In set 0 the totals start 82, 85: roll 81 is
  // below 82 and gives class 82, while roll 82 is not and falls to class 83; roll 85 passes both
  // and gives 84.
  const Case cases[] = {
      {"set 0 at w0 - 1", 0, 81, 82},  {"set 0 at w0", 0, 82, 83},   {"set 0 at w0 + w1", 0, 85, 84},
      {"set 0 last roll", 0, 99, 85},  {"set 23 at 0", 23, 0, 97},   {"set 23 at 99", 23, 99, 97},
      {"set 25 below 60", 25, 59, 82}, {"set 25 at 60", 25, 60, 83}, {"set 25 last", 25, 99, 95},
      {"set 8 at 94", 8, 94, 90},      {"set 8 at 95", 8, 95, 83},   {"set 27", 27, 50, 124},
      {"set 28", 28, 0, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextPercentIs(c.roll);
    // Taken after the roll is arranged and before the pick, since it describes the generator one
    // step on from here.
    const RandomState after = After(1);
    EXPECT_EQ(PickGeneratedClass(c.set), c.klass);
    EXPECT_TRUE(Same(Now(), after)) << "one draw";
  }
}

TEST_F(GeneratedUnitsTest, NoClassPastTheLastSetAndNoDraw) {
  for (int set : {kGeneratedClassSetCount, kGeneratedClassSetCount + 1, 255, -1}) {
    SCOPED_TRACE(set);
    const RandomState before = Now();
    StderrCapture log;
    EXPECT_EQ(PickGeneratedClass(set), kGeneratedNoClass);
    const std::string text = log.Take();
    // One newline means the refused set is reported once, not once per table entry or not at all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(Same(Now(), before));
  }
}

TEST_F(GeneratedUnitsTest, WeightsShortOf100CanPickNothing) {
  // The running totals are 10, 30, 30, 35, 35. Positions 2 and 4 add nothing and cannot be picked:
  // roll 30 is not below the second 30, so it goes on to position 3. Rolls from 35 up match no
  // position.
  const uint8_t weights[kGeneratedPositions] = {10, 20, 0, 5, 0};
  struct Case {
    int roll;
    int position;
  };
  const Case cases[] = {{0, 0},   {9, 0}, {10, 1}, {29, 1}, {30, 3}, {34, 3}, {35, kGeneratedNoPick},
                        {99, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    NextPercentIs(c.roll);
    EXPECT_EQ(PickWeightedPosition(weights), c.position);
  }
}

TEST_F(GeneratedUnitsTest, LevelOffsetFollowsTheBands) {
  struct Case {
    int level;
    int roll;
    int result;
  };
  // The bands are -2 for rolls 0 to 4, -1 to 14, 0 to 63, +1 to 83, +2 to 93, +3 to 98 and +4 for
  // 99. The sum is then held within 1 to 20: level 2 with roll 4 would be 0 and becomes 1, level
  // 17 with roll 99 would be 21 and becomes 20.
  const Case cases[] = {
      {10, 0, 8},   {10, 4, 8},   {10, 5, 9},   {10, 14, 9},  {10, 15, 10}, {10, 63, 10}, {10, 64, 11},
      {10, 83, 11}, {10, 84, 12}, {10, 93, 12}, {10, 94, 13}, {10, 98, 13}, {10, 99, 14}, {1, 0, 1},
      {2, 4, 1},    {1, 15, 1},   {20, 99, 20}, {19, 94, 20}, {18, 98, 20}, {17, 99, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", roll " << c.roll);
    NextPercentIs(c.roll);
    const RandomState after = After(1);
    EXPECT_EQ(RandomLevelBonus(c.level), c.result);
    EXPECT_TRUE(Same(Now(), after));
  }
}

// The expected items and the number of draws, worked out from the tables as
// written for three classes, for any four rolls.
struct ExpectedItems {
  int first;
  int second;
  int draws;
};

int PickOf(const int* weights, int count, int roll) {
  int total = 0;
  for (int position = 0; position < count; ++position) {
    total += weights[position];
    // A roll equal to the running total belongs to the next position: with {95, 5}, roll 94 gives
    // 0 and roll 95 gives 1.
    if (roll < total) return position;
  }
  return 255;
}

int PickOf(std::initializer_list<int> weights, int roll) {
  return PickOf(weights.begin(), static_cast<int>(weights.size()), roll);
}

ExpectedItems Class82(const std::vector<int>& r) {
  // First: list 21 {173, 174} by row 1 {95, 5}. Second: list 31 by row 2 in
  // the first 10 %, else nothing.
  const int first = PickOf({95, 5}, r[1]) == 0 ? 173 : 174;
  // r[0] is not read, yet it counts as a draw. Without a second list there is no item to roll for,
  // so r[3] stays undrawn and the count is 3. Rolls {40, 96, 7, 12} give 174, then 155, in 4
  // draws.
  if (r[2] >= 10) return {first, 0, 3};
  const int list31[] = {154, 155, 156, 157, 158};
  return {first, list31[PickOf({5, 10, 30, 40, 15}, r[3])], 4};
}

ExpectedItems Class88(const std::vector<int>& r) {
  // First: list 23 {139, 175, 176} by row 26 {70, 20, 10}; the second
  // weights are all 0, so the second draw picks nothing.
  const int list23[] = {139, 175, 176};
  return {list23[PickOf({70, 20, 10}, r[1])], 0, 3};
}

ExpectedItems Class124(const std::vector<int>& r) {
  struct Row {
    int list[5];
    int weights[5];
  };
  // Short lists are padded with item 0 at weight 0, which cannot be picked. Each row's weights add
  // up to 100, so a roll of 0 to 99 finds a position and the result can index the list directly.
  const Row firstRows[] = {
      {{32, 35, 36, 39, 134}, {5, 5, 25, 20, 45}},  // list 39, row 61
      {{36, 37, 38, 42, 90}, {0, 25, 25, 25, 25}},  // list 13, row 62
      {{39, 40, 41, 43, 134}, {0, 0, 0, 100, 0}},   // list 12, row 63
      {{35, 36, 41, 43, 0}, {0, 0, 100, 0, 0}},     // list 15, row 64
  };
  const Row secondRows[] = {
      {{98, 99, 116, 117, 161}, {5, 5, 1, 4, 85}},        // list 49, row 65
      {{100, 101, 103, 104, 151}, {15, 30, 15, 30, 10}},  // list 35, row 66
      {{93, 102, 109, 136, 0}, {0, 28, 22, 50, 0}},       // list 36, row 67
      {{35, 36, 41, 43, 0}, {5, 25, 55, 15, 0}},          // list 15, row 68
      {{91, 92, 95, 96, 99}, {30, 30, 10, 30, 0}},        // list 38, row 69
  };
  // Rolls alternate between choosing a row and choosing an item in it. With {80, 30, 45, 60}, 80
  // picks list 13 and 30 its item 38; 45 picks the second list 15 and 60 its item 41.
  const Row& first = firstRows[PickOf({77, 10, 3, 10}, r[0])];
  const Row& second = secondRows[PickOf({3, 28, 11, 8, 50}, r[2])];
  return {first.list[PickOf(first.weights, 5, r[1])], second.list[PickOf(second.weights, 5, r[3])], 4};
}

TEST_F(GeneratedUnitsTest, ItemsAreDrawnInThePinnedOrder) {
  struct Case {
    const char* name;
    int klass;
    ExpectedItems (*expected)(const std::vector<int>&);
  };
  const Case cases[] = {
      {"class 82", 82, Class82},
      {"class 88", 88, Class88},
      {"class 124", 124, Class124},
  };
  for (const Case& c : cases) {
    bool secondSeen = false;
    bool noSecondSeen = false;
    for (int seed = 0; seed < 60; ++seed) {
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      SeedRandom(seed);
      const ExpectedItems expected = c.expected(PeekPercents(4));
      const RandomState after = After(expected.draws);
      const uint32_t items = PickGeneratedItems(c.klass);
      // The two items come packed in one word, the first in the upper 16 bits and the second in
      // the lower 16.
      EXPECT_EQ(static_cast<int>(items >> 16), expected.first);
      EXPECT_EQ(static_cast<int>(items & 0xFFFF), expected.second);
      EXPECT_TRUE(Same(Now(), after)) << expected.draws << " draws";
      (expected.second ? secondSeen : noSecondSeen) = true;
    }
    if (c.klass == 82) {
      // Class 82 gets a second item only on some rolls, so both outcomes must turn up among the
      // seeds for the two draw counts to be tested.
      EXPECT_TRUE(secondSeen && noSecondSeen);
    }
  }
}

TEST_F(GeneratedUnitsTest, ClassWithoutAnEntryGetsNoItemsAndNoDraw) {
  for (int klass : {0, 1, 98, 123, 126, 255}) {
    SCOPED_TRACE(klass);
    const RandomState before = Now();
    EXPECT_EQ(PickGeneratedItems(klass), 0u);
    EXPECT_TRUE(Same(Now(), before));
  }
}

TEST_F(GeneratedUnitsTest, DefinitionItemsPairTheSpecialFirstItems) {
  // Item 181 has weapon effect 1: a unit holding it drops nothing extra.
  ItemSheet charm = Item(181, kItemWeapon, 0, 1, 0);
  charm.weaponEffect = 1;
  rom_.PutItem(181, charm);
  rom_.Install();
  struct Seen {
    bool paired = false;
    bool plain = false;
  };
  for (int klass : {95, 97, 82}) {
    Seen seen;
    for (int seed = 0; seed < 120; ++seed) {
      SCOPED_TRACE(testing::Message() << "class " << klass << ", seed " << seed);
      SeedRandom(seed);
      const RandomState start = Now();
      const uint32_t items = PickGeneratedItems(klass);
      // Rewound so that GenerateDefinitionItems makes the same draws and its slots can be compared
      // with this pick.
      RestoreRandomState(&start);
      const int first = static_cast<int>(items >> 16);
      const int second = static_cast<int>(items & 0xFFFF);

      UnitDefinition definition{};
      definition.unitClass = static_cast<uint8_t>(klass);
      definition.items[3] = 77;  // slots 2 and 3 are always rewritten
      // The low 23 bits are set except the drop flag, so the check below shows both that the flag
      // is written and that its neighbours are left alone.
      WriteBitField(definition.word, 0, 32, 0x7FFFFF & ~kDefinitionDrop);
      GenerateDefinitionItems(&definition);
      EXPECT_EQ(definition.items[0], first);
      EXPECT_EQ(definition.items[3], 0);
      if (first == 172 || first == 181) {
        // After first item 172 or 181, slot 1 takes an item tied to the class, 179 for class 95
        // and 171 for class 97, and the second item moves on to slot 2.
        const int own = klass == 95 ? 179 : klass == 97 ? 171 : second;
        EXPECT_EQ(definition.items[1], own);
        EXPECT_EQ(definition.items[2], second);
        seen.paired = true;
      } else {
        EXPECT_EQ(definition.items[1], second);
        EXPECT_EQ(definition.items[2], 0);
        seen.plain = true;
      }
      const bool drops = second != 0 && first != 181;
      EXPECT_EQ(UnitDefinitionWord(&definition),
                (0x7FFFFFu & ~kDefinitionDrop) | (drops ? kDefinitionDrop : 0));
    }
    if (klass == 97) {
      EXPECT_TRUE(seen.paired && seen.plain);
    }
  }
}

}  // namespace
