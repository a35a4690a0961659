// The battle platform table, found in a synthetic ROM by the names of its
// 115 rows and the addresses of rows 0, 1 and 114: any name field and row
// size, one copy only, and near-misses that must not count.
#include "data/battle_platform_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/rom_table_finder.h"
#include "port/core/memory_map.h"
#include "tests/harness/battle_platform_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// Looks the finder row up by name, so the tests don't depend on its place in kRomTableRows.
// ADD_FAILURE records the failure without leaving the function, so row 0 is returned to keep the
// reference valid.
const RomTableRow& PlatformFinderRow() {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::strcmp(kRomTableRows[n].name, "battle platforms") == 0) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no finder row for the platforms";
  return kRomTableRows[0];
}

class BattlePlatformTableTest : public ConsoleTest {
 protected:
  // Finds the table as start-up does and builds the rows.
  RomTableResult Find() {
    // The ROM must be installed before the search, so whatever a test puts into rom_ has to be
    // there before it calls Find.
    rom_.Install();
    const RomTableResult result = FindRomTable(PlatformFinderRow());
    // Only a single match hands its address to build. None or several pass null, after which the
    // tests expect BattlePlatformRow to give null even for row 0.
    PlatformFinderRow().build(result.matches == 1 ? ConsoleAddress<const uint8_t>(result.address) : nullptr);
    return result;
  }

  static uint32_t PlatformRowAt(int row, int rowBytes = platform_rom::kRowBytes) {
    return platform_rom::kTableAddress + static_cast<uint32_t>(row * rowBytes);
  }

  RomBuilder rom_;
};

// Spot checks along the list: a name lost or added would shift those after it, so the check at
// index 114 also guards the middle.
TEST_F(BattlePlatformTableTest, TheNamesAreTheRowsInOrder) {
  EXPECT_STREQ(kBattlePlatformNames[0], "heichi1");
  EXPECT_STREQ(kBattlePlatformNames[28], "kowaretakabe");
  EXPECT_STREQ(kBattlePlatformNames[34], "tuusintougi1");
  EXPECT_STREQ(kBattlePlatformNames[104], "fune1");
  EXPECT_STREQ(kBattlePlatformNames[114], "mizuiumi1");
  EXPECT_EQ(kBattlePlatformKnownRows[2].row, 114);
}

TEST_F(BattlePlatformTableTest, APlacedTableIsFoundWithAnyNameFieldAndRowSize) {
  struct Case {
    int nameBytes;
    int rowBytes;
  };
  // After the name come two 4-byte pointers. 16/24 and 20/28 therefore fill the row exactly, while
  // 16/28 leaves 4 spare bytes and 32/52 and 16/36 leave 12.
  const Case cases[] = {{16, 24}, {16, 28}, {20, 28}, {32, 52}, {16, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nameBytes << "/" << c.rowBytes);
    // GoogleTest calls SetUp once per test, so it is repeated here for each case, and a fresh
    // builder drops the table placed by the case before.
    SetUp();
    rom_ = RomBuilder();
    platform_rom::PutTable(rom_, kBattlePlatformNames, platform_rom::kTableAddress, c.nameBytes, c.rowBytes);
    const RomTableResult result = Find();
    EXPECT_EQ(result.matches, 1);
    EXPECT_EQ(result.address, platform_rom::kTableAddress);
    for (int row : {0, 1, 57, 114}) {
      const BattlePlatformEntry* entry = BattlePlatformRow(row);
      // Leaves the test on null, because the next lines read through the pointer.
      ASSERT_NE(entry, nullptr);
      EXPECT_STREQ(entry->name, kBattlePlatformNames[row]);
      // Entry 3 of the 16-bit colours is bytes 6 and 7 of the palette.
      EXPECT_EQ(reinterpret_cast<const uint16_t*>(entry->palette)[3], platform_rom::Colour(row, 3));
    }
    EXPECT_EQ(BattlePlatformRow(0)->tiles, ConsoleAddress<const uint8_t>(0x08EE0C00));
    EXPECT_EQ(BattlePlatformRow(114)->palette, ConsoleAddress<const uint8_t>(0x08EF2EF8));
    // Valid rows are 0 to 114; these two lie just outside either end.
    EXPECT_EQ(BattlePlatformRow(-1), nullptr);
    EXPECT_EQ(BattlePlatformRow(115), nullptr);
  }
}

