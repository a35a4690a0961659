/*
 * Checks the engine's graphics helpers and the small utilities beside them: decompression, tile
 * and tilemap copies, interpolation, number and string formatting, a checksum and sound panning.
 * Each test builds its input so that an entry or byte tells where it came from, runs one helper
 * into emulated console memory or a 32 x 32 map, then reads single cells back. Zeros, or a fill
 * such as 0xEE or 0x77, mark what must stay untouched, so a write in the wrong place shows up as
 * well as a missing one. Messages on stderr are part of the result for decompression: accepted
 * streams are silent and refused ones are not.
 */
#include "engine/graphics.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

class GraphicsTest : public ConsoleTest {};

// Tiles with runs and repeats, so every encoder has something to do.
Bytes TileData(size_t size, uint32_t seed) {
  // The seed is fixed, so a test sees the same bytes on every run.
  std::mt19937 random(seed);
  Bytes bytes(size);
  // In each 64 bytes the first 24 are a run of 0x11 and the other 40 are values from 0 to 5. 0xEE
  // therefore never occurs in the data, and the tests can use it as a marker for bytes not
  // written.
  for (size_t i = 0; i < size; ++i) bytes[i] = i % 64 < 24 ? 0x11 : static_cast<uint8_t>(random() % 6);
  return bytes;
}

TEST_F(GraphicsTest, DecompressesEveryKindIntoRamAndVram) {
  const Bytes plain = TileData(1536, 3);
  struct Kind {
    const char* name;
    Bytes stream;
    size_t size;         // bytes produced
    uint32_t sizeField;  // the header's size: raw data count their header
  };
  const Kind kinds[] = {
      {"raw", EncodeRaw(plain), 1536, 1540},
      {"raw halfwords", EncodeRaw(std::span(plain).first(1534)), 1534, 1538},
      {"lz77", EncodeLz77(plain), 1536, 1536},
      {"huffman 4", EncodeHuffman(plain, 4), 1536, 1536},
      {"huffman 8", EncodeHuffman(plain, 8), 1536, 1536},
      {"run-length", EncodeRunLength(plain), 1536, 1536},
  };
  RomBuilder rom;
  std::vector<uint32_t> addresses;
  for (const Kind& kind : kinds) addresses.push_back(rom.Add(kind.stream));
  rom.Install();
  const uint32_t destinations[] = {kEwramBase + 0x1000, kVramBase + 0x8000};
  for (size_t k = 0; k < std::size(kinds); ++k) {
    const void* source = ConsoleAddress(addresses[k]);
    // The halfword stream holds 1534 bytes, which is even but no multiple of 4, so only that many
    // may be compared.
    const size_t size = kinds[k].name == std::string("raw halfwords") ? 1534 : plain.size();
    // Both raw kinds begin with "ra"; the second letter is needed because "run-length" starts with
    // an r too. Their size field includes the 4-byte header, so 1536 bytes of data read as 1540.
    EXPECT_EQ(CompressedDataSize(source),
              kinds[k].name[0] == 'r' && kinds[k].name[1] == 'a' ? size + 4 : size);
    for (uint32_t destination : destinations) {
      uint8_t* out = ConsoleAddress(destination);
      // The fill goes 8 bytes beyond the longest output, so that byte 1536 can show a write past
      // the end.
      std::memset(out, 0xEE, plain.size() + 8);
      StderrCapture capture;
      Decompress(source, out);
      EXPECT_EQ(capture.Take(), "") << kinds[k].name;
      EXPECT_EQ(std::memcmp(out, plain.data(), size), 0)
          << kinds[k].name << " at " << std::hex << destination;
      EXPECT_EQ(out[plain.size()], 0xEE) << kinds[k].name << " wrote past its size";
    }
  }
}

