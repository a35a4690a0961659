// The extra-map block: a sound block loads as chapter 127; anything else in
// it loads nothing and touches nothing outside its buffers.
#include "rules/save/extra_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/ram_layout.h"
#include "engine/text/font.h"
#include "events/event_flags.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "tests/harness/extra_map_block.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/save/save_game_fixture.h"

namespace {

// Save memory and a ROM holding the asset entries the builder's record
// names (1, 2 and 3); entry 40 stays empty.
class ExtraMapTest : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    const uint32_t graphics = rom_.AddCompressed(std::vector<uint8_t>(64, 0x11));
    for (int asset = 1; asset <= 3; ++asset) rom_.PutChapterAsset(asset, graphics);
    rom_.Install();
  }
};

uint8_t* ExtraMapArea() { return ConsoleAddress<uint8_t>(kExtraChapterAreaAddress); }

uint64_t AreaWord(uint32_t at) {
  uint64_t value;
  std::memcpy(&value, ExtraMapArea() + at, sizeof value);
  return value;
}

void Put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); }
void Put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void Put64(std::vector<uint8_t>& bytes, uint32_t at, uint64_t value) { std::memcpy(&bytes[at], &value, 8); }

TEST_F(ExtraMapTest, ASoundBlockLoadsAsChapter127) {
  ExtraMapBlockBuilder builder;
  const std::vector<uint8_t> block = builder.Build();
  ExtraMapBlockBuilder::Store(block);
  EXPECT_TRUE(IsExtraMapBlockValid());
  EXPECT_EQ(ExtraMapDataAddress(), 0u) << "nothing is loaded by the check";

  LoadExtraMapBlock();
  using B = ExtraMapBlockBuilder;
  EXPECT_EQ(AreaWord(0), kExtraChapterAreaAddress + B::kRecordAt);
  const ChapterInfo* info = reinterpret_cast<const ChapterInfo*>(AreaWord(0));
  EXPECT_STREQ(info->name, "X01");
  EXPECT_EQ(info->weather, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(AreaWord(24)), "Far shore");
  // The interface fields after the four addresses, in order.
  const void* fields[] = {&gPlayState,
                          &gMapScreenState,
                          ConsoleAddress<void>(kActiveUnitAddress),
                          gUnitRecords,
                          &gBattleActor,
                          &gBattleTarget,
                          &gStrikeList,
                          gTrapList,
                          PermanentEventFlagsBase(),
                          ChapterEventFlagsBase()};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(AreaWord(32 + 8 * static_cast<uint32_t>(i)), reinterpret_cast<uint64_t>(fields[i]))
        << "field " << i;
  }
  EXPECT_EQ(ReadBitField(gPlayState.packedWord, kPackedExtraMapIdFirst, kPackedExtraMapIdWidth), 7u);

  // The compressed map data goes to the work buffer, where chapter 127's
  // map data is read.
  uint32_t mapOffset;
  uint16_t mapLength;
  std::memcpy(&mapOffset, &block[B::kMapOffsetAt], 4);
  std::memcpy(&mapLength, &block[B::kMapLengthAt], 2);
  EXPECT_EQ(ExtraMapDataAddress(), SaveRamAddress(0x7400 + mapOffset));
  EXPECT_EQ(ExtraMapDataLength(), mapLength);
  EXPECT_NE(ExtraMapRecordAddress(), 0u);
  EXPECT_GT(ExtraMapRecordLength(), 0);
  std::memset(SharedWorkBuffer(), 0, mapLength);
  CopyExtraMapDataToWorkBuffer();
  EXPECT_EQ(std::memcmp(SharedWorkBuffer(), &block[mapOffset], mapLength), 0);
}