TEST_F(BattlePlatformTableTest, TwoCopiesAreAmbiguousAndGiveNoTable) {
  platform_rom::PutTable(rom_, kBattlePlatformNames);
  platform_rom::PutTable(rom_, kBattlePlatformNames, platform_rom::kTableAddress + 0x10000);
  const RomTableResult result = Find();
  // The search counts both copies instead of stopping at the first, which is how Find knows to
  // build nothing.
  EXPECT_EQ(result.matches, 2);
  EXPECT_EQ(BattlePlatformRow(0), nullptr);
}

// Each spoils one thing of a table that is otherwise found.
TEST_F(BattlePlatformTableTest, NearMissesAreNotTheTable) {
  struct Case {
    const char* what;
    std::function<void(RomBuilder&)> spoil;
  };
  // Offsets inside a row. The lambdas hold them by reference, which works because they run only
  // within this test.
  const uint32_t name = 0;
  const uint32_t tiles = platform_rom::kNameBytes;
  const uint32_t palette = tiles + 4;
  // Byte 15 is the last of a 16-byte name field, so an 'x' there leaves no room for the
  // terminator. The last three cases change one pointer in a row whose address the finder knows.
  const Case cases[] = {
      {"a name of row 60", [&](RomBuilder& r) { r.PutText(PlatformRowAt(60) + name, "kawa2"); }},
      {"a name not ended", [&](RomBuilder& r) { r.Put8(PlatformRowAt(12) + 15, 'x'); }},
      {"a byte after a name", [&](RomBuilder& r) { r.Put8(PlatformRowAt(70) + 12, 'x'); }},
      {"tiles not at a header", [&](RomBuilder& r) { r.Put32(PlatformRowAt(80) + tiles, 0x08000100); }},
      {"a palette past the ROM", [&](RomBuilder& r) { r.Put32(PlatformRowAt(50) + palette, 0x09FFFFF0); }},
      {"row 0's tiles", [&](RomBuilder& r) { r.Put32(PlatformRowAt(0) + tiles, 0x08EE1464); }},
      {"row 1's palette", [&](RomBuilder& r) { r.Put32(PlatformRowAt(1) + palette, 0x08EE1444); }},
      {"row 114's tiles", [&](RomBuilder& r) { r.Put32(PlatformRowAt(114) + tiles, 0x08EE1464); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    rom_ = RomBuilder();
    platform_rom::PutTable(rom_, kBattlePlatformNames);
    // Spoiling comes after PutTable, which would otherwise write over it, and before Find installs
    // the ROM.
    c.spoil(rom_);
    EXPECT_EQ(Find().matches, 0);
    EXPECT_EQ(BattlePlatformRow(0), nullptr);
  }
}

TEST_F(BattlePlatformTableTest, TilesThatUnpackPastFourKilobytesAreNotATableRow) {
  platform_rom::PutTable(rom_, kBattlePlatformNames);
  // A compression header: type 0x10, then the unpacked size in three bytes, low byte first. 01 10
  // 00 is 0x1001, or 4097, one byte over the 4096 limit.
  const uint32_t big = rom_.Add(std::vector<uint8_t>{0x10, 0x01, 0x10, 0x00, 0, 0, 0, 0});
  // The rest of the table stays intact, so the size behind row 33's tiles is the only reason to
  // refuse it.
  rom_.Put32(PlatformRowAt(33) + platform_rom::kNameBytes, big);
  EXPECT_EQ(Find().matches, 0);
}

}  // namespace
