// The terrain background: a row's tiles, map and palette where the scene
// shows them, and rows that lead nowhere loading nothing with one log line.
#include "battleanim/battle_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace battle_terrain_test {

// Builds a synthetic ROM holding one well-formed terrain row, then checks the loaders against it.
// SetUp only composes the image; a test may still add rows before Install puts it in place and
// fills the destinations with marker values. The tests then call the loaders and read video
// memory, the BG3 map buffer, the palette buffer and the two upload flags, so a missing write and
// a stray one both show.
constexpr int kTerrainTestRow = 3;
constexpr uint8_t kTerrainTestTileByte = 0x5A;
constexpr uint32_t kTerrainTestTileBytes = 0x8000;  // the whole block, its last tile included
constexpr uint32_t kTerrainTestNotCompressed = 0x08200000;
// Lies above every generated map entry and colour (the largest colour is 0x7BDE), so it cannot be
// mistaken for loaded data.
constexpr uint16_t kTerrainTestUntouched = 0xBEEF;

// A row is three 32-bit words, hence 12 bytes: row 3 starts 36 bytes into the table.
uint32_t TerrainTestRowAddress(int n) { return kBattleTerrainTableAddress + 12u * static_cast<uint32_t>(n); }

uint16_t TerrainTestMapEntry(int i) { return static_cast<uint16_t>(0x100 + i); }
// Gives each of the 64 colours its own value, so a shifted copy fails: colour 1 is 0x0421, colour
// 31 is 1 and colour 32 is 0x0422.
uint16_t TerrainTestColour(int i) { return static_cast<uint16_t>(0x0421 * (i % 31) + i / 31); }

class BattleTerrainTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    const std::vector<uint8_t> tiles(kTerrainTestTileBytes, kTerrainTestTileByte);
    std::vector<uint8_t> map(2 * kBattleTerrainMapColumns * kBattleTerrainMapRows);
    for (size_t i = 0; i < map.size() / 2; ++i) {
      // Low byte first, as the console reads 16-bit values.
      map[2 * i] = static_cast<uint8_t>(TerrainTestMapEntry(static_cast<int>(i)));
      map[2 * i + 1] = static_cast<uint8_t>(TerrainTestMapEntry(static_cast<int>(i)) >> 8);
    }
    std::vector<uint8_t> colours(4 * kPaletteBytes);
    for (size_t i = 0; i < colours.size() / 2; ++i) {
      colours[2 * i] = static_cast<uint8_t>(TerrainTestColour(static_cast<int>(i)));
      colours[2 * i + 1] = static_cast<uint8_t>(TerrainTestColour(static_cast<int>(i)) >> 8);
    }
    // Add returns the address of each compressed block, so the blocks must be placed before the
    // row that points to them.
    good = {rom.Add(EncodeLz77(tiles)), rom.Add(EncodeLz77(map)), rom.Add(EncodeLz77(colours))};
    rom.PutRecord(TerrainTestRowAddress(kTerrainTestRow), good);
    // Stored low byte first, the word begins with 0x78, while an LZ77 header begins with 0x10.
    rom.Put32(kTerrainTestNotCompressed, 0x12345678);
  }

  // Call it after the last PutRecord. The markers go in after the ROM and before any loader runs.
  void Install() {
    rom.Install();
    FillBgMap(BgMapBuffer(3), kTerrainTestUntouched);
    for (uint16_t& colour : gPaletteBuffer) colour = kTerrainTestUntouched;
    BgMapUploadFlags() = 0;
    PaletteUploadRequest() = 0;
  }

  static const uint8_t* Vram(uint32_t address) { return ConsoleAddress<const uint8_t>(address); }
  // Samples the start of each destination rather than all of it. Video memory is compared with 0
  // because Install puts no marker there.
  static bool NothingLoaded() {
    return Vram(kBattleTerrainTilesAddress)[0] == 0 && BgMapBuffer(3)[0] == kTerrainTestUntouched &&
           gPaletteBuffer[kBattleTerrainPaletteBank * kColorsPerPalette] == kTerrainTestUntouched &&
           gPaletteBuffer[0] == kTerrainTestUntouched && BgMapUploadFlags() == 0 &&
           PaletteUploadRequest() == 0;
  }

  RomBuilder rom;
  // Kept so that a bad row can borrow valid addresses and be wrong in one field only.
  BattleTerrainRow good{};
};

