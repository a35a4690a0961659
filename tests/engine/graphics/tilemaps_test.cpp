#include "engine/graphics/tilemaps.h"

#include <cstring>
#include <string>
#include <vector>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

using TilemapsBytes = std::vector<uint8_t>;

class TilemapsTest : public ConsoleTest {};

struct TilemapsMapBuffer {
  uint16_t entries[32 * 32] = {};
  uint16_t At(int x, int y) const { return entries[y * 32 + x]; }
};

TEST_F(TilemapsTest, ClippedTileNumbersSkipCellsOutsideTheMap) {
  struct Case {
    int x, y;
    int firstVisibleX, firstVisibleY, firstTile;  // what lands at the first visible cell
    int visibleColumns, visibleRows;
  };
  // A 4 x 3 rectangle from tile 100.
  const Case cases[] = {
      {0, 0, 0, 0, 100, 4, 3},  {-2, 0, 0, 0, 102, 2, 3},  {30, 0, 30, 0, 100, 2, 3},
      {0, -2, 0, 0, 108, 4, 1}, {0, 30, 0, 30, 100, 4, 2}, {-4, 0, 0, 0, 0, 0, 0},
      {32, 5, 0, 0, 0, 0, 0},   {-1, -1, 0, 0, 105, 3, 2},
  };
  for (const Case& c : cases) {
    TilemapsMapBuffer map;
    PutTileIndexRectClipped(map.entries, c.x, c.y, 100, 4, 3);
    int written = 0;
    for (uint16_t entry : map.entries) written += entry != 0;
    EXPECT_EQ(written, c.visibleColumns * c.visibleRows) << c.x << "," << c.y;
    if (written != 0) {
      EXPECT_EQ(map.At(c.firstVisibleX, c.firstVisibleY), c.firstTile) << c.x << "," << c.y;
    }
  }
  TilemapsMapBuffer plain;
  PutTileIndexRect(plain.entries, 7, 3, 2);
  EXPECT_EQ(plain.At(2, 1), 7 + 3 + 2);
}

TEST_F(TilemapsTest, SpriteSheetFramesArePickedByColumnAndRowAndClipped) {
  // A sheet of 8 x 4 frames of 4 x 2 entries; entry value = sheet column + 100 x sheet row.
  std::vector<uint16_t> sheet(32 * 8);
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 32; ++column)
      sheet[row * 32 + column] = static_cast<uint16_t>(column + 100 * row);
  }
  TilemapsMapBuffer map;
  PutTilemapClipped(map.entries, 30, -1, 0x1000, 4, 2, sheet.data(), 10);  // column 2, row 1
  EXPECT_EQ(map.At(30, 0), 0x1000 + 8 + 100 * 3);  // the frame's second row, first columns
  EXPECT_EQ(map.At(31, 0), 0x1000 + 9 + 100 * 3);
  int written = 0;
  for (uint16_t entry : map.entries) written += entry != 0;
  EXPECT_EQ(written, 2);
}

TEST_F(TilemapsTest, HeaderSheetFramesAreReadBottomUp) {
  // A 32-wide, 4-row sheet of 2 x 2 frames; stored row s holds 1000 x s + column.
  std::vector<uint8_t> sheet(2 + 32 * 4 * 2);
  sheet[0] = 31;
  sheet[1] = 3;
  for (int s = 0; s < 4; ++s) {
    for (int column = 0; column < 32; ++column) {
      const uint16_t value = static_cast<uint16_t>(1000 * s + column);
      std::memcpy(&sheet[2 + 2 * (s * 32 + column)], &value, 2);
    }
  }
  TilemapsMapBuffer map;
  PutTilemapWithHeaderClipped(map.entries, 5, 6, 1, 2, 2, sheet.data(), 17);  // column 1, row 1
  // Frame start: entry 2 + 32 x 2 = stored row 2, column 2; its last row (stored 3) goes on top.
  EXPECT_EQ(map.At(5, 6), 1 + 3000 + 2);
  EXPECT_EQ(map.At(6, 6), 1 + 3000 + 3);
  EXPECT_EQ(map.At(5, 7), 1 + 2000 + 2);
}

TEST_F(TilemapsTest, BlocksFillCopyAndStampIntoThirtyTwoWideMaps) {
  TilemapsMapBuffer map;
  FillTileBlock(&map.entries[33], 0, 0, 9);
  int filled = 0;
  for (uint16_t entry : map.entries) filled += entry == 9;
  EXPECT_EQ(filled, 1);
  FillTileBlock(&map.entries[0], 2, 1, 4);  // 3 x 2 cells
  EXPECT_EQ(map.At(2, 1), 4);
  EXPECT_EQ(map.At(3, 1), 0);

  TilemapsMapBuffer copy;
  CopyTilemapBlock(map.entries, copy.entries, 0, 5);
  CopyTilemapBlock(map.entries, copy.entries, 5, -1);
  EXPECT_EQ(copy.At(0, 0), 0);
  CopyTilemapBlock(map.entries, copy.entries, 2, 2);
  EXPECT_EQ(copy.At(1, 1), 4);
  EXPECT_EQ(copy.At(2, 1), 0);

  // A 2 x 3 block stored bottom row first: stored row s, column c = 10 s + c.
  const uint8_t block[2 + 12] = {1, 2, 0, 0, 1, 0, 10, 0, 11, 0, 20, 0, 21, 0};
  TilemapsMapBuffer stamped;
  CopyTileBlockWithBase(&stamped.entries[32 * 4 + 3], block, 0xFFFF);
  EXPECT_EQ(stamped.At(3, 6), 0xFFFF);  // bottom row: stored 0, column 0, plus -1 wrapping
  EXPECT_EQ(stamped.At(4, 4), 21 - 1);  // top row: stored row 2
  EXPECT_EQ(stamped.At(5, 4), 0);

  const uint16_t entries[3] = {1, 2, 3};
  uint16_t added[3] = {};
  CopyTilemapAddingBase(entries, added, 3, 0x100);  // an odd byte still takes a whole entry
  EXPECT_EQ(added[1], 0x102);
  EXPECT_EQ(added[2], 0);
}

}  // namespace
