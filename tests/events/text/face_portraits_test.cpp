/*
 * Checks how portraits are written into background maps and how small portraits reach sprite
 * memory. The map tests start from a map filled with a marker, let the drawing function write to
 * it, and then compare single cells, so a cell that was skipped can be told from one cleared to 0.
 * The portrait tests also read back tiles and palette colours, whose expected values are derived
 * from the face id or from data the test puts into the ROM image.
 */
#include "events/text/face_portraits.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/display/palette.h"
#include "tests/events/face_fixture.h"

namespace {

// Differs from 0 and from the map entries expected here, so a cell still holding it was not
// written.
constexpr uint16_t kFacePortraitsUntouched = 0xEEEE;

// Rows are 32 entries apart, the width of a background map, so a cell is at row * 32 + column.
std::array<uint16_t, 32 * 12> FreshMap() {
  std::array<uint16_t, 32 * 12> map;
  map.fill(kFacePortraitsUntouched);
  return map;
}

TEST(FaceTileLayout, NormalAndMirroredMaps) {
  struct Cell {
    int row, column, tile;  // tile -1: untouched, -2: zero
  };
  // The sheet is 32 tiles wide, so one row down adds 32. Rows 0 to 3 start at tile 0 in column 2,
  // and row 3 column 9 is 3 * 32 + 7 = 103. Rows 4 to 7 start at tile 8 in that column, rows 8 and
  // 9 at 16, with column 6 continuing at 80.
  const Cell normal[] = {
      {0, 0, -2},  {0, 1, -2},  {0, 2, 0},   {0, 8, 6},   {0, 9, -1},  {0, 10, -2}, {1, 2, 32},
      {3, 9, 103}, {4, 2, 8},   {5, 9, 47},  {5, 11, -2}, {6, 0, 20},  {6, 1, 21},  {6, 2, 72},
      {6, 9, 79},  {6, 10, 22}, {6, 11, 23}, {7, 0, 52},  {7, 5, 107}, {7, 11, 55}, {8, 0, 84},
      {8, 2, 16},  {8, 6, 80},  {8, 11, 87}, {9, 0, 116}, {9, 3, 49},  {9, 9, 115}, {9, 11, 119},
  };
  auto map = FreshMap();
  BuildFaceTileLayout(map.data(), 0x1200, 0);
  for (const Cell& c : normal) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    const uint16_t want = c.tile == -1   ? kFacePortraitsUntouched
                          : c.tile == -2 ? 0
                                         : static_cast<uint16_t>(0x1200 + c.tile);
    EXPECT_EQ(map[static_cast<size_t>(c.row * 32 + c.column)], want);
  }
  EXPECT_EQ(map[12], kFacePortraitsUntouched) << "nothing past column 11";

  // Column c shows the tile that column 11 - c has in the normal map, with the horizontal flip bit
  // 0x400: row 6 column 0 takes 23 from column 11.
  const Cell mirrored[] = {
      {0, 2, 7},  {0, 8, 1},   {0, 9, -1}, {0, 0, -2}, {1, 2, 39}, {1, 9, 32},
      {6, 0, 23}, {6, 11, 20}, {8, 0, 87}, {8, 2, 83}, {8, 9, 16}, {9, 11, 116},
  };
  map = FreshMap();
  BuildFaceTileLayout(map.data(), 0x1200, 1);
  for (const Cell& c : mirrored) {
    SCOPED_TRACE(testing::Message() << "mirrored row " << c.row << " column " << c.column);
    const uint16_t want = c.tile == -1   ? kFacePortraitsUntouched
                          : c.tile == -2 ? 0
                                         : static_cast<uint16_t>((0x1200 + c.tile) | 0x400);
    EXPECT_EQ(map[static_cast<size_t>(c.row * 32 + c.column)], want);
  }
}

using FacePortraitsTest = FaceTest;

