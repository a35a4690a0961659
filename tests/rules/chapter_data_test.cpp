// The chapter table: records derived from the ROM's own table at start-up,
// their checks, the cache with its refreshed text fields, and the chapters
// outside the table.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/ram_layout.h"
#include "port/core/data_areas.h"
#include "tests/harness/map/map_fixture.h"

namespace {

// Chapters are added to `rom_`, `Install` puts the image in place, and `LoadChapterTable` then
// derives the table from it, so each ROM edit below needs another `Install` before it counts.
class ChapterDataTest : public MapTest {
 protected:
  // A record with a distinct value in every byte the ROM holds.
  ChapterInfo PatternedChapter(int chapter) {
    // AddChapterMap also registers the chapter: other tests load a chapter after that call alone.
    // Its record brings usable asset indices, and the AddChapter call below replaces it with the
    // patterned one.
    ChapterInfo info = AddChapterMap(chapter, {});
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&info);
    // The first 16 bytes stay as AddChapterMap made them. The pattern wraps at 256; for chapter 5,
    // byte 16 gets 16 * 7 + 5 = 117 and byte 40 gets 285 - 256 = 29.
    for (size_t i = 16; i < sizeof info; ++i) {
      // An event data index pointing at an empty entry makes the whole chapter unavailable, so the
      // pattern must not overwrite this one.
      if (i == offsetof(ChapterInfo, eventDataAsset)) continue;
      bytes[i] = static_cast<uint8_t>(i * 7 + chapter);
    }
    rom_.AddChapter(chapter, info, "E10x");
    return info;
  }

  static bool SameFields(const ChapterInfo& a, const ChapterInfo& b) {
    // The comparison starts after the first 8 bytes, where the record's name pointer sits. A
    // loaded record does not share that pointer with the written one, so names are compared
    // separately as text.
    return std::memcmp(reinterpret_cast<const uint8_t*>(&a) + 8, reinterpret_cast<const uint8_t*>(&b) + 8,
                       sizeof a - 8) == 0;
  }
};

TEST_F(ChapterDataTest, DerivedRecordHoldsTheWrittenFieldsAndTheTextCopyChangesNothing) {
  const ChapterInfo written = PatternedChapter(5);
  rom_.Install();
  {
    StderrCapture log;
    // The result is the number of chapters that got a record: 1 here, and 0 for the ROM without
    // chapters further down.
    EXPECT_EQ(LoadChapterTable(), 1);
  }

  ASSERT_TRUE(IsChapterAvailable(5));
  EXPECT_STREQ(gChapterTable[5].name, "E10x");
  EXPECT_TRUE(SameFields(gChapterTable[5], written));
  const ChapterInfo* cached = GetChapterInfo(5);
  // Callers get a copy, not the static record. Its fields match, its name pointer is the same
  // pointer rather than a second string, and asking again returns the same copy.
  EXPECT_NE(cached, &gChapterTable[5]);
  EXPECT_TRUE(SameFields(*cached, written));
  EXPECT_EQ(cached->name, gChapterTable[5].name);
  EXPECT_EQ(GetChapterInfo(5), cached);
}

// Filled before the data snapshot, the records must live in the data that
// restarts restore from it, not in the data they zero.
TEST_F(ChapterDataTest, TheTableLivesInTheSnapshotData) {
  const DataArea data = GameDataArea();
  // The end is exclusive, so an object whose last byte is directly before `data.end` still counts
  // as inside.
  const auto inData = [&](const void* p, size_t size) {
    const uint8_t* at = static_cast<const uint8_t*>(p);
    return at >= data.begin && at + size <= data.end;
  };
  EXPECT_TRUE(inData(gChapterTable, sizeof gChapterTable));
  EXPECT_TRUE(inData(gChapterAvailable, sizeof gChapterAvailable));
}