TEST_F(GraphicsTest, DecompressionThatWouldLeaveVideoRamIsRefused) {
  const Bytes plain = TileData(256, 5);
  for (const Bytes& stream : {EncodeRaw(plain), EncodeLz77(plain), EncodeRunLength(plain)}) {
    // Only 128 bytes remain before the end of video RAM, while each stream unpacks to 256.
    uint8_t* out = ConsoleAddress(kVramBase + kVramSize - 128);
    std::memset(out, 0xEE, 128);
    StderrCapture capture;
    Decompress(stream.data(), out);
    EXPECT_NE(capture.Take(), "");
    // This byte lies inside video RAM, so finding the marker here means the stream was refused
    // before its first byte and not cut short at the border.
    EXPECT_EQ(out[0], 0xEE);
  }
}

TEST_F(GraphicsTest, UnknownKindWritesNothing) {
  // The payload starts with 1, so a plain copy would be seen at out[0], which is 0 beforehand.
  const uint8_t stream[8] = {0x40, 4, 0, 0, 1, 2, 3, 4};
  uint8_t* out = ConsoleAddress(kEwramBase);
  StderrCapture capture;
  Decompress(stream, out);
  EXPECT_NE(capture.Take(), "");
  EXPECT_EQ(out[0], 0);
}

TEST_F(GraphicsTest, CopyDataTakesHalfwordsUnlessTheSizeIsAWholeBlock) {
  Bytes source(64);
  // Values start at 1, so no source byte can be mistaken for untouched memory.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
  uint8_t* out = ConsoleAddress(kEwramBase);
  CopyData(source.data(), out, 7);  // three halfwords: the odd byte is left
  EXPECT_EQ(out[5], 6);
  EXPECT_EQ(out[6], 0);
  CopyData(source.data(), out, 64);
  EXPECT_EQ(std::memcmp(out, source.data(), 64), 0);
}

TEST_F(GraphicsTest, TileRowsLandInVideoRamRowsOf32Tiles) {
  // Two rows of three tiles, at 32 bytes for a 4-bit tile: 192 bytes, 96 in each row.
  Bytes tiles(2 * 3 * 32);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i * 7 + 1);
  uint8_t* vram = ConsoleAddress(kVramBase);
  CopyTileRowsFast(tiles.data(), vram, 3, 2);
  EXPECT_EQ(std::memcmp(vram, tiles.data(), 96), 0);
  // A video RAM row is 32 tiles x 32 bytes = 1024 bytes, so the second source row skips ahead to
  // there. A copy without that skip would leave tiles[96], which is 161, at vram[96].
  EXPECT_EQ(std::memcmp(vram + 1024, tiles.data() + 96, 96), 0);
  EXPECT_EQ(vram[96], 0);
}

TEST_F(GraphicsTest, BitmapBecomesFourBitTilesRowOfTilesByRowOfTiles) {
  // 2 x 2 tiles: pixel (x, y) = (x + 3y) & 15, with high bits that must be dropped.
  Bytes bitmap(16 * 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) bitmap[y * 16 + x] = static_cast<uint8_t>(0x30 | ((x + 3 * y) & 15));
  }
  Bytes tiles(4 * 32);
  ConvertBitmapToTiles(bitmap.data(), tiles.data(), 2, 2);
  for (int tile = 0; tile < 4; ++tile) {
    for (int row = 0; row < 8; ++row) {
      for (int px = 0; px < 8; ++px) {
        const int x = (tile % 2) * 8 + px;
        const int y = (tile / 2) * 8 + row;
        // A tile takes 32 bytes, a row in it 4, and two pixels share a byte with the left one in
        // the low half. Tile 3, row 2, px 5 is byte 96 + 8 + 2 = 106, high half; it stands for
        // bitmap pixel (13, 10), so 13 + 30 = 43, and 43 & 15 = 11.
        const uint8_t packed = tiles[tile * 32 + row * 4 + px / 2];
        EXPECT_EQ(px % 2 ? packed >> 4 : packed & 15, (x + 3 * y) & 15) << tile << " " << row << " " << px;
      }
    }
  }
}

// A map of 32 x 32 entries stored row by row. It starts out zeroed, and the tests count nonzero
// entries to find how many cells were written.
struct MapBuffer {
  uint16_t entries[32 * 32] = {};
  uint16_t At(int x, int y) const { return entries[y * 32 + x]; }
};

