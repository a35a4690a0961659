#include "data/rom_table_finder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rules/map_sprites.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/rom_builder.h"

namespace {

using map_sprite_rom::Record;
using Records = std::array<Record, map_sprite_rom::kRecordCount>;

constexpr uint32_t kTableAddress = 0x08200000;

const RomTableRow& MapSpriteRow() {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == "map sprites") return kRomTableRows[n];
  }
  ADD_FAILURE() << "no map-sprite row";
  return kRomTableRows[0];
}

class RomTableFinderTest : public ConsoleTest {};

TEST_F(RomTableFinderTest, OneTableIsFoundAndItsNativeRecordsBuilt) {
  RomBuilder rom;
  const Records records = map_sprite_rom::PutFullTable(rom, kTableAddress);
  rom.Install();

  const RomTableResult result = FindRomTable(MapSpriteRow());
  EXPECT_EQ(result.matches, 1);
  EXPECT_EQ(result.address, kTableAddress);

  StderrCapture capture;
  EXPECT_EQ(FindRomTables(), 1) << "only the map-sprite table is placed";
  const std::string log = capture.Take();
  EXPECT_NE(log.find("map sprites at 0x08200000"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

  EXPECT_EQ(gMapSpriteTableFound, 1);
  for (int id = 0; id < kMapSpriteTableCount; ++id) {
    SCOPED_TRACE(testing::Message() << "id " << id);
    const Record& want = records[static_cast<size_t>(id)];
    EXPECT_EQ(gMapSpriteTable[id].value, want.value);
    EXPECT_EQ(gMapSpriteTable[id].sizeKind, want.sizeKind);
    EXPECT_EQ(gMapSpriteTable[id].pictures, reinterpret_cast<const void*>(uintptr_t{want.address}));
  }
}

TEST_F(RomTableFinderTest, TwoCopiesOrNoneLeaveTheTableMissingWithOneLine) {
  struct Case {
    const char* name;
    int copies;
    int matches;
    const char* logged;
  };
  const Case cases[] = {
      {"no table", 0, 0, "map sprites not found"},
      {"two copies", 2, 2, "map sprites ambiguous"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    if (c.copies > 0) map_sprite_rom::PutFullTable(rom, kTableAddress);
    if (c.copies > 1) map_sprite_rom::PutFullTable(rom, kTableAddress + 0x10000);
    rom.Install();
    gMapSpriteTableFound = 1;
    gMapSpriteTable[5].sizeKind = 7;

    EXPECT_EQ(FindRomTable(MapSpriteRow()).matches, c.matches);
    StderrCapture capture;
    EXPECT_EQ(FindRomTables(), 0);
    const std::string log = capture.Take();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(gMapSpriteTableFound, 0);
    EXPECT_EQ(gMapSpriteTable[5].sizeKind, 0) << "the native records are cleared";
    ResetMapSpriteCache();
    EXPECT_EQ(GetMapSpriteTile(1), kMapSpriteTileNone);
  }
}

TEST_F(RomTableFinderTest, NearMissesAreNotTaken) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, Records&)> spoil;
  };
  const Case cases[] = {
      {"id 0 is not 16x32", [](RomBuilder&, Records& r) { r[0].sizeKind = 0; }},
      {"id 1 is not 16x16", [](RomBuilder&, Records& r) { r[1].sizeKind = 2; }},
      {"id 11 is not 32x32", [](RomBuilder&, Records& r) { r[11].sizeKind = 1; }},
      {"id 93 is not 16x32", [](RomBuilder&, Records& r) { r[93].sizeKind = 0; }},
      {"id 102 is not 16x16", [](RomBuilder&, Records& r) { r[102].sizeKind = 3; }},
      {"address past the ROM", [](RomBuilder&, Records& r) { r[40].address = 0x09FFFFF0; }},
      {"address outside the ROM region", [](RomBuilder&, Records& r) { r[40].address = 0x02000000; }},
      {"pictures of the wrong size for their kind",
       [](RomBuilder& rom, Records& r) { r[11].address = map_sprite_rom::AddPictures(rom, 1, 11); }},
      {"not a compression header",
       [](RomBuilder& rom, Records& r) {
         rom.Put32(r[40].address, (3u * 128 << 8) | 0x40);  // kind 4
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    Records records = map_sprite_rom::PutFullTable(rom, kTableAddress);
    c.spoil(rom, records);
    map_sprite_rom::PutTable(rom, kTableAddress, records);
    rom.Install();
    EXPECT_EQ(FindRomTable(MapSpriteRow()).matches, 0);
  }
}

TEST_F(RomTableFinderTest, RecordsTheFingerprintLeavesOpenDoNotSpoilIt) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, Records&)> change;
  };
  const Case cases[] = {
      {"a record without pictures", [](RomBuilder&, Records& r) { r[40].address = 0; }},
      {"an unknown kind pointing anywhere",
       [](RomBuilder&, Records& r) {
         r[40].sizeKind = 9;
         r[40].address = 0x02000000;
       }},
      {"raw pictures",
       [](RomBuilder& rom, Records& r) { r[40].address = map_sprite_rom::AddPictures(rom, 0, 40, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    Records records = map_sprite_rom::PutFullTable(rom, kTableAddress);
    c.change(rom, records);
    map_sprite_rom::PutTable(rom, kTableAddress, records);
    rom.Install();
    const RomTableResult result = FindRomTable(MapSpriteRow());
    EXPECT_EQ(result.matches, 1);
    EXPECT_EQ(result.address, kTableAddress);
  }
}

TEST_F(RomTableFinderTest, ATableEndingAtTheLastRomByteIsFound) {
  RomBuilder rom;
  map_sprite_rom::PutFullTable(rom, kTableAddress);
  rom.Install();
  // The image ends right after the table: the last record is the ROM's end.
  ASSERT_EQ(rom.Bytes().size(), kTableAddress - 0x08000000u + 8u * map_sprite_rom::kRecordCount);
  EXPECT_EQ(FindRomTable(MapSpriteRow()).matches, 1);
}

}  // namespace
