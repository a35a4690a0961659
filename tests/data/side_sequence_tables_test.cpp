#include "data/side_sequence_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "data/rom_table_finder.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/side_sequence_rom.h"

namespace {

using side_sequence_rom::MotionSpoil;

const RomTableRow& SideSequenceTablesRow(const std::string& name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (kRomTableRows[n].name == name) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << name;
  return kRomTableRows[0];
}

// Finds the row in the installed ROM and builds its destination as start-up
// does; the number of matches.
int SideSequenceTablesFind(const std::string& name) {
  const RomTableRow& row = SideSequenceTablesRow(name);
  const RomTableResult result = FindRomTable(row);
  row.build(result.matches == 1 ? ConsoleAddress<const uint8_t>(result.address) : nullptr);
  return result.matches;
}

class SideSequenceTablesTest : public ConsoleTest {};

// Rows 2-7 of the motion table are taken from the one place the ROM holds
// rows 0 and 1 followed by six pixel orders (3 = 4 = 5, 2 = 7); a second
// copy, a row that misses a pixel, rows that should be equal and differ, or
// a changed row 1 leave them empty.
TEST_F(SideSequenceTablesTest, MotionRowsAreFoundOnlyWhereTheTableIsWhole) {
  struct Case {
    const char* name;
    MotionSpoil spoil;
    uint32_t second;  // a second copy's address; 0 none
    int matches;
  };
  const Case cases[] = {
      {"placed on a halfword", MotionSpoil::kNone, 0, 1},
      {"two copies", MotionSpoil::kNone, 0x08300000, 2},
      {"a row that is no permutation", MotionSpoil::kRowNotAPermutation, 0, 0},
      {"rows 3 and 4 differ", MotionSpoil::kRowsThreeAndFourDiffer, 0, 0},
      {"row 1 changed", MotionSpoil::kRowOneChanged, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    const std::vector<uint8_t> table = side_sequence_rom::MotionTable(c.spoil);
    rom.PutBytes(0x08200002, table);
    if (c.second) rom.PutBytes(c.second, table);
    rom.Install();
    EXPECT_EQ(SideSequenceTablesFind("dragon motion rows"), c.matches);
    const DragonMotionRow row6 = DragonMotionRowOf(6);
    EXPECT_EQ(row6.count, c.matches == 1 ? 64 : 0);
    if (c.matches != 1) continue;
    for (int r = 2; r <= 7; ++r) {
      const DragonMotionRow row = DragonMotionRowOf(r);
      for (int i = 0; i < 64; ++i) {
        int x = 0, y = 0;
        side_sequence_rom::MotionPixel(r, i, &x, &y);
        ASSERT_EQ(row.pairs[i].x, x) << r << " " << i;
        ASSERT_EQ(row.pairs[i].y, y) << r << " " << i;
      }
    }
  }
  EXPECT_EQ(DragonMotionRowOf(8).count, 0);
  EXPECT_EQ(DragonMotionRowOf(-1).count, 0);
}

// The self-thunder's sixteen frames are taken from the one table with the
// first frame's graphics and maps, the two palettes and the end record.
TEST_F(SideSequenceTablesTest, SelfThunderFramesAreFoundByTheirFirstFrameAndPalettes) {
  struct Case {
    const char* name;
    uint32_t spoilAddress;  // a word changed after placing; 0 none
    uint32_t spoilValue;
    int matches;
  };
  constexpr uint32_t kTable = 0x08200000;
  const Case cases[] = {
      {"placed", 0, 0, 1},
      {"frame 14 with the first palette", kTable + 20 * 14 + 16, 0x08A3FC7C, 0},
      {"no end record", kTable + 20 * 16, 4, 0},
      {"frame 3 lasting 5", kTable + 20 * 3, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    const side_sequence_rom::SelfThunderFrameAddresses at =
        side_sequence_rom::PutSelfThunderTable(rom, kTable, 0x08210000);
    if (c.spoilAddress) rom.Put32(c.spoilAddress, c.spoilValue);
    rom.Install();
    EXPECT_EQ(SideSequenceTablesFind("self-thunder frames"), c.matches);
    for (int i = 0; i < kSelfThunderBgFrameCount; ++i) {
      const SelfThunderBgFrame& f = gSelfThunderBgFrames[i];
      EXPECT_EQ(f.duration, c.matches == 1 ? 4 : 0) << i;
      EXPECT_EQ(f.gfx, c.matches == 1 ? at.gfx[i] : 0u) << i;
      EXPECT_EQ(f.farMap, c.matches == 1 ? at.farMap[i] : 0u) << i;
    }
  }
}

}  // namespace