// Each case builds one chapter 2 that differs from a good one in its name or in one asset entry.
// Names of three and seven printable characters pass, while one or eight characters fail. A
// missing second tile set is the one empty entry here that does no harm.
TEST_F(ChapterDataTest, BadNamesAndAssetsMakeAChapterUnavailable) {
  struct Case {
    const char* what;
    const char* name;
    // Zero can stand for no bad asset because offset 0 holds the name address, never an asset
    // index.
    int badAsset;  // byte offset of an asset index pointed at a bad entry, or 0
    uint32_t entry;
    bool available;
  };
  const Case cases[] = {
      {"plain record", "L00", 0, 0, true},
      {"seven characters", "ABCDEFG", 0, 0, true},
      {"one character", "L", 0, 0, false},
      {"eight characters", "ABCDEFGH", 0, 0, false},
      {"unprintable",
       "L\x01"
       "0",
       0, 0, false},
      {"empty map entry", "L00", offsetof(ChapterInfo, mapAsset), 0, false},
      {"map past the ROM", "L00", offsetof(ChapterInfo, mapAsset), 0x09FFFFF0, false},
      {"configuration in work RAM", "L00", offsetof(ChapterInfo, tileConfigAsset), 0x02000000, false},
      {"event data entry empty", "L00", offsetof(ChapterInfo, eventDataAsset), 0, false},
      {"second tile set empty", "L00", offsetof(ChapterInfo, tileset2Asset), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The console and the ROM are rebuilt for every case. Otherwise the bad entry 200 and the
    // chapter of the case before would still be there.
    ConsoleTest::SetUp();
    rom_ = RulesRom();
    ChapterInfo info = AddChapterMap(2, {});
    if (c.badAsset) {
      // The bad address goes into entry 200 and only the byte under test is pointed at it, so the
      // record's other assets stay good and a refusal can have just one cause.
      rom_.PutChapterAsset(200, c.entry);
      reinterpret_cast<uint8_t*>(&info)[c.badAsset] = 200;
    }
    rom_.AddChapter(2, info, c.name);
    rom_.Install();
    StderrCapture log;
    LoadChapterTable();
    EXPECT_EQ(IsChapterAvailable(2), c.available);
    // Checked in both directions: a refused chapter must be named in the log, and an accepted one
    // must not be.
    EXPECT_EQ(log.Take().find("chapter 2:") != std::string::npos, !c.available);
  }
}

TEST_F(ChapterDataTest, NameAddressOutsideTheRomIsRefused) {
  AddChapterMap(0, {});
  rom_.Install();
  // The record's name address is its first word: point it past the ROM.
  rom_.Builder().Put32(rules_rom::kChapterRecords, 0x09000000);
  // The edit above goes to the builder's image, so it is installed again before the table is
  // loaded.
  rom_.Install();
  StderrCapture log;
  LoadChapterTable();
  EXPECT_FALSE(IsChapterAvailable(0));
}

TEST_F(ChapterDataTest, TheCachedCopyStaysAsFirstMade) {
  PatternedChapter(3);
  PatternedChapter(4);
  rom_.Install();
  StderrCapture log;
  LoadChapterTable();
  // This first request makes the cached copy of chapter 3. Chapter 4 must not be asked for before
  // the edits below, or it would be cached with its old values too.
  const uint16_t firstTitle = GetChapterInfo(3)->titleTextId;
  const uint8_t firstWeather = GetChapterInfo(3)->weather;

  // The static record and the ROM's text field both change afterwards.
  gChapterTable[3].weather = static_cast<uint8_t>(firstWeather + 1);
  gChapterTable[4].weather = 77;
  // The text fields lie one record size apart, so chapter 3's is three records after the first. It
  // is raised by one, so that a re-read would show.
  rom_.Builder().Put16(kRomChapterTextFields + kRomChapterRecordSize * 3,
                       static_cast<uint16_t>(firstTitle + 1));
  rom_.Builder().Put16(kRomChapterTextFields + kRomChapterRecordSize * 4, 0x4321);
  rom_.Install();

  // A cache that refreshed itself would give `firstTitle + 1` here.
  EXPECT_EQ(GetChapterInfo(3)->titleTextId, firstTitle);
  EXPECT_EQ(GetChapterInfo(3)->weather, firstWeather);
  // A chapter asked for the first time takes both as they are now.
  EXPECT_EQ(GetChapterInfo(4)->weather, 77);
  // The table was not loaded again after the second Install, so 0x4321 can only come from the ROM
  // at the moment of the first request, while the weather above came from the static record.
  EXPECT_EQ(GetChapterInfo(4)->titleTextId, 0x4321);
}

TEST_F(ChapterDataTest, ChaptersOutsideTheTableServeChapterZeroAndLogOnce) {
  PatternedChapter(0);
  rom_.Install();
  {
    // Whatever loading prints ends up in this capture, which leaves `log` below with the output of
    // the lookups alone.
    StderrCapture quiet;
    LoadChapterTable();
  }
  StderrCapture log;
  // 79 has to be the first request outside the table, since the log is expected to name the first
  // one and stay silent about later ones.
  EXPECT_EQ(GetChapterInfo(79), GetChapterInfo(0));
  // 0xC8 is 200, and 200 - 256 = -56, the number the log check below looks for.
  EXPECT_EQ(GetChapterInfo(0xC8), GetChapterInfo(0));  // a signed chapter byte of -56
  EXPECT_EQ(GetChapterInfo(-1), GetChapterInfo(0));
  const std::string text = log.Take();
  EXPECT_NE(text.find("chapter 79"), std::string::npos);
  EXPECT_EQ(text.find("chapter -56"), std::string::npos);
}

TEST_F(ChapterDataTest, AChapterWithoutARecordServesTheFirstThereIs) {
  PatternedChapter(3);
  PatternedChapter(5);
  rom_.Install();
  {
    StderrCapture quiet;
    LoadChapterTable();
  }
  StderrCapture log;
  // The substitute is the lowest chapter with a record. That is 3 for chapter 4 as well as for
  // chapter 0, which lies below it; chapter 5 has its own record and keeps it.
  EXPECT_EQ(GetChapterInfo(4), GetChapterInfo(3));
  EXPECT_EQ(GetChapterInfo(0), GetChapterInfo(3));
  EXPECT_NE(GetChapterInfo(5), GetChapterInfo(3));
  EXPECT_NE(log.Take().find("chapter 4 has no record in this ROM; serving chapter 3"), std::string::npos);
}

TEST_F(ChapterDataTest, ExtraMapChapterComesFromTheExtraArea) {
  PatternedChapter(0);
  rom_.Install();
  StderrCapture log;
  LoadChapterTable();
  // Static, because its address is written to work RAM and would dangle there once the test body
  // had returned.
  static ChapterInfo extra{};
  extra.weather = 9;
  const ChapterInfo* pointer = &extra;
  const void* changes = ConsoleAddress<void>(0x02030000);
  // Chapter 127 is found through two host pointers in work RAM: the record's at 0x0203F000 and the
  // map changes' 8 bytes later. The record comes back as that very pointer, without a cached copy.
  std::memcpy(ConsoleAddress<void>(0x0203F000), &pointer, sizeof pointer);
  std::memcpy(ConsoleAddress<void>(0x0203F008), &changes, sizeof changes);
  EXPECT_EQ(GetChapterInfo(127), &extra);
  EXPECT_EQ(GetChapterMapData(127), SharedWorkBuffer());
  EXPECT_EQ(GetChapterMapChanges(127), changes);
}

TEST_F(ChapterDataTest, RomWithoutChaptersStartsAndRefusesOnUse) {
  rom_.Install();
  {
    // The capture ends with its block, so it is gone before the death test reads the child
    // process's stderr.
    StderrCapture log;
    EXPECT_EQ(LoadChapterTable(), 0);
  }
  for (int chapter = 0; chapter < kChapterCount; ++chapter) EXPECT_FALSE(IsChapterAvailable(chapter));
  // Loading without chapters is no error; the process stops only when a chapter's record is
  // requested.
  EXPECT_DEATH(GetChapterInfo(1), "chapter table not found in this ROM");
}

TEST_F(ChapterDataTest, AssetsAndTerrainTablesReadTheRom) {
  const ChapterInfo info = AddChapterMap(1, {});
  std::vector<uint16_t> names(rules_rom::kTerrainCount);
  std::vector<int8_t> heal(rules_rom::kTerrainCount);
  std::vector<uint8_t> cure(rules_rom::kTerrainCount);
  // Entries 12 and 13 are filled differently in the three tables, so reading the wrong table or
  // the neighbouring entry gives a wrong answer. The -10 also shows that healing is read as
  // signed.
  names[12] = 0x345;
  heal[12] = -10;
  heal[13] = 20;
  cure[13] = 1;
  rom_.PutTerrainTables(names, heal, cure);
  rom_.Install();
  StderrCapture log;
  LoadChapterTable();
  // Asset index 0 means no asset and gives null rather than the table's first entry.
  EXPECT_EQ(GetChapterAsset(0), nullptr);
  EXPECT_EQ(GetChapterMapData(1), GetChapterAsset(info.mapAsset));
  EXPECT_EQ(GetChapterEventData(1), GetChapterAsset(info.eventDataAsset));
  EXPECT_EQ(TerrainNameText(12), 0x345);
  EXPECT_EQ(TerrainHealPercent(12), -10);
  EXPECT_EQ(TerrainHealPercent(13), 20);
  EXPECT_FALSE(TerrainCuresStatus(12));
  EXPECT_TRUE(TerrainCuresStatus(13));
  EXPECT_EQ(TerrainNameText(65), 0);
}

}  // namespace
