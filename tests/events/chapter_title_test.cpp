// The chapter title card: the palette source its flags choose, the title
// images and plate in video RAM, their tile maps, and the title a save or
// the running game shows.
#include "events/chapter_title.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/text/font.h"
#include "flow/world_map.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kTitleTables = 0x08A90AD0;
constexpr uint32_t kPlate = 0x08A9BBD4;
constexpr uint32_t kPaletteArea = 0x08A99800;  // covers every source the flags choose
constexpr uint32_t kPaletteAreaEnd = 0x08A99C00;
constexpr int kImageBytes = 96;

class ChapterTitleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    SetLanguage(0);
  }

  // An image whose every byte names its id and language.
  static std::vector<uint8_t> Image(int id, int language) {
    std::vector<uint8_t> bytes(kImageBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(id * 3 + language * 101 + i);
    return bytes;
  }

  // A title table per language holding the images of `ids`.
  void PutTitleTables(const std::vector<int>& ids, int languages = 2) {
    for (int language = 0; language < languages; ++language) {
      const uint32_t table = rom_.Allocate(12 * kTitleIdCount);
      rom_.Put32(kTitleTables + 4 * language, table);
      for (const int id : ids) rom_.Put32(table + 12 * id, rom_.Add(EncodeLz77(Image(id, language))));
    }
  }

  static const uint8_t* Vram(int tile) { return ConsoleAddress<const uint8_t>(kVramBase + 32u * tile); }
  static bool VramHolds(int tile, const std::vector<uint8_t>& bytes) {
    return std::memcmp(Vram(tile), bytes.data(), bytes.size()) == 0;
  }

  RomBuilder rom_;
};

// The palette source by flags: 0x80, then 0x08, then 0x10 choose a fixed
// source; otherwise bits 5-6 pick one of four in the set bit 0x04 chooses.
// Bits 0x01 and 0x02 then move back 384 bytes or on 32.
TEST_F(ChapterTitleTest, PaletteSourceByFlags) {
  for (uint32_t at = kPaletteArea; at < kPaletteAreaEnd; at += 2) {
    rom_.Put16(at, static_cast<uint16_t>((at - kPaletteArea) / 2));
  }
  rom_.Install();
  struct Case {
    const char* name;
    int flags;
    uint32_t source;
  };
  const Case cases[] = {
      {"none", 0x00, 0x08A999E0},
      {"0x80", 0x80, 0x08A999E0},
      {"0x80 before 0x08", 0x88, 0x08A999E0},
      {"0x08", 0x08, 0x08A99B20},
      {"0x08 before 0x10", 0x18, 0x08A99B20},
      {"0x08 ignores bits 5-6 and 0x04", 0x6C, 0x08A99B20},
      {"0x10", 0x10, 0x08A999E0},
      {"0x10 ignores bits 5-6 and 0x04", 0x74, 0x08A999E0},
      {"first set, second", 0x20, 0x08A99A20},
      {"first set, third", 0x40, 0x08A99A60},
      {"first set, fourth", 0x60, 0x08A99AA0},
      {"second set", 0x04, 0x08A99A60},
      {"second set, fourth", 0x64, 0x08A99B20},
      {"back 384", 0x01, 0x08A99860},
      {"on 32", 0x02, 0x08A99A00},
      {"0x08 on 32", 0x0A, 0x08A99B40},
      {"0x80 back 384 and on 32", 0x83, 0x08A99880},
      {"second set, third, back 384", 0x45, 0x08A99960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int bank : {5, 20}) {
      std::memset(gPaletteBuffer, 0xEE, sizeof gPaletteBuffer);
      LoadChapterTitlePalette(c.flags, bank);
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(gPaletteBuffer[16 * bank + i], (c.source - kPaletteArea) / 2 + i) << "bank " << bank;
      }
      EXPECT_EQ(gPaletteBuffer[16 * bank - 1], 0xEEEE);
      EXPECT_EQ(gPaletteBuffer[16 * bank + 16], 0xEEEE);
    }
  }
}