TEST_F(GraphicsTest, ClippedTileNumbersSkipCellsOutsideTheMap) {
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
    MapBuffer map;
    // Tile numbers follow the unclipped rectangle, so hidden cells still use up theirs. At (-1,
    // -1) one row of 4 and one column are hidden: the first visible tile is 100 + 4 + 1 = 105, and
    // 3 x 2 cells remain.
    PutTileIndexRectClipped(map.entries, c.x, c.y, 100, 4, 3);
    int written = 0;
    for (uint16_t entry : map.entries) written += entry != 0;
    EXPECT_EQ(written, c.visibleColumns * c.visibleRows) << c.x << "," << c.y;
    if (written != 0) {
      EXPECT_EQ(map.At(c.firstVisibleX, c.firstVisibleY), c.firstTile) << c.x << "," << c.y;
    }
  }
  MapBuffer plain;
  // Three columns by two rows from tile 7; the last cell, (2, 1), is one full row and two columns
  // on.
  PutTileIndexRect(plain.entries, 7, 3, 2);
  EXPECT_EQ(plain.At(2, 1), 7 + 3 + 2);
}

TEST_F(GraphicsTest, SpriteSheetFramesArePickedByColumnAndRowAndClipped) {
  // A sheet of 8 x 4 frames of 4 x 2 entries; entry value = sheet column + 100 x sheet row.
  std::vector<uint16_t> sheet(32 * 8);
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 32; ++column)
      sheet[row * 32 + column] = static_cast<uint16_t>(column + 100 * row);
  }
  MapBuffer map;
  // A 32-wide sheet holds 8 frames of 4 columns per row, so frame 10 starts at sheet column 8, row
  // 2. Map row -1 hides its first row and x = 30 leaves room for two columns, hence two cells
  // written.
  PutTilemapClipped(map.entries, 30, -1, 0x1000, 4, 2, sheet.data(), 10);  // column 2, row 1
  EXPECT_EQ(map.At(30, 0), 0x1000 + 8 + 100 * 3);  // the frame's second row, first columns
  EXPECT_EQ(map.At(31, 0), 0x1000 + 9 + 100 * 3);
  int written = 0;
  for (uint16_t entry : map.entries) written += entry != 0;
  EXPECT_EQ(written, 2);
}

TEST_F(GraphicsTest, HeaderSheetFramesAreReadBottomUp) {
  // A 32-wide, 4-row sheet of 2 x 2 frames; stored row s holds 1000 x s + column.
  std::vector<uint8_t> sheet(2 + 32 * 4 * 2);
  // The two header bytes hold the width and height less one; entries start right after them, at
  // byte 2.
  sheet[0] = 31;
  sheet[1] = 3;
  for (int s = 0; s < 4; ++s) {
    for (int column = 0; column < 32; ++column) {
      const uint16_t value = static_cast<uint16_t>(1000 * s + column);
      std::memcpy(&sheet[2 + 2 * (s * 32 + column)], &value, 2);
    }
  }
  MapBuffer map;
  // Sixteen 2-wide frames fit in a row, so frame 17 is column 1, row 1. Frame rows are counted in
  // stored order; only the lines inside the frame are turned over.
  PutTilemapWithHeaderClipped(map.entries, 5, 6, 1, 2, 2, sheet.data(), 17);  // column 1, row 1
  // Frame start: entry 2 + 32 x 2 = stored row 2, column 2; its last row (stored 3) goes on top.
  EXPECT_EQ(map.At(5, 6), 1 + 3000 + 2);
  EXPECT_EQ(map.At(6, 6), 1 + 3000 + 3);
  EXPECT_EQ(map.At(5, 7), 1 + 2000 + 2);
}

