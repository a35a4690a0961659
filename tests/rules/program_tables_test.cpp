// The rules' own tables, checked as data: weight rows that add up to 100,
// lists that end where they should, and references that stay inside the
// tables they point into.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "rules/arena.h"
#include "rules/generated_units.h"

namespace {

// The start value is an int, so the sum is not cut to eight bits and a row adding up to 356 cannot
// pass for 100.
int Sum(const uint8_t* weights) { return std::accumulate(weights, weights + kGeneratedPositions, 0); }

// A 255 in the first class marks the end of the table. No counted set may start with it, and the
// set just past the count must, so the table holds one row more than kGeneratedClassSetCount.
TEST(GeneratedUnitTables, ClassSetsWeighTo100AndEndAfterTheLast) {
  for (int set = 0; set < kGeneratedClassSetCount; ++set) {
    SCOPED_TRACE(testing::Message() << "set " << set);
    const GeneratedClassSet& s = kGeneratedClassSets[set];
    EXPECT_EQ(Sum(s.weights), 100);
    EXPECT_NE(s.classes[0], 255);
    for (int p = 0; p < kGeneratedPositions; ++p) {
      // A weighted position names a class; an unweighted one names none.
      EXPECT_EQ(s.weights[p] != 0, s.classes[p] != 0) << "position " << p;
    }
  }
  EXPECT_EQ(kGeneratedClassSets[kGeneratedClassSetCount].classes[0], 255);
}

// Gathers the classes that have an item entry, then looks up each class with a weight. Classes at
// unweighted positions cannot be drawn and are passed over.
TEST(GeneratedUnitTables, EveryClassASetCanGiveHasItems) {
  std::set<int> withItems;
  for (int n = 0; n < kGeneratedItemEntryCount; ++n) withItems.insert(kGeneratedItemTable[n].klass);
  for (int set = 0; set < kGeneratedClassSetCount; ++set) {
    for (int p = 0; p < kGeneratedPositions; ++p) {
      const int klass = kGeneratedClassSets[set].classes[p];
      if (kGeneratedClassSets[set].weights[p]) {
        EXPECT_TRUE(withItems.count(klass)) << "set " << set << " class " << klass;
      }
    }
  }
}

TEST(GeneratedUnitTables, ItemEntriesWeighTo100AndPointIntoTheirTables) {
  // Classes whose second item is never drawn: all their second weights are 0.
  const std::set<int> noSecond = {88, 91, 92};
  // Starting from 0 with a strict comparison rules out class 0 and repeated classes as well as
  // wrong order.
  int previous = 0;
  for (int n = 0; n < kGeneratedItemEntryCount; ++n) {
    const GeneratedItemEntry& e = kGeneratedItemTable[n];
    SCOPED_TRACE(testing::Message() << "class " << int{e.klass});
    EXPECT_GT(e.klass, previous) << "entries go up by class";
    previous = e.klass;
    EXPECT_EQ(Sum(e.firstWeights), 100);
    EXPECT_EQ(Sum(e.secondWeights), noSecond.count(e.klass) ? 0 : 100);
    for (int p = 0; p < kGeneratedPositions; ++p) {
      // List and row numbers matter just where the weight lets the position be drawn, so
      // unweighted positions are not checked.
      if (e.firstWeights[p]) {
        EXPECT_GT(e.firstLists[p], 0);
        EXPECT_LT(e.firstLists[p], kGeneratedItemListCount);
        EXPECT_GT(e.firstRows[p], 0) << "row 0 is never drawn from";
        EXPECT_LT(e.firstRows[p], kGeneratedWeightRowCount);
      }
      // A second list of 0 means no second item; it needs no row.
      if (e.secondWeights[p] && e.secondLists[p]) {
        EXPECT_LT(e.secondLists[p], kGeneratedItemListCount);
        // Row 0 adds up to 0, so there would be nothing to draw from it.
        EXPECT_GT(e.secondRows[p], 0);
        EXPECT_LT(e.secondRows[p], kGeneratedWeightRowCount);
      }
    }
  }
  EXPECT_EQ(kGeneratedItemTable[kGeneratedItemEntryCount].klass, 255);
}

// Follows a draw through its stages: a weighted position p picks a list and a row, and a weighted
// position q in that row picks the item in the list. A 0 there would hand out no item.
TEST(GeneratedUnitTables, EveryDrawableItemPositionHoldsAnItem) {
  for (int n = 0; n < kGeneratedItemEntryCount; ++n) {
    const GeneratedItemEntry& e = kGeneratedItemTable[n];
    // The first and second items have the same layout, so pairing their arrays lets one loop check
    // both.
    const uint8_t* lists[2] = {e.firstLists, e.secondLists};
    const uint8_t* weights[2] = {e.firstWeights, e.secondWeights};
    const uint8_t* rows[2] = {e.firstRows, e.secondRows};
    for (int which = 0; which < 2; ++which) {
      for (int p = 0; p < kGeneratedPositions; ++p) {
        // A list of 0 is passed over even when weighted, since it stands for no second item.
        if (!weights[which][p] || !lists[which][p]) continue;
        const uint8_t* row = kGeneratedPositionWeights[rows[which][p]];
        for (int q = 0; q < kGeneratedPositions; ++q) {
          if (row[q]) {
            EXPECT_NE(kGeneratedItemLists[lists[which][p]][q], 0)
                << "class " << int{e.klass} << " item " << which + 1 << " position " << p << "/" << q;
          }
        }
      }
    }
  }
}

TEST(GeneratedUnitTables, PositionWeightRowsWeighTo100AndEndWith255) {
  // Row 0 is the one row without weights, so the check for 100 starts at row 1.
  EXPECT_EQ(Sum(kGeneratedPositionWeights[0]), 0);
  for (int row = 1; row < kGeneratedWeightRowCount; ++row) {
    EXPECT_EQ(Sum(kGeneratedPositionWeights[row]), 100) << "row " << row;
  }
  EXPECT_EQ(kGeneratedPositionWeights[kGeneratedWeightRowCount][0], 255);
}

TEST(GeneratedUnitTables, EmptyItemListsAreTheOnesWritten) {
  const std::set<int> empty = {0, 40, 41};
  for (int list = 0; list < kGeneratedItemListCount; ++list) {
    // Compares both ways: a listed number must start with 0, and a list that starts with 0 must be
    // listed.
    EXPECT_EQ(kGeneratedItemLists[list][0] == 0, empty.count(list) == 1) << "list " << list;
  }
}

TEST(ArenaTables, ClassListsEndAsWritten) {
  struct Case {
    int list;
    int length;
  };
  const Case cases[] = {{0, 37}, {1, 8}, {2, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "list " << c.list);
    // Counts entries up to the first 0. The size limit in the loop keeps a list without an end
    // mark from being read past its bytes.
    int length = 0;
    while (length < kArenaClassListBytes && kArenaClassLists[c.list][length]) ++length;
    EXPECT_EQ(length, c.length);
    ASSERT_LT(length, kArenaClassListBytes) << "the end mark is inside the list";
  }
}

TEST(ArenaTables, UpgradesStartAtTheArenaWeaponsAndEndWith255) {
  // The 255 must be the last byte and appear nowhere earlier, so a walk that looks for it covers
  // the whole sequence.
  EXPECT_EQ(kArenaWeaponUpgrades[kArenaUpgradeBytes - 1], 255);
  for (int i = 0; i + 1 < kArenaUpgradeBytes; ++i) EXPECT_NE(kArenaWeaponUpgrades[i], 255) << i;
  // Each group of the sequence starts at a type's arena weapon and ends with 0.
  std::set<int> groupStarts;
  // True for the first entry and again after each 0. A sequence a, b, 0, c, 0, 255 gives the
  // starts a and c, as the loop stops before the closing 255. Two zeros in a row would add 0 as a
  // start and fail the comparison.
  bool atStart = true;
  for (int i = 0; i + 1 < kArenaUpgradeBytes; ++i) {
    if (atStart) groupStarts.insert(kArenaWeaponUpgrades[i]);
    atStart = kArenaWeaponUpgrades[i] == 0;
  }
  std::set<int> arenaWeapons;
  for (int type = 0; type < kArenaWeaponTypes; ++type) {
    if (kArenaWeaponKinds[type]) arenaWeapons.insert(kArenaWeaponKinds[type]);
  }
  // Equal sets mean that no arena weapon lacks a group and no group starts at another weapon.
  EXPECT_EQ(groupStarts, arenaWeapons);
  EXPECT_EQ(kArenaWeaponKinds[4], 0) << "staves have no arena weapon";
}

}  // namespace
