/*
 * Checks the text background renderer: scrolling and map sizes, both tile formats, mosaic, and
 * tiles beyond the end of VRAM. Each test writes tiles, map entries and registers, renders, and
 * works out the expected colour from the coordinates. The fixture gives the palette entries
 * distinct colours, so a wrong pixel, tile or bank shows up as a wrong colour.
 */
#include "tests/port/video/video_scene.h"

namespace {

constexpr uint32_t kScreenBase = 0x8000;
// The control register counts the map's address in 2 KB units from bit 8 up: 0x8000 / 0x800 is 16,
// giving 0x1000.
constexpr uint16_t kScreenBaseBits = (kScreenBase / 0x800) << 8;

uint16_t BgTextColour(int i) { return Rgb15(i % 32, i / 32, 7); }

class TextBgTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    for (int i = 1; i < 256; ++i) BgColour(i, BgTextColour(i));
    // The backdrop has blue 1 while the other entries have blue 7, so it cannot be mistaken for a
    // tile's colour.
    BgColour(0, Rgb15(0, 0, 1));
  }
};

// Solid 256-colour tiles: tile t has colour t. Map cell (col, row) shows a
// tile that tells the cell apart from its neighbours.
int BgTextTileFor(int col, int row) { return (col * 7 + row * 13) % 200 + 1; }

TEST_F(TextBgTest, ScrollsAndWrapsEveryMapSize) {
  for (int t = 1; t <= 200; ++t) SolidTile8(t * 64, t);
  struct Case {
    int size, h, v, width;
  } cases[] = {
      {0, 250, 0, 240},    // map columns 250..255, then 0..233
      {0, 0, 0, 320},      // a 256-wide map covers only 240 columns
      {0, 316, 158, 240},  // offsets past one map width wrap
      {1, 500, 0, 320},   {1, 7, 5, 256}, {2, 0, 300, 240}, {3, 300, 400, 240}, {3, 511, 511, 320},
  };
  for (const Case& c : cases) {
    // Bit 0 of the size doubles the width and bit 1 the height, so size 3 is 512x512.
    const int mapWidth = (c.size & 1) ? 512 : 256, mapHeight = (c.size & 2) ? 512 : 256;
    // The map is written again for each case because the size decides where a cell's entry is
    // stored.
    for (int row = 0; row < mapHeight / 8; ++row)
      for (int col = 0; col < mapWidth / 8; ++col)
        TextMapEntry(kScreenBase, c.size, col, row, static_cast<uint16_t>(BgTextTileFor(col, row)));
    Display(1 << 8);
    BgControl(0, static_cast<uint16_t>(c.size << 14 | kScreenBaseBits | 0x80));
    BgOffset(0, static_cast<uint16_t>(c.h), static_cast<uint16_t>(c.v));
    Render(static_cast<uint16_t>(c.width));
    // On a 320-pixel line a 256-wide map stops after column 239, and the backdrop is expected from
    // there on.
    const int drawn = mapWidth == 512 ? c.width : 240;
    for (int line : {0, 37, 159}) {
      for (int x = 0; x < c.width; ++x) {
        // The scroll is added before wrapping: with h = 250, screen column 10 shows map column 260
        // % 256 = 4.
        const int mx = (x + c.h) % mapWidth, my = (line + c.v) % mapHeight;
        const uint32_t expected =
            x < drawn ? PixelOf(BgTextColour(BgTextTileFor(mx / 8, my / 8))) : PixelOf(Rgb15(0, 0, 1));
        ASSERT_EQ(At(x, line), expected)
            << "size " << c.size << " h " << c.h << " x " << x << " line " << line;
      }
    }
  }
}

