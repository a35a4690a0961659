// Chapter trap records becoming trap-list entries: each record kind, the
// kind-7 record's second entry, null and empty lists, the hard-mode list and
// a list that fills up.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "rules/items.h"
#include "rules/save/game_slots.h"
#include "rules/traps.h"
#include "tests/harness/map/map_fixture.h"

namespace {

using TrapBytes = std::array<int, 8>;  // x, y, kind, d3..d7
using TrapsLoadingRecord = std::array<uint8_t, 6>;

// Lays records out back to back, six bytes each in the order kind, x, y and three data bytes. Six
// zero bytes follow as the end mark, so an empty input still gives a valid list.
std::vector<uint8_t> TrapsLoadingRecords(const std::vector<TrapsLoadingRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const TrapsLoadingRecord& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  bytes.insert(bytes.end(), 6, 0);
  return bytes;
}

// Flattens the live entries for comparison. The bound on the index matters as well as the end
// mark, because a full list has no end entry to stop at.
std::vector<TrapBytes> Entries() {
  std::vector<TrapBytes> list;
  for (int n = 0; n < kTrapListSize && gTrapList[n].kind != kTrapEnd; ++n) {
    const TrapEntry& e = gTrapList[n];
    list.push_back({e.x, e.y, e.kind, e.data[0], e.data[1], e.data[2], e.data[3], e.data[4]});
  }
  return list;
}

class TrapLoadingTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ResetList();
  }

  // Stale bytes show which entry bytes a record leaves alone.
  static void ResetList() {
    for (TrapEntry& entry : gTrapList)
      for (uint8_t& byte : entry.data) byte = 0xEE;
    // Clearing comes after the fill and leaves the data bytes as they are, so 0xEE in an expected
    // entry means that the loader did not write that byte.
    ClearTrapList();
  }
};

TEST_F(TrapLoadingTest, EachRecordKind) {
  struct Case {
    const char* name;
    TrapsLoadingRecord record;
    std::vector<TrapBytes> expected;
  };
  // For the timed tile trap, {4, 3, 2, 9, 5, 7} becomes tile (3, 2), kind 4: the 9 is ignored, 5
  // and 7 are copied, and the 5 is stored a second time before a fixed 10. The column record gives
  // an entry at row 0 plus one equal to what a kind 12 record with the same bytes gives.
  const std::vector<Case> cases = {
      {"timed tile trap", {4, 3, 2, 9, 5, 7}, {{3, 2, 4, 0, 5, 7, 5, 10}}},
      {"directional trap", {5, 3, 2, 1, 6, 4}, {{3, 2, 5, 1, 6, 4, 6, 3}}},
      {"column trap gives two entries",
       {7, 3, 2, 9, 5, 7},
       {{3, 0, 7, 0, 5, 7, 5, 10}, {3, 2, 12, 9, 5, 1, 7, 0xEE}}},
      {"tile trap", {8, 3, 2, 9, 9, 9}, {{3, 2, 8, 0, 0xEE, 0xEE, 0xEE, 0xEE}}},
      {"one data byte", {9, 3, 2, 44, 9, 9}, {{3, 2, 9, 44, 0xEE, 0xEE, 0xEE, 0xEE}}},
      {"hidden trap", {11, 3, 2, 9, 9, 9}, {{3, 2, 11, 0, 0xEE, 0xEE, 0xEE, 0xEE}}},
      {"transformation tile", {12, 3, 2, 9, 5, 7}, {{3, 2, 12, 9, 5, 1, 7, 0xEE}}},
      {"unknown kind", {6, 3, 2, 9, 5, 7}, {}},
      {"map-change kind is not a record", {3, 3, 2, 9, 5, 7}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading appends, so the entries and stale bytes of the previous case have to go first.
    ResetList();
    const std::vector<uint8_t> bytes = TrapsLoadingRecords({c.record});
    LoadTrapsFromData(bytes.data());
    EXPECT_EQ(Entries(), c.expected);
  }
}

TEST_F(TrapLoadingTest, ABallistaRecordCarriesItsItemAndFullUses) {
  // The entry takes its uses from the item sheet, so the sheet must be installed before the record
  // is loaded.
  rom_.PutItem(40, Item(40, 0, 0, /*uses=*/6, 100));
  rom_.Install();
  const std::vector<uint8_t> bytes = TrapsLoadingRecords({{1, 4, 5, 40, 9, 9}});
  LoadTrapsFromData(bytes.data());
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0], (TrapBytes{4, 5, 1, 40, 0xEE, 0, ItemWithFullUses(40) >> 8, 0xEE}));
  // Checks the number itself, since the line above works it out with the game's own function: item
  // 40 with 6 uses is 0x0628, and its high byte is 6.
  EXPECT_EQ(Entries()[0][6], 6);
}

