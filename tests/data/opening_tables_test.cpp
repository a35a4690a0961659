// The opening's tables: its own data's counts and the backdrop's two row
// tables that the start-up finder locates in the ROM.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/opening_data.h"
#include "data/rom_table_finder.h"
#include "flow/opening.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/opening_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rom_table_log.h"

namespace {

// Looks a row up by its name; a miss records a failure and falls back to row 0, since a reference
// has to be returned.
const RomTableRow& OpeningFinderRow(const std::string& name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (kRomTableRows[n].name == name) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << name;
  return kRomTableRows[0];
}

const RomTableRow& TilesRow() { return OpeningFinderRow("opening backdrop row tiles"); }
const RomTableRow& MapsRow() { return OpeningFinderRow("opening backdrop row maps"); }

TEST(OpeningDataTest, StarsComeInAppearanceOrderWithVariantsTheirTypeHas) {
  // Equal frames are allowed, so stars may appear together, but the frame never goes back from one
  // entry to the next.
  int previous = 0;
  for (const OpeningStar& star : OpeningStarList) {
    EXPECT_GE(star.frame, previous);
    previous = star.frame;
    // Fatal, because the type is the index into kOpeningStarTypes on the next line.
    ASSERT_LT(star.type, kOpeningStarTypeCount);
    EXPECT_LT(star.variant, kOpeningStarTypes[star.type].variantCount);
  }
  EXPECT_EQ(OpeningStarList[0].frame, 29);
  EXPECT_EQ(OpeningStarList[kOpeningStarCount - 1].frame, 142);
}

TEST(OpeningDataTest, TextScenesGetFasterAndLoadOnePortraitPerPlate) {
  // A start value above the first scene's period; from then on a scene's period must be strictly
  // below the one before.
  int previousPeriod = 1000;
  for (const OpeningTextScene& scene : kOpeningTextScenes) {
    EXPECT_LT(scene.period, previousPeriod);
    previousPeriod = scene.period;
    ASSERT_GE(scene.plates, 2);
    ASSERT_LE(scene.plates, kOpeningPortraitSlotCount);
    // The filled slots come first: with two plates, slots 0 and 1 need a sheet and the rest must
    // have none.
    for (int slot = 0; slot < kOpeningPortraitSlotCount; ++slot)
      EXPECT_EQ(scene.portraits[slot].sheet1 != 0, slot < scene.plates) << "slot " << slot;
  }
}

class OpeningRowTablesTest : public ConsoleTest {};

TEST_F(OpeningRowTablesTest, PlacedTablesAreFoundAndBuilt) {
  RomBuilder rom;
  opening_rom::PutBackdropTables(rom);
  rom.Install();
  const RomTableResult tiles = FindRomTable(TilesRow());
  EXPECT_EQ(tiles.matches, 1);
  EXPECT_EQ(tiles.address, opening_rom::kTilesTable);
  const RomTableResult maps = FindRomTable(MapsRow());
  EXPECT_EQ(maps.matches, 1);
  EXPECT_EQ(maps.address, opening_rom::kMapsTable);

  StderrCapture capture;
  FindRomTables();
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "opening backdrop row tiles"), RomTableLogged::kFound) << log;
  EXPECT_EQ(RomTableLoggedState(log, "opening backdrop row maps"), RomTableLogged::kFound) << log;
  // Rows 0 and 99 are the ends of the tables. Row 50 is compared with the word in the ROM itself,
  // 4 * 50 = 200 bytes in, to show that the rows between are copied too.
  EXPECT_EQ(OpeningBackdropRowTiles[0], 0x08B6A550u);
  EXPECT_EQ(OpeningBackdropRowTiles[99], 0x08B85C4Cu);
  EXPECT_EQ(OpeningBackdropRowMaps[0], 0x08B6A97Cu);
  EXPECT_EQ(OpeningBackdropRowMaps[99], 0x08B8607Cu);
  EXPECT_EQ(OpeningBackdropRowMaps[50],
            ReadUnaligned32(ConsoleAddress<const uint8_t>(opening_rom::kMapsTable + 200)));
}

TEST_F(OpeningRowTablesTest, TwoCopiesOrNoneLeaveBlankRowsWithOneLine) {
  for (const int copies : {0, 2}) {
    SCOPED_TRACE(copies);
    RomBuilder rom;
    if (copies > 0) opening_rom::PutBackdropTables(rom);
    // The second pair goes to other addresses, 0x400 bytes apart; a table of 100 rows takes 400
    // bytes.
    if (copies > 1) opening_rom::PutBackdropTables(rom, 0x08310000, 0x08310400);
    rom.Install();
    // Valid-looking rows are left behind so that the blank rows at the end prove a clearing.
    OpeningBackdropRowTiles[3] = 0x08B6A550;
    OpeningBackdropRowMaps[3] = 0x08B6A97C;
    StderrCapture capture;
    FindRomTables();
    const std::string log = capture.Take();
    const RomTableLogged logged = copies == 0 ? RomTableLogged::kMissing : RomTableLogged::kAmbiguous;
    EXPECT_EQ(RomTableLoggedState(log, "opening backdrop row tiles"), logged) << log;
    EXPECT_EQ(RomTableLoggedState(log, "opening backdrop row maps"), logged) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(OpeningBackdropRowTiles[3], 0u);
    EXPECT_EQ(OpeningBackdropRowMaps[3], 0u);
  }
}

TEST_F(OpeningRowTablesTest, NearMissesAreNotTaken) {
  struct Case {
    const char* name;
    bool tiles;  // which table the change spoils
    // Overwrites words of tables already placed, so it has to run after PutBackdropTables and
    // before Install.
    std::function<void(RomBuilder&)> spoil;
  };
  const uint32_t tilesTable = opening_rom::kTilesTable;
  const uint32_t mapsTable = opening_rom::kMapsTable;
  // Offsets are 4 bytes a row: 396 is row 99 and 200 is row 50. The replaced first and last rows
  // differ by 4 bytes from the expected addresses. In the third case the tile row is given the
  // address of the first map row.
  const Case cases[] = {
      {"tiles: another first row", true, [=](RomBuilder& rom) { rom.Put32(tilesTable, 0x08B6A554); }},
      {"tiles: another last row", true, [=](RomBuilder& rom) { rom.Put32(tilesTable + 396, 0x08B85C48); }},
      {"tiles: a row not at a compression header", true,
       [=](RomBuilder& rom) { rom.Put32(tilesTable + 200, 0x08B6A97C); }},
      {"tiles: a row larger than its slot", true,
       [=](RomBuilder& rom) {
         // The size bytes 04 04 00 make 0x404, or 1028 bytes.
         rom.Put32(tilesTable + 200, rom.Add(std::vector<uint8_t>{0x10, 0x04, 0x04, 0}));
       }},
      {"maps: another first row", false, [=](RomBuilder& rom) { rom.Put32(mapsTable, 0x08B6A980); }},
      {"maps: a row outside the ROM", false,
       [=](RomBuilder& rom) { rom.Put32(mapsTable + 200, 0x02000000); }},
      {"maps: a row at an odd address", false,
       [=](RomBuilder& rom) { rom.Put32(mapsTable + 200, 0x08B6A97D); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    opening_rom::PutBackdropTables(rom);
    c.spoil(rom);
    rom.Install();
    // The tables are judged apart: the one left intact is still found.
    EXPECT_EQ(FindRomTable(TilesRow()).matches, c.tiles ? 0 : 1);
    EXPECT_EQ(FindRomTable(MapsRow()).matches, c.tiles ? 1 : 0);
  }
}

}  // namespace