TEST_F(FacePortraitsTest, SmallPortraitOnABackgroundMap) {
  for (int mirrored : {0, 1}) {
    SCOPED_TRACE(mirrored);
    auto map = FreshMap();
    LoadFaceToBg(3, map.data(), 0x140, 5, mirrored);
    EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06000000 + 32 * 0x140), 3 + 1) << "small portrait tiles";
    EXPECT_EQ(gPaletteBuffer[5 * 16 + 1], 3 + 1);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        // Mirroring reverses the columns and flips each tile. Row 1 column 0 then uses tile 7, and
        // its entry is 0x5000 + 0x147 + 0x400 = 0x5547.
        const int tile = row * 4 + (mirrored ? 3 - column : column);
        EXPECT_EQ(map[static_cast<size_t>(row * 32 + column)],
                  (5 << 12 | (0x140 + tile)) | (mirrored ? 0x400 : 0));
      }
      EXPECT_EQ(map[static_cast<size_t>(row * 32 + 4)], kFacePortraitsUntouched);
    }
  }
}

TEST_F(FacePortraitsTest, SpecialSmallPortraitsAndBadIds) {
  std::vector<uint8_t> tiles(512, 0x5A);
  rom_.PutBytes(0x087AAE00, tiles);
  std::vector<uint8_t> colours(32, 0x11);
  rom_.PutBytes(0x087AB220, colours);
  rom_.Install();
  LoadMiniFaceToObj(0x7F01, 0x40, 4);
  RunVramTransferQueue();
  // The 512 bytes are 16 tiles, laid out as two sheet rows of eight. 0x400 is one row down and
  // 0x80 four tiles across.
  for (uint32_t offset : {0u, 0x400u, 0x80u, 0x480u}) {
    EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06010000 + 32 * 0x40 + offset), 0x5A);
  }
  EXPECT_EQ(gPaletteBuffer[(16 + 4) * 16], 0x1111);

  StderrCapture capture;
  for (int id : {0x7F08, 0x7EFF, 0, 200}) {
    SCOPED_TRACE(id);
    auto map = FreshMap();
    LoadFaceToBg(id, map.data(), 0x140, 5, 0);
    EXPECT_EQ(map[0], kFacePortraitsUntouched);
  }
  EXPECT_NE(capture.Take().find("outside"), std::string::npos);
}

TEST_F(FacePortraitsTest, APortraitOnABackgroundMap) {
  // A 10 x 6 portrait map block: width - 1, height - 1, then entries n.
  std::vector<uint8_t> block = {9, 5};
  for (int n = 0; n < 60; ++n) {
    block.push_back(static_cast<uint8_t>(n));
    block.push_back(0);
  }
  rom_.PutBytes(0x087B6A2C, block);
  rom_.Install();
  auto map = FreshMap();
  DrawFaceOnBg(map.data(), 4, 0x100, 3);
  const int base = 3 << 12 | 0x100;
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06000000 + 32 * 0x100), 4);
  // Map row 1 is block row 5 - 1 = 4, so column 1 reads entry 4 * 10 + 1 = 41.
  EXPECT_EQ(map[32 + 1], base + 41) << "the block's rows are stored bottom first";
  const int mouthRow = faces_[4].mouthY, mouthX = faces_[4].mouthX;
  // The mouth overwrites the block's entries with four columns and two rows of sheet tiles, from
  // 28 to 28 + 32 + 3 = 63.
  EXPECT_EQ(map[static_cast<size_t>(mouthRow * 32 + mouthX - 1)], base + 28);
  EXPECT_EQ(map[static_cast<size_t>((mouthRow + 1) * 32 + mouthX + 2)], base + 63);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(map[static_cast<size_t>(row * 32)], 0);
    EXPECT_EQ(map[static_cast<size_t>(row * 32 + 9)], 0);
  }
  EXPECT_EQ(map[5 * 32], base + 0) << "row 5 keeps its edges";

  map = FreshMap();
  DrawFaceOnBg(map.data(), 0, 0x100, 3);
  EXPECT_EQ(map[0], kFacePortraitsUntouched);
}

}  // namespace