TEST_F(TrapLoadingTest, RecordsAfterTheEndAndNullListsLoadNothing) {
  LoadTrapsFromData(nullptr);
  EXPECT_TRUE(Entries().empty());
  // The list starts with its end mark, and a well-formed record comes after it. Reading on past
  // the mark would add a kind 8 entry.
  std::vector<uint8_t> bytes = TrapsLoadingRecords({});
  const std::vector<uint8_t> after = TrapsLoadingRecords({{8, 1, 1, 0, 0, 0}});
  bytes.insert(bytes.end(), after.begin(), after.end());
  LoadTrapsFromData(bytes.data());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(TrapLoadingTest, RecordsAppendAfterExistingEntriesUntilTheListIsFull) {
  // The marker takes slot 0, which shifts record n to slot n + 1.
  AddMapChangeMarker(1);
  std::vector<TrapsLoadingRecord> many;
  // More records than there are slots. The x of each is its number, which tells afterwards which
  // ones were kept.
  for (int n = 0; n < 70; ++n) many.push_back({8, static_cast<uint8_t>(n), 1, 0, 0, 0});
  const std::vector<uint8_t> bytes = TrapsLoadingRecords(many);
  LoadTrapsFromData(bytes.data());
  const std::vector<TrapBytes> list = Entries();
  ASSERT_EQ(list.size(), static_cast<size_t>(kTrapListSize));
  EXPECT_EQ(list[0][2], kTrapMapChange);
  EXPECT_EQ(list[1][0], 0);
  // The last slot, kTrapListSize - 1, holds the record numbered one less.
  EXPECT_EQ(list.back()[0], kTrapListSize - 2);  // the rest are dropped
}

class ChapterTrapsTest : public TrapLoadingTest {
 protected:
  // A chapter whose event data points at a normal and a hard-mode list.
  void LoadChapter(bool hard) {
    // The two lists use different kinds, so the kinds found tell which list was read.
    const std::vector<uint8_t> normal = TrapsLoadingRecords({{8, 1, 1, 0, 0, 0}});
    const std::vector<uint8_t> extra = TrapsLoadingRecords({{11, 2, 2, 0, 0, 0}});
    // Words 8 and 9 point at the normal and the hard-mode list; the remaining words stay zero.
    std::vector<uint8_t> eventData(80, 0);
    Put32(eventData, 8, rom_.Builder().Add(normal));
    Put32(eventData, 9, rom_.Builder().Add(extra));
    MapPlan plan;
    plan.eventData = eventData;
    AddChapterMap(0, plan);
    {
      StderrCapture log;
      LoadMap(0);
    }
    // The flag is set after the map is loaded and before the traps are, as loading the traps is
    // what reads it.
    gPlayState.flags = hard ? kPlayStateHard : 0;
  }

  // Stores a word low byte first at a word index: field 9 covers bytes 36 to 39.
  static void Put32(std::vector<uint8_t>& bytes, int field, uint32_t value) {
    for (int n = 0; n < 4; ++n)
      bytes[static_cast<size_t>(4 * field + n)] = static_cast<uint8_t>(value >> (8 * n));
  }
};

TEST_F(ChapterTrapsTest, HardModeAddsTheExtraList) {
  // The hard pass expects exactly two entries, so nothing from the normal pass may remain in the
  // list.
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard" : "normal");
    LoadChapter(hard);
    LoadChapterTraps();
    std::vector<int> kinds;
    for (const TrapBytes& e : Entries()) kinds.push_back(e[2]);
    EXPECT_EQ(kinds,
              hard ? (std::vector<int>{kTrapMapObject, kTrapHiddenTile}) : std::vector<int>{kTrapMapObject});
  }
}

}  // namespace