TEST_F(BattleTerrainTest, ARowLoadsTilesMapAndPaletteWhereTheSceneShowsThem) {
  Install();
  LoadBattleTerrain(kTerrainTestRow);
  EXPECT_EQ(Vram(kBattleTerrainTilesAddress)[0], kTerrainTestTileByte);
  EXPECT_EQ(Vram(0x0600FFDF)[0], kTerrainTestTileByte);
  // The source fills these 32 bytes with 0x5A too, so zeros here show that the load leaves the
  // last tile blank.
  for (uint32_t at = 0x0600FFE0; at < 0x06010000; ++at) EXPECT_EQ(Vram(at)[0], 0) << "the last tile is blank";
  const uint16_t* map = BgMapBuffer(3);
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      const bool inside = row < kBattleTerrainMapRows && column < kBattleTerrainMapColumns;
      // The source map is packed at its own width while the buffer is 32 entries wide. Adding
      // 0x6000 raises the palette bank in the top four bits by 6: entry 0 goes from 0x100 to
      // 0x6100.
      const uint16_t expected =
          inside
              ? static_cast<uint16_t>(TerrainTestMapEntry(row * kBattleTerrainMapColumns + column) + 0x6000)
              : kTerrainTestUntouched;
      ASSERT_EQ(map[row * 32 + column], expected) << row << "," << column;
    }
  }
  for (int i = 0; i < 4 * kColorsPerPalette; ++i) {
    EXPECT_EQ(gPaletteBuffer[kBattleTerrainPaletteBank * kColorsPerPalette + i], TerrainTestColour(i)) << i;
  }
  EXPECT_EQ(gPaletteBuffer[kBattleTerrainPaletteBank * kColorsPerPalette - 1], kTerrainTestUntouched);
  EXPECT_EQ(gPaletteBuffer[0], 0) << "the backdrop";
  // One bit per background, so bit 3 asks for the BG3 map alone.
  EXPECT_EQ(BgMapUploadFlags(), 1 << 3);
  EXPECT_EQ(PaletteUploadRequest(), 1);
}

TEST_F(BattleTerrainTest, ThePaletteAloneLeavesTheRestAndTheUploadToTheCaller) {
  Install();
  LoadBattleTerrainPalette(kTerrainTestRow);
  EXPECT_EQ(gPaletteBuffer[kBattleTerrainPaletteBank * kColorsPerPalette + 5], TerrainTestColour(5));
  EXPECT_EQ(gPaletteBuffer[0], kTerrainTestUntouched);
  EXPECT_EQ(BgMapBuffer(3)[0], kTerrainTestUntouched);
  EXPECT_EQ(Vram(kBattleTerrainTilesAddress)[0], 0);
  EXPECT_EQ(PaletteUploadRequest(), 0);
}

// Hostile rows: each loads nothing; one line is logged for all of them.
struct BattleTerrainBadRow {
  const char* name;
  // Zero-based, one less than the background number: number 0 becomes -1 and number 255 becomes
  // 254.
  int n;
  uint32_t tiles, map, palette;  // 1: the good row's address
};

TEST_F(BattleTerrainTest, RowsThatLeadNowhereLoadNothingWithOneLogLine) {
  const BattleTerrainBadRow cases[] = {
      {"tiles address 0", 10, 0, 1, 1},
      {"map outside the ROM", 11, 1, 0x09FFFFF0, 1},
      {"palette not compressed", 12, 1, 1, kTerrainTestNotCompressed},
      {"a row of words from another table", 13, 0x00000101, 0x08000000, 0xFFFFFFFF},
      {"background number 0", -1, 1, 1, 1},
      {"background number 255, past the ROM", 254, 1, 1, 1},
  };
  for (const BattleTerrainBadRow& c : cases) {
    // Row -1 would be written before the table, and writing row 254 would stretch the ROM over the
    // very row that must lie outside it.
    if (c.n < 0 || c.n == 254) continue;
    rom.PutRecord(TerrainTestRowAddress(c.n),
                  BattleTerrainRow{c.tiles == 1 ? good.tiles : c.tiles, c.map == 1 ? good.map : c.map,
                                   c.palette == 1 ? good.palette : c.palette});
  }
  Install();
  ASSERT_LT(rom.Size(), TerrainTestRowAddress(254) - kRomBase) << "row 254 lies past the installed ROM";
  StderrCapture capture;
  // Nothing is reset between cases, so a stray write in one also fails those after it. Six cases
  // with five calls each must still produce a single newline in the log.
  for (const BattleTerrainBadRow& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BattleTerrainRowOf(c.n), nullptr);
    LoadBattleTerrain(c.n);
    LoadBattleTerrainPalette(c.n);
    LoadBattleTerrainTiles(c.n);
    LoadBattleTerrainMap(c.n);
    EXPECT_TRUE(NothingLoaded());
  }
  const std::string log = capture.Take();
  EXPECT_NE(log.find("battle terrain"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(BattleTerrainRowOf(kTerrainTestRow), nullptr) << "good rows still load";
}

}  // namespace battle_terrain_test