TEST_F(TextBgTest, DecodesTilePixelsWithFlipsAndPaletteBanks) {
  // Both patterns start at 1, since index 0 would be transparent; index4 stays within 1 to 15, the
  // range of a 4-bit pixel.
  const auto index4 = [](int x, int y) { return (x * 5 + y * 3) % 15 + 1; };
  const auto index8 = [](int x, int y) { return y * 8 + x + 1; };
  // Both formats use tile 3, but its data starts at byte 96 with 4 bits per pixel and at byte 192
  // with 8, so the two do not overlap.
  Tile4At(3 * 32, index4);
  Tile8At(3 * 64, index8);
  struct Case {
    bool bpp8, hflip, vflip;
    int bank;
  } cases[] = {
      {false, false, false, 0}, {false, true, false, 3}, {false, false, true, 15}, {false, true, true, 7},
      {true, false, false, 0},  {true, true, false, 5},  {true, false, true, 0},   {true, true, true, 9},
  };
  for (const Case& c : cases) {
    const uint16_t entry = static_cast<uint16_t>(3 | c.hflip << 10 | c.vflip << 11 | c.bank << 12);
    Vram16(kScreenBase, entry);
    Display(1 << 9);
    BgControl(1, static_cast<uint16_t>(kScreenBaseBits | c.bpp8 << 7));
    Render();
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int fx = c.hflip ? 7 - x : x, fy = c.vflip ? 7 - y : y;
        // The bank counts only for 4-bit tiles: bank 15 with index 15 is entry 255. The 8-bit
        // cases with banks 5 and 9 show that it is ignored there.
        const int colour = c.bpp8 ? index8(fx, fy) : c.bank * 16 + index4(fx, fy);
        ASSERT_EQ(At(x, y), PixelOf(BgTextColour(colour)))
            << c.bpp8 << c.hflip << c.vflip << " " << x << "," << y;
      }
    }
  }
}

TEST_F(TextBgTest, MosaicRepeatsTheFirstPixelOfEachBlock) {
  // Tile 1 everywhere; its pixel (x, y) has colour y * 8 + x + 1.
  Tile8At(64, [](int x, int y) { return y * 8 + x + 1; });
  for (int i = 0; i < 32 * 32; ++i) Vram16(kScreenBase + i * 2, 1);
  Display(1 << 8);
  // Each field holds the block size minus one, width in the low four bits and height in the next
  // four, so 0x23 means blocks 4 wide and 3 high.
  struct Case {
    uint16_t mosaic;
    bool enabled;
    int h, v, blockWidth, blockHeight;
  } cases[] = {
      {0x03, true, 0, 0, 4, 1},   // width 4, no vertical size
      {0x23, true, 2, 1, 4, 3},   // width 4, height 3, scrolled
      {0x23, false, 0, 0, 1, 1},  // mosaic bit of the background clear
      {0x70, true, 0, 0, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << ", mosaic 0x" << std::hex << c.mosaic);
    BgControl(0, static_cast<uint16_t>(kScreenBaseBits | 0x80 | c.enabled << 6));
    BgOffset(0, static_cast<uint16_t>(c.h), static_cast<uint16_t>(c.v));
    Set16(0x4C, c.mosaic);
    Render();
    for (int line : {0, 1, 2, 3, 4, 5, 100}) {
      for (int x = 0; x < 240; ++x) {
        const int mx = x - x % c.blockWidth + c.h, my = line - line % c.blockHeight + c.v;
        ASSERT_EQ(At(x, line), PixelOf(BgTextColour((my % 8) * 8 + mx % 8 + 1)))
            << c.mosaic << " " << x << "," << line;
      }
    }
  }
}

TEST_F(TextBgTest, TilesPastTheEndOfVramAreTransparent) {
  // Character base 48 KB: 256-colour tile 767 ends exactly at the end of
  // VRAM, tile 768 lies beyond it.
  SolidTile8(0xC000 + 767 * 64, 9);
  Vram16(kScreenBase, 767);
  Vram16(kScreenBase + 2, 768);
  Display(1 << 8);
  // The 3 << 2 selects the character base in units of 16 KB, 3 * 0x4000 = 0xC000.
  BgControl(0, kScreenBaseBits | 0x80 | 3 << 2);
  Render();
  EXPECT_EQ(At(0, 0), PixelOf(BgTextColour(9)));
  EXPECT_EQ(At(7, 7), PixelOf(BgTextColour(9)));
  // Map cell 1 covers columns 8 to 15; tile 768 must leave the backdrop visible there.
  for (int x = 8; x < 16; ++x) EXPECT_EQ(At(x, 3), PixelOf(Rgb15(0, 0, 1))) << x;
}

}  // namespace