TEST_F(GraphicsTest, BlocksFillCopyAndStampIntoThirtyTwoWideMaps) {
  MapBuffer map;
  FillTileBlock(&map.entries[33], 0, 0, 9);
  int filled = 0;
  for (uint16_t entry : map.entries) filled += entry == 9;
  EXPECT_EQ(filled, 1);
  // Width and height are given less one, as with the 0, 0 above that filled a single cell. This
  // block also overwrites the 9 at (1, 1), which the copy below relies on.
  FillTileBlock(&map.entries[0], 2, 1, 4);  // 3 x 2 cells
  EXPECT_EQ(map.At(2, 1), 4);
  EXPECT_EQ(map.At(3, 1), 0);

  MapBuffer copy;
  // A width of 0 or a negative height copies nothing.
  CopyTilemapBlock(map.entries, copy.entries, 0, 5);
  CopyTilemapBlock(map.entries, copy.entries, 5, -1);
  EXPECT_EQ(copy.At(0, 0), 0);
  // Here the sizes are plain counts, unlike the fill's. The source has a 4 at (2, 1) too, and it
  // must stay behind.
  CopyTilemapBlock(map.entries, copy.entries, 2, 2);
  EXPECT_EQ(copy.At(1, 1), 4);
  EXPECT_EQ(copy.At(2, 1), 0);

  // A 2 x 3 block stored bottom row first: stored row s, column c = 10 s + c.
  const uint8_t block[2 + 12] = {1, 2, 0, 0, 1, 0, 10, 0, 11, 0, 20, 0, 21, 0};
  MapBuffer stamped;
  // The block's header also holds sizes less one: 1, 2 means 2 columns by 3 rows. The stamp starts
  // at cell (3, 4), and adding 0xFFFF in 16 bits subtracts 1.
  CopyTileBlockWithBase(&stamped.entries[32 * 4 + 3], block, 0xFFFF);
  EXPECT_EQ(stamped.At(3, 6), 0xFFFF);  // bottom row: stored 0, column 0, plus -1 wrapping
  EXPECT_EQ(stamped.At(4, 4), 21 - 1);  // top row: stored row 2
  EXPECT_EQ(stamped.At(5, 4), 0);

  const uint16_t entries[3] = {1, 2, 3};
  uint16_t added[3] = {};
  CopyTilemapAddingBase(entries, added, 3, 0x100);  // an odd byte still takes a whole entry
  // Three bytes round up to two entries, so the third entry stays 0.
  EXPECT_EQ(added[1], 0x102);
  EXPECT_EQ(added[2], 0);
}

TEST_F(GraphicsTest, InterpolationShapesAtTheirKeyPoints) {
  struct Case {
    int kind;
    int32_t a, b, t, n, expected;
  };
  // At t/n = 1/3, kinds 0, 1 and 2 fit the first, second and third power: 33, 11, 3. Kind 3 fits
  // the fourth: 100 x 16/81 = 19. Kinds 4 and 5 run the square and cube back from the end: 100 -
  // 44 = 56 and 100 - 29 = 71. Divisions drop the fraction. Kind 6 gives 0, and n = 0 gives the
  // end value. In the wrapping case both products wrap before the division, so the result is 0 and
  // not 490.
  const Case cases[] = {
      {0, 0, 100, 1, 3, 33},
      {4, 0, 100, 1, 3, 56},
      {1, 0, 100, 1, 3, 11},
      {2, 0, 100, 1, 3, 3},
      {3, 0, 100, 2, 3, 19},
      {5, 0, 100, 1, 3, 71},
      {0, 100, 0, 1, 3, 67},
      {6, 0, 100, 1, 3, 0},
      {2, 5, 9, 7, 0, 9},
      {0, -50, 50, 3, 4, 25},
      {4, 10, 20, 0, 5, 10},
      {5, 10, 20, 5, 5, 20},
      // 32-bit wrap: 70000 x 70000 x 1000 overflows and wraps like the console's product.
      {1, 0, 1000, 70000, 100000,
       static_cast<int32_t>(static_cast<uint32_t>(1000) * 70000u * 70000u) /
           static_cast<int32_t>(100000u * 100000u)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Interpolate(c.kind, c.a, c.b, c.t, c.n), c.expected) << c.kind << " " << c.t << "/" << c.n;
  }
}

