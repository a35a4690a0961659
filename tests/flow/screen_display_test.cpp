// Tile blocks from the ROM onto a background's map: placed from a row on,
// and left out when they would not fit or hold less than they declare.
#include "flow/screen_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/shadows.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kBlock = 0x08300000;

// A block of width x height entries 1, 2, 3, ...; `declared` overrides its
// size bytes, `cut` drops entries from its end.
std::vector<uint8_t> Block(int width, int height, int cut = 0) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int i = 1; i <= width * height - cut; ++i) {
    bytes.push_back(static_cast<uint8_t>(i));
    bytes.push_back(0);
  }
  return EncodeLz77(bytes);
}

class ScreenDisplayTest : public ConsoleTest {};

TEST_F(ScreenDisplayTest, TileBlocksGoFromTheirRowOnOrNotAtAll) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    int row;
    bool placed;
  };
  const Case cases[] = {
      {"row 0", Block(3, 2), 0, true},
      {"row 7", Block(3, 2), 7, true},
      {"ending at the last row", Block(3, 2), 30, true},
      {"reaching past the last row", Block(3, 2), 31, false},
      {"shorter than it declares", Block(3, 2, 1), 7, false},
      {"nothing but a header", EncodeLz77(std::vector<uint8_t>{}), 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    rom.PutBytes(kBlock, c.block);
    rom.Install();
    uint16_t* map = BgMapBuffer(1);
    FillBgMap(map, 0x7777);
    LoadRomTileBlockAt(kBlock, 1, c.row, 0x100);
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 32; ++column) {
        const bool inside = c.placed && row >= c.row && row < c.row + 2 && column < 3;
        const int stored = 1 - (row - c.row);  // blocks hold their bottom row first
        const int want = inside ? 0x100 + stored * 3 + column + 1 : 0x7777;
        ASSERT_EQ(map[row * 32 + column], want) << row << "," << column;
      }
    }
  }
}

// A per-language table whose entry holds no address: the entry is what is
// missing, and the log names where it lies, not the address 0 it holds (a
// picture at 0 is never read, nor logged).
std::string gScreenDisplayLog;
void KeepScreenDisplayLog(const char* line) { gScreenDisplayLog += std::string(line) + "\n"; }

TEST_F(ScreenDisplayTest, AnEmptyTableEntryIsLoggedWhereItLies) {
  constexpr uint32_t kTable = 0x08F1C0E0;  // an address no other case reads
  RomBuilder rom;
  rom.Put32(kTable, 0);
  rom.Put32(kTable + 4, kBlock);
  rom.PutBytes(kBlock, Block(3, 2));
  rom.Install();
  gScreenDisplayLog.clear();
  SetLogSink(KeepScreenDisplayLog);
  const uint32_t none = RomAddressAt(kTable);
  const bool decompressed = DecompressRomData(none, kEwramBase);
  const uint32_t next = RomAddressAt(kTable + 4);
  SetLogSink(nullptr);
  EXPECT_EQ(none, 0u);
  EXPECT_FALSE(decompressed);
  EXPECT_EQ(next, kBlock) << "the next entry reads as it stands";
  EXPECT_NE(gScreenDisplayLog.find("0x08F1C0E0"), std::string::npos) << gScreenDisplayLog;
  EXPECT_EQ(gScreenDisplayLog.find("0x00000000"), std::string::npos) << gScreenDisplayLog;
}

// The same blocks stored as they stand: read in place, and left out when
// they would not fit the map.
TEST_F(ScreenDisplayTest, PlainTileBlocksAreReadInPlace) {
  struct Case {
    const char* name;
    int row;
    bool placed;
  };
  const Case cases[] = {
      {"row 7", 7, true},
      {"reaching past the last row", 31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = {2, 1};
    for (int i = 1; i <= 6; ++i) {
      bytes.push_back(static_cast<uint8_t>(i));
      bytes.push_back(0);
    }
    RomBuilder rom;
    rom.PutBytes(kBlock, bytes);
    rom.Install();
    uint16_t* map = BgMapBuffer(1);
    FillBgMap(map, 0x7777);
    LoadRomPlainTileBlockAt(kBlock, 1, c.row, 0x100);
    EXPECT_EQ(map[c.row * 32], c.placed ? 0x100 + 4 : 0x7777) << "the top row holds the block's second";
    if (c.placed) {
      EXPECT_EQ(map[(c.row + 1) * 32 + 2], 0x100 + 3);
    }
  }
}

}  // namespace
