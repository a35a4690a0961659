/*
 * Checks the convoy's item list, the party's gold, the chapters in which the convoy can be
 * reached, and the search for the lord. Items go into the first zero entry of a fixed array, and
 * one that finds no room is left in the map screen state instead. The state is global, so the
 * fixture empties the convoy before each test.
 */
#include "rules/convoy.h"

#include <gtest/gtest.h>

#include "engine/core/play_state.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/rules_fixture.h"

namespace {

class ConvoyTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ClearConvoy();
  }
};

TEST_F(ConvoyTest, ItemsFillTheFirstFreeEntries) {
  EXPECT_EQ(AddToConvoy(0x0301), 0);
  EXPECT_EQ(AddToConvoy(0x0502), 1);
  EXPECT_EQ(AddToConvoy(0x0303), 2);
  EXPECT_EQ(CountConvoyItems(), 3);
  // The low byte is the kind and the high byte the uses: 0x1103 finds 0x0303 because both end in
  // 03.
  EXPECT_EQ(FindInConvoy(0x1103), 2) << "by kind, whatever the uses";
  EXPECT_EQ(FindInConvoy(0x0004), -1);
  // Writing zero is enough to free an entry; the items after it do not move up.
  GetConvoyItems()[1] = 0;
  EXPECT_EQ(CountConvoyItems(), 2);
  EXPECT_EQ(AddToConvoy(0x0A04), 1) << "the first free entry";
  ClearConvoy();
  EXPECT_EQ(CountConvoyItems(), 0);
}

TEST_F(ConvoyTest, TheHundredAndFirstItemIsKeptAsTheOverflowItem) {
  // The `+ 1` gives every entry a different kind, from 1 to 100.
  for (int i = 0; i < kConvoySize; ++i) ASSERT_EQ(AddToConvoy(static_cast<uint16_t>(0x0100 + i + 1)), i);
  EXPECT_EQ(gMapScreenState.ConvoyOverflowItem, 0);
  EXPECT_EQ(AddToConvoy(0x0245), -1);
  EXPECT_EQ(gMapScreenState.ConvoyOverflowItem, 0x0245);
  EXPECT_EQ(CountConvoyItems(), 100);
  EXPECT_EQ(gConvoy[99], 0x0100 + 100) << "nothing replaced";
  // Every call starts by clearing it.
  gConvoy[50] = 0;
  EXPECT_EQ(AddToConvoy(0x0246), 50);
  EXPECT_EQ(gMapScreenState.ConvoyOverflowItem, 0);
}

TEST_F(ConvoyTest, GoldStopsAtItsMaximumAndReadsZeroInChapterFive) {
  SetPartyGold(999990);
  AddPartyGold(20);
  // 999990 + 20 would be 1000010, so the sum is cut to 999999.
  EXPECT_EQ(GetPartyGold(), 999999);
  SetPartyGold(5000000);
  EXPECT_EQ(GetPartyGold(), 999999);
  SetPartyGold(1234);
  AddPartyGold(-234);
  EXPECT_EQ(GetPartyGold(), 1000);
  gPlayState.chapter = 5;
  EXPECT_EQ(GetPartyGold(), 0);
  EXPECT_EQ(gPlayState.gold, 1000u) << "the field keeps its value";
  gPlayState.chapter = 6;
  EXPECT_EQ(GetPartyGold(), 1000);
}

TEST_F(ConvoyTest, TheConvoyIsOutOfReachInSomeChapters) {
  struct Case {
    int chapter;
    bool reachable;
  };
  // Chapters 55 and 57 show that 56 is excluded alone, not as the start of a range.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{5, false}, Case{55, true},
                        Case{56, false}, Case{57, true}}) {
    SCOPED_TRACE(c.chapter);
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    EXPECT_EQ(CanAccessConvoy(), c.reachable);
  }
}

TEST_F(ConvoyTest, TheLordIsTheFirstPlayerUnitWithTheLordAbility) {
  CharacterSheet lord = Character(2, 1);
  lord.abilities = 0x200;
  rom_.PutCharacter(1, Character(1, 1));
  rom_.PutCharacter(2, lord);
  rom_.PutClass(1, Class(1));
  rom_.Install();
  EXPECT_EQ(FindLordUnit(), nullptr);
  PlainUnit(3);
  MapUnit* unit = PlainUnit(7);
  unit->character = CharacterSheetOf(2);
  // A second unit with the same character in a later slot shows that the lower slot wins.
  MapUnit* second = PlainUnit(9);
  second->character = CharacterSheetOf(2);
  EXPECT_EQ(FindLordUnit(), unit);
}

}  // namespace