TEST_F(GraphicsTest, NumbersFormatRightAlignedBySize) {
  struct Case {
    int value;
    const char* text;
    int count;
  };
  const Case cases[] = {{0, "0", 1},           {7, "7", 1},           {-45, "-45", 2},
                        {99999, "99999", 5},   {100000, "100000", 6}, {-999999, "-999999", 6},
                        {1234567, "234567", 6}};
  for (const Case& c : cases) {
    char buffer[16];
    // With the buffer full of 'x', the text only matches if the terminator was written too. The
    // returned count leaves out the minus sign, and 1234567 keeps just its last six digits.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatNumber(c.value, buffer), c.count) << c.value;
    EXPECT_STREQ(buffer, c.text) << c.value;
  }
  char wide[16];
  // The wide form counts its sign as a character, so -45 gives 3 here and 2 above. Digit d is the
  // byte pair 0x82, 0x4F + d: 4 ends in 0x53.
  EXPECT_EQ(FormatNumberWide(-45, wide), 3);
  EXPECT_EQ(std::string(wide), std::string("\x81\x5B\x82\x53\x82\x54"));
  EXPECT_EQ(FormatNumberWide(0, wide), 1);
  EXPECT_EQ(std::string(wide), std::string("\x82\x4F"));
}

TEST_F(GraphicsTest, NumberStringsBecomeDigitTilesOrDashes) {
  MapBuffer map;
  // A nonzero fill tells cells cleared to 0 from cells never written.
  std::fill(std::begin(map.entries), std::end(map.entries), 0x77);
  const char text[] = "   307";
  // Both pointers name the last digit and move left together for 5 cells: 7, 0, 3, then two spaces
  // that become 0. Cell 5 is just outside.
  PutNumberStringTiles(&map.entries[10], &text[5], 0x200, 5);
  EXPECT_EQ(map.At(10, 0), 0x207);
  EXPECT_EQ(map.At(9, 0), 0x200);
  EXPECT_EQ(map.At(8, 0), 0x203);
  EXPECT_EQ(map.At(7, 0), 0);
  EXPECT_EQ(map.At(6, 0), 0);
  EXPECT_EQ(map.At(5, 0), 0x77);
  // The dash form puts base + 10 in the two rightmost cells and clears the rest, so the 3 left in
  // cell 8 goes away.
  PutNumberStringTilesOrDashes(&map.entries[10], &text[5], 0x200, 5, true);
  EXPECT_EQ(map.At(10, 0), 0x20A);
  EXPECT_EQ(map.At(9, 0), 0x20A);
  EXPECT_EQ(map.At(8, 0), 0);
}

TEST_F(GraphicsTest, StringsCompareAndCopyWithTheirTerminator) {
  EXPECT_TRUE(CompareStrings("abc", "abc"));
  EXPECT_FALSE(CompareStrings("abc", "abcd"));
  EXPECT_FALSE(CompareStrings("abd", "abc"));
  char copy[8] = "xxxxxxx";
  StringCopy(copy, "hi");
  EXPECT_STREQ(copy, "hi");
  // The terminator at index 2 is the last byte written.
  EXPECT_EQ(copy[3], 'x');
}

TEST_F(GraphicsTest, ChecksumSumsAndXorsHalfwords) {
  const uint8_t data[] = {0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(SumAndXorHalfwords(data, 4), 0x00030003u);
  // The XOR is in the high half and the sum in the low half, both 16 bits wide. For 1, 2 and
  // 0xFFFF the sum 0x10002 wraps to 2 and the XOR is 3 ^ 0xFFFF = 0xFFFC.
  EXPECT_EQ(SumAndXorHalfwords(data, 7), (0xFFFCu << 16) | 0x0002u);  // the odd byte is not read
  EXPECT_EQ(SumAndXorHalfwords(data, 0), 0u);                         // mended: reads nothing
  EXPECT_EQ(SumAndXorHalfwords(data + 1, 2), 0x02000200u);            // unaligned
}

// The middle of the 240-pixel screen is 0; positions beyond either edge are held to -96 and 95.
TEST_F(GraphicsTest, PanFollowsTheScreenX) {
  EXPECT_EQ(PanFromScreenX(120), 0);
  EXPECT_EQ(PanFromScreenX(0), -96);
  EXPECT_EQ(PanFromScreenX(-1), -96);
  EXPECT_EQ(PanFromScreenX(239), 95);
  EXPECT_EQ(PanFromScreenX(240), 95);
}

}  // namespace