TEST_F(ChapterTitleTest, PaletteOutsideTheRomOrBankLoadsNothing) {
  rom_.Put32(0x08A90000, 1);  // the ROM ends before the colours
  rom_.Install();
  std::memset(gPaletteBuffer, 0xEE, sizeof gPaletteBuffer);
  for (const auto& [flags, bank] : {std::pair{0, 5}, std::pair{0, -1}, std::pair{0, 32}}) {
    SCOPED_TRACE(bank);
    StderrCapture log;
    LoadChapterTitlePalette(flags, bank);
    EXPECT_NE(log.Take().find("LoadChapterTitlePalette"), std::string::npos);
  }
  for (const uint16_t colour : gPaletteBuffer) ASSERT_EQ(colour, 0xEEEE);
}

// Ids are compared unsigned: anything outside 0..264, -1 included, shows
// the image of id 84.
TEST_F(ChapterTitleTest, TitleImageByIdAndLanguage) {
  PutTitleTables({0, 5, kTitleIdNone, 264});
  rom_.Install();
  struct Case {
    int id, language, shown;
  };
  const Case cases[] = {
      {0, 0, 0},
      {5, 0, 5},
      {5, 1, 5},
      {264, 1, 264},
      {84, 0, 84},
      {265, 0, kTitleIdNone},
      {1000, 1, kTitleIdNone},
      {-1, 0, kTitleIdNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id) + " language " + std::to_string(c.language));
    SetLanguage(c.language);
    LoadChapterTitleImage(640, c.id);
    EXPECT_TRUE(VramHolds(640, Image(c.shown, c.language)));
    EXPECT_EQ(gChapterTitleBaseTile, 640);
  }
}

TEST_F(ChapterTitleTest, TileAboveTheBaseRangeLoadsThereAndKeepsTheLowBits) {
  PutTitleTables({7}, 1);
  rom_.Install();
  LoadChapterTitleImage(0x4A0, 7);
  EXPECT_TRUE(VramHolds(0x4A0, Image(7, 0)));
  EXPECT_EQ(gChapterTitleBaseTile, 0xA0);

  std::vector<uint16_t> map(65, 0xBEEF);
  BuildChapterTitleTilemap(map.data(), 5);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(map[i], 0x5000 | (0xA0 + i)) << i;
  EXPECT_EQ(map[64], 0xBEEF);
}