// Each damaged block is refused whole: the check answers false and the
// loader leaves chapter 127 without a record.
TEST_F(ExtraMapTest, AHostileBlockLoadsNothing) {
  using B = ExtraMapBlockBuilder;
  constexpr uint64_t kArea = kExtraChapterAreaAddress;
  struct Case {
    const char* name;
    std::function<void(B&)> build;                      // on the builder
    std::function<void(std::vector<uint8_t>&)> damage;  // on the built block
  };
  const Case cases[] = {
      {"length 0", {}, [](auto& b) { Put16(b, B::kLengthAt, 0); }},
      {"length 0xFFFF",
       {},
       [](auto& b) {
         Put16(b, B::kLengthAt, 0xFFFF);
         B::FixChecksum(b);
       }},
      {"length past the block",
       {},
       [](auto& b) {
         Put16(b, B::kLengthAt, 3066);
         B::FixChecksum(b);
       }},
      {"bad checksum", {}, [](auto& b) { b[B::kChecksumAt] ^= 1; }},
      {"wrong magic", {}, [](auto& b) { b[0] = 'Y'; }},
      {"wrong version",
       {},
       [](auto& b) {
         Put32(b, B::kVersionAt, 0x20224);
         B::FixChecksum(b);
       }},
      {"another language", [](B& b) { b.language = 1; }, {}},
      {"map offset past the block",
       {},
       [](auto& b) {
         Put32(b, B::kMapOffsetAt, 3072);
         B::FixChecksum(b);
       }},
      {"map running past the block",
       {},
       [](auto& b) {
         Put16(b, B::kMapLengthAt, 3040);
         B::FixChecksum(b);
       }},
      {"record offset wrapping",
       {},
       [](auto& b) {
         Put32(b, B::kRecordOffsetAt, 0xFFFFFFF0);
         B::FixChecksum(b);
       }},
      {"record length 0",
       {},
       [](auto& b) {
         Put16(b, B::kRecordLengthAt, 0);
         B::FixChecksum(b);
       }},
      {"oversize record",
       [](B& b) { b.editArea = [](std::vector<uint8_t>& area) { area.resize(4097); }; },
       {}},
      {"record address before the area",
       [kArea](B& b) { b.editArea = [kArea](auto& area) { Put64(area, 0, kArea - 0x100); }; },
       {}},
      {"record address in the area's own addresses",
       [kArea](B& b) { b.editArea = [kArea](auto& area) { Put64(area, 0, kArea + 40); }; },
       {}},
      {"record running past the data",
       [kArea](B& b) { b.editArea = [kArea](auto& area) { Put64(area, 0, kArea + B::kAreaBytes - 100); }; },
       {}},
      {"name outside the area",
       [kArea](B& b) { b.editArea = [kArea](auto& area) { Put64(area, B::kRecordAt, kArea + 0x1000); }; },
       {}},
      {"change list past the area",
       [kArea](B& b) { b.editArea = [kArea](auto& area) { Put64(area, 8, kArea + 0x2000); }; },
       {}},
      {"change list without its end",
       [](B& b) {
         b.editArea = [](auto& area) {
           area[B::kChangesAt + 12] = 0;
           area.resize(B::kChangesAt + 20);
         };
       },
       {}},
      {"event data outside the area",
       [](B& b) { b.editArea = [](auto& area) { Put64(area, 16, 0x08000000); }; },
       {}},
      {"title outside the area",
       [kArea](B& b) { b.editArea = [kArea](auto& area) { Put64(area, 24, kArea + 0xFFF); }; },
       {}},
      {"unterminated title",
       [kArea](B& b) {
         b.editArea = [kArea](auto& area) {
           Put64(area, 24, kArea + area.size() - 4);
           for (size_t i = area.size() - 4; i < area.size(); ++i) area[i] = 'a';
         };
       },
       {}},
      {"data too short for the area's addresses",
       [](B& b) { b.editArea = [](auto& area) { area.resize(100); }; },
       {}},
      {"tile set the ROM lacks", [](B& b) { b.tilesetAsset = 40; }, {}},
      {"palette the ROM lacks", [](B& b) { b.paletteAsset = 40; }, {}},
      {"tile configuration the ROM lacks", [](B& b) { b.tileConfigAsset = 40; }, {}},
      {"no tile configuration", [](B& b) { b.tileConfigAsset = 0; }, {}},
      {"map 65 wide", [](B& b) { b.mapWidth = 65; }, {}},
      {"map 0 high", [](B& b) { b.mapHeight = 0; }, {}},
      {"map data short of its cells",
       [](B& b) { b.editMap = [](auto& map) { map.erase(map.end() - 2, map.end()); }; },
       {}},
      {"unknown compression",
       {},
       [](auto& b) {
         uint32_t mapOffset;
         std::memcpy(&mapOffset, &b[B::kMapOffsetAt], 4);
         b[mapOffset] = 0x50;
         B::FixChecksum(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    B builder;
    if (c.build) c.build(builder);
    std::vector<uint8_t> block = builder.Build();
    if (c.damage) c.damage(block);
    B::Store(block);
    std::memset(ExtraMapArea(), 0x5A, 32);
    EXPECT_FALSE(IsExtraMapBlockValid());
    int id = -1;
    EXPECT_FALSE(ReadValidExtraMapId(&id));
    LoadExtraMapBlock();
    EXPECT_EQ(AreaWord(0), 0u);
    EXPECT_EQ(ExtraMapDataAddress(), 0u);
    EXPECT_EQ(ExtraMapRecordLength(), 0);
  }
}

// A compressed stream is read only within the length the header declares
// for it: what lies past it (the rest of the block, or the work buffer
// behind the block) never decides whether the block is sound.
TEST_F(ExtraMapTest, AStreamRunningPastItsLengthIsRefused) {
  using B = ExtraMapBlockBuilder;
  struct Case {
    const char* name;
    uint32_t offsetAt;  // header fields of the stream
    uint32_t lengthAt;
    uint32_t newOffset;  // 0: stays
    uint16_t newLength;
  };
  const Case cases[] = {
      {"map stream past its declared 4 bytes", B::kMapOffsetAt, B::kMapLengthAt, 0, 4},
      {"record stream past the block's end", B::kRecordOffsetAt, B::kRecordLengthAt, 3064, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block = B().Build();
    uint32_t offset;
    uint16_t length;
    std::memcpy(&offset, &block[c.offsetAt], 4);
    std::memcpy(&length, &block[c.lengthAt], 2);
    const std::vector<uint8_t> stream(block.begin() + offset, block.begin() + offset + length);
    if (c.newOffset) {
      // The stream's head ends the block; its rest lies in the work buffer
      // behind the block, as an earlier use of the buffer may leave it.
      std::memcpy(&block[c.newOffset], stream.data(), c.newLength);
      Put32(block, c.offsetAt, c.newOffset);
      Put16(block, B::kLengthAt, static_cast<uint16_t>(c.newOffset + c.newLength - 8));
      std::memcpy(SharedWorkBuffer() + kExtraMapBlockBytes, stream.data() + c.newLength,
                  stream.size() - c.newLength);
    }
    Put16(block, c.lengthAt, c.newLength);
    B::FixChecksum(block);
    B::Store(block);
    EXPECT_FALSE(IsExtraMapBlockValid());
    LoadExtraMapBlock();
    EXPECT_EQ(ExtraMapDataAddress(), 0u);
  }
}

// Saves a suspend on the extra map `id` (or on chapter 3 for -1).
void SaveSuspendOn(int id) {
  gPlayState.chapter = static_cast<uint8_t>(id < 0 ? 3 : kExtraMapChapter);
  WriteBitField(gPlayState.packedWord, kPackedExtraMapIdFirst, kPackedExtraMapIdWidth,
                static_cast<uint32_t>(id < 0 ? 0 : id));
  SaveSuspendedGame(3);
}

TEST_F(ExtraMapTest, AtStartUpASuspendOnAnotherExtraMapIsDropped) {
  struct Case {
    const char* name;
    int suspendMap;  // -1: an ordinary chapter
    int storedMap;   // -1: no sound block
    bool kept;
  };
  const Case cases[] = {
      {"the same map", 7, 7, true},
      {"another map", 7, 8, false},
      {"no map stored", 7, -1, false},
      {"an ordinary chapter", -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormatSaveRam();
    ExtraMapBlockBuilder builder;
    builder.id = static_cast<uint8_t>(c.storedMap < 0 ? 0 : c.storedMap);
    std::vector<uint8_t> block = builder.Build();
    if (c.storedMap < 0) block[0] = 0;
    ExtraMapBlockBuilder::Store(block);
    SaveSuspendOn(c.suspendMap);
    // Before start-up the suspend already counts as none when its map is gone.
    EXPECT_EQ(IsSuspendSaveValid(3), c.kept);
    IsSuspendOnExtraMap();
    EXPECT_EQ(IsSaveBlockValid(3) || IsSaveBlockValid(4), c.kept);
    EXPECT_EQ(IsSuspendSaveValid(3), c.kept);
  }
}

// A newer suspend on a map that is gone is no suspend at all, even with an
// older one on an ordinary chapter behind it.
TEST_F(ExtraMapTest, ANewerSuspendOnAGoneMapHidesTheOlder) {
  ExtraMapBlockBuilder builder;
  ExtraMapBlockBuilder::Store(builder.Build());
  SaveSuspendOn(-1);
  SaveSuspendOn(9);
  EXPECT_FALSE(IsSuspendSaveValid(3));
  SaveSuspendOn(7);
  EXPECT_TRUE(IsSuspendSaveValid(3));
}

// With the chapter assets a ROM holds, a loaded extra map is chapter 127
// for the map code: its record, its map from the work buffer and its map
// changes from the extra chapter area.
class ExtraMapChapterTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    assets_ = AddChapterMap(0, {});
    rom_.Install();
    LoadChapterTable();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
  }
  ChapterInfo assets_{};
};

TEST_F(ExtraMapChapterTest, TheLoadedBlockIsChapter127) {
  ExtraMapBlockBuilder builder;
  builder.mapWidth = 5;
  builder.mapHeight = 2;
  const ChapterInfo assets = assets_;
  builder.editArea = [assets](std::vector<uint8_t>& area) {
    // The record's asset bytes 8..15 name the ROM's tile sets, palette and
    // tile configuration.
    std::memcpy(&area[ExtraMapBlockBuilder::kRecordAt + 8], reinterpret_cast<const uint8_t*>(&assets) + 8, 8);
  };
  ExtraMapBlockBuilder::Store(builder.Build());
  LoadExtraMapBlock();
  const ChapterInfo* info = GetChapterInfo(kExtraMapChapter);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info), kExtraChapterAreaAddress + ExtraMapBlockBuilder::kRecordAt);
  EXPECT_STREQ(info->name, "X01");
  EXPECT_EQ(info->weather, 2);
  EXPECT_EQ(GetChapterMapChanges(kExtraMapChapter),
            ConsoleAddress<void>(kExtraChapterAreaAddress + ExtraMapBlockBuilder::kChangesAt));

  // The resume order: the interface sheet and a suspend save use the work
  // buffer between the load and the map build.
  gPlayState.chapter = kExtraMapChapter;
  std::memset(SharedWorkBuffer(), 0xA5, 0x4000);
  SaveSuspendedGame(3);
  ClearTrapList();
  InitChapterMap(kExtraMapChapter);
  EXPECT_EQ(gBattleMapGrids.width, 5);
  EXPECT_EQ(gBattleMapGrids.height, 2);
  for (int cell = 0; cell < 10; ++cell) EXPECT_EQ(MetatileNumberAt(cell % 5, cell / 5), cell % 8) << cell;
}

}  // namespace
