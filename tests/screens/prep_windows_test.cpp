/*
 * Checks the drawing and loading helpers behind the preparation windows: a box built of sprites,
 * three graphics loaders, the gold amount and the gold indicator. Tests that need ROM data put it
 * into the fixture's builder and install it before calling a helper, which reads the installed
 * image. The results are then read back from the sprite queue, video memory, the palette buffer or
 * the background map.
 */
#include "screens/prep_windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "port/core/memory_map.h"
#include "screens/shop_helpers.h"
#include "tests/harness/encoders.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

class PrepWindowsTest : public InterfaceTest {
 protected:
  // 64 bytes are two 16-colour tiles, and the 32 below are one palette; a palette filled with 0x44
  // reads back as the colour 0x4444.
  static std::vector<uint8_t> PrepWindowsTiles(uint8_t value) { return std::vector<uint8_t>(64, value); }
  static std::vector<uint8_t> PrepWindowsPalette(uint8_t value) { return std::vector<uint8_t>(32, value); }
  static bool Holds(uint32_t address, uint8_t value, int size) {
    const uint8_t* at = ConsoleAddress<const uint8_t>(address);
    for (int i = 0; i < size; ++i) {
      if (at[i] != value) return false;
    }
    return true;
  }
  RomBuilder rom;
};

TEST_F(PrepWindowsTest, TheBoxPutsCornersEdgesAndFillAtTheirTiles) {
  DrawSpriteWindowBox(8, 16, 3, 2, 0xA440);
  // Cells start at -1, so one that gets no sprite fails the comparison. A sprite at (32, 24) with
  // tile 0xA449 lands in row 1, column 3 as 9.
  std::vector<std::vector<int>> tiles(3, std::vector<int>(4, -1));
  for (int layer = 0; layer < 16; ++layer) {
    for (const QueuedSprite& s : QueuedInLayer(layer)) {
      const int column = (s.x - 8) / 8;
      const int row = (s.y - 16) / 8;
      ASSERT_TRUE(row >= 0 && row < 3 && column >= 0 && column < 4);
      tiles[row][column] = s.tileBase - 0xA440;
    }
  }
  const std::vector<std::vector<int>> expected = {{0, 1, 1, 3}, {4, 5, 5, 9}, {10, 11, 11, 13}};
  EXPECT_EQ(tiles, expected);

  ResetSpriteLists();
  // A width of zero or a negative height draws nothing; the lists were reset so that the first
  // box's sprites don't count.
  DrawSpriteWindowBox(8, 16, 0, 2, 0xA440);
  DrawSpriteWindowBox(8, 16, 3, -1, 0xA440);
  for (int layer = 0; layer < 16; ++layer) EXPECT_TRUE(QueuedInLayer(layer).empty());
}

TEST_F(PrepWindowsTest, GraphicsLoadersPutTilesAndPalettesWhereAsked) {
  // Every source has its own fill value, so a loader that reads the wrong one is noticed.
  PutCompressed(rom, kPrepWindowTiles, PrepWindowsTiles(0x11));
  PutCompressed(rom, kPrepFrameSpriteTiles, PrepWindowsTiles(0x22));
  PutCompressed(rom, kMenuSpriteSheet, PrepWindowsTiles(0x33));
  rom.PutBytes(kWindowColorPalettes[0], PrepWindowsPalette(0x44));
  rom.PutBytes(kPrepFrameSpritePalette, PrepWindowsPalette(0x55));
  rom.PutBytes(kMenuSpritePalette, PrepWindowsPalette(0x66));
  ExtendRomPastTables(rom);
  rom.Install();
  gPlayState.gameOptions = 0;  // window colour 0

  LoadPrepWindowGraphics(0x5000, 5);
  EXPECT_TRUE(Holds(0x06005000, 0x11, 64));
  EXPECT_EQ(gPaletteBuffer[5 * 16], 0x4444);

  // Sprite tiles start at 0x06010000 and sprite palettes follow the 16 background ones, so palette
  // 10 begins at colour 416.
  LoadPrepFrameSprites(0x800, 10);
  EXPECT_TRUE(Holds(0x06010800, 0x22, 64));
  EXPECT_EQ(gPaletteBuffer[(16 + 10) * 16], 0x5555);

  // This loader takes a tile number, not a byte offset: 224 * 32 is 0x1C00.
  LoadMenuSpriteGraphics(224, 3);
  EXPECT_TRUE(Holds(0x06010000 + 224 * 32, 0x33, 64));
  EXPECT_EQ(gPaletteBuffer[(16 + 3) * 16], 0x6666);
}

TEST_F(PrepWindowsTest, TheGoldAmountIsPrintedRightAlignedOverClearedRows) {
  rom.Install();
  InitDefaultFont();
  gPlayState.gold = 98765;
  uint16_t* map = BgMapBuffer(0);
  // A nonzero filler tells cells that were cleared from cells never touched.
  for (int i = 0; i < kBgMapEntries; ++i) map[i] = 0x0F0F;
  DrawGoldWindowAmount(map + kGoldAmountRow * 32 + kGoldAmountColumn);
  uint16_t expected[64] = {};
  // The same number printed at the end of a blank two-row map gives the expected cells: column 22
  // is compared with entry 26, column 27 with entry 31.
  PrintNumber(expected + 31, 2, 98765);
  for (int column = 22; column <= kGoldAmountColumn; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(map[kGoldAmountRow * 32 + column], expected[31 - kGoldAmountColumn + column]);
    EXPECT_EQ(map[(kGoldAmountRow + 1) * 32 + column], expected[63 - kGoldAmountColumn + column]);
  }
  EXPECT_EQ(map[kGoldAmountRow * 32 + 21], 0x0F0F);  // six columns only
  EXPECT_EQ(map[kGoldAmountRow * 32 + 28], 0x0F0F);
}

// The gold indicator is a 32 x 16 sprite: its lower half lies a row of 32
// tiles below its upper one, and a sheet of two such rows loads whole.
TEST_F(PrepWindowsTest, TheGoldIndicatorsSheetLoadsBothItsTileRows) {
  constexpr uint32_t kGoldIndicatorTable = 0x08ADD328;
  std::vector<uint8_t> sheet(2 * 32 * 32);
  // Each of the 64 tiles is filled with its own number from 1 to 64, so a missing or misplaced
  // tile shows.
  for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = static_cast<uint8_t>(1 + i / 32);
  const uint32_t at = rom.Add(EncodeLz77(sheet));
  // All five language entries point to one sheet, so the language set doesn't matter.
  for (int language = 0; language < 5; ++language) rom.Put32(kGoldIndicatorTable + 4u * language, at);
  ExtendRomPastTables(rom);
  rom.Install();
  StartPrepGoldIndicator(nullptr, 168, 133, 11);
  const uint8_t* shown = ConsoleAddress<const uint8_t>(kObjVramBase + 0x5800);
  EXPECT_EQ(std::vector<uint8_t>(shown, shown + sheet.size()), sheet);
  EndPrepGoldIndicator();
}

}  // namespace