TEST_F(ChapterTitleTest, TitleWithoutDataLoadsNothingAndLogs) {
  PutTitleTables({5}, 1);  // language 1 has no table; id 6 no entry
  rom_.Install();
  struct Case {
    const char* name;
    int id, language, tile;
  };
  const Case cases[] = {
      {"no image", 6, 0, 640},
      {"no table for the language", 5, 1, 640},
      {"tile below video RAM", 5, 0, -1},
      {"tile past video RAM", 5, 0, 3072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(ConsoleAddress(kVramBase + 32 * 640), 0xCD, kImageBytes);
    SetLanguage(c.language);
    StderrCapture log;
    LoadChapterTitleImage(c.tile, c.id);
    EXPECT_NE(log.Take().find("LoadChapterTitleImage"), std::string::npos);
    EXPECT_EQ(Vram(640)[0], 0xCD);
    EXPECT_EQ(gChapterTitleBaseTile, c.tile & 0x3FF);
  }
}

TEST_F(ChapterTitleTest, PlateAndItsMap) {
  std::vector<uint8_t> plate(160);
  for (size_t i = 0; i < plate.size(); ++i) plate[i] = static_cast<uint8_t>(0xA5 ^ i);
  rom_.PutBytes(kPlate, EncodeLz77(plate));
  rom_.Install();

  LoadChapterTitlePlate(768);
  EXPECT_TRUE(VramHolds(768, plate));
  EXPECT_EQ(gChapterTitlePlateBaseTile, 768);

  std::vector<uint16_t> map(129, 0xBEEF);
  BuildTitlePlateTilemap(map.data(), 3);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(map[i], 0x3000 | (768 + i)) << i;
  EXPECT_EQ(map[128], 0xBEEF);

  // The title map keeps its own base, set even when the image is missing.
  {
    StderrCapture log;
    LoadChapterTitleImage(512, 1);
  }
  std::vector<uint16_t> title(64);
  BuildChapterTitleTilemap(title.data(), 2);
  EXPECT_EQ(title[0], 0x2200);
  BuildTitlePlateTilemap(map.data(), 3);
  EXPECT_EQ(map[0], 0x3300);
}

class ChapterTitleIdTest : public ChapterTitleTest {
 protected:
  void SetUp() override {
    ChapterTitleTest::SetUp();
    for (const auto& [chapter, title] : kTitles) {
      gChapterAvailable[chapter] = 1;
      gChapterTable[chapter].titleId = static_cast<uint8_t>(title);
    }
  }

  static void SetCurrentNode(int node) {
    std::memset(GetWorldMapState().nodeStates, 0, kWorldMapNodeCount);
    if (node >= 0) GetWorldMapState().nodeStates[node] = kWorldMapNodeShown | kWorldMapNodeMarked;
  }

  // Chapters 4, 7, 24, 18 and 57 play at the first, second, fifth, eighth
  // and ninth places (nodes 4, 6, 15, 22, 28); 10 at node 9, no place; 40
  // and 50 at the special nodes; 12 at no node.
  static constexpr std::pair<int, int> kTitles[] = {{4, 14},  {7, 17},  {10, 20}, {12, 22}, {18, 28},
                                                    {20, 30}, {24, 34}, {40, 50}, {50, 60}, {57, 67}};
};

TEST_F(ChapterTitleIdTest, SaveTitleByFlags) {
  EXPECT_EQ(ChapterTitleIdForSave(nullptr), kTitleIdNone);
  struct Case {
    int chapter, flags, want;
  };
  const Case cases[] = {
      {10, 0x00, 20}, {10, 0x04, kTitleIdPostGame}, {10, 0x20, kTitleIdEnding}, {10, 0x24, kTitleIdPostGame},
      {20, 0x48, 30},  // other flags change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " flags " + std::to_string(c.flags));
    PlayState state{};
    state.chapter = static_cast<uint8_t>(c.chapter);
    state.flags = static_cast<uint8_t>(c.flags);
    EXPECT_EQ(ChapterTitleIdForSave(&state), c.want);
  }
}

// A chapter at one of the nine places shows the place's title, except on
// the current node outside the post-game.
TEST_F(ChapterTitleIdTest, PlaceTitlesAgainstTheCurrentNode) {
  EXPECT_EQ(GetSaveChapterTitleId(nullptr), kTitleIdNone);
  struct Case {
    const char* name;
    int chapter, flags, current, want;
  };
  const Case cases[] = {
      {"place, no current node", 4, 0x00, -1, 70},
      {"place, another node current", 4, 0x00, 6, 70},
      {"place on the current node", 4, 0x00, 4, 14},
      {"post-game place on the current node", 4, 0x04, 4, 70},
      {"ending state is no post-game", 4, 0x20, 4, 14},
      {"second place", 7, 0x00, -1, 71},
      {"fifth place, post-game on the current node", 24, 0x04, 15, 74},
      {"eighth place", 18, 0x00, -1, 77},
      {"ninth place", 57, 0x00, 4, 78},
      {"chapters 37-45 play at a special node, no place", 40, 0x00, -1, 50},
      {"chapters 47-55 likewise", 50, 0x04, 27, 60},
      {"node that is no place", 10, 0x04, -1, 20},
      {"chapter without a node", 12, 0x00, -1, 22},
      {"chapter without a node, post-game", 12, 0x04, 4, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCurrentNode(c.current);
    PlayState state{};
    state.chapter = static_cast<uint8_t>(c.chapter);
    state.flags = static_cast<uint8_t>(c.flags);
    EXPECT_EQ(GetSaveChapterTitleId(&state), c.want);
  }
}

}  // namespace
