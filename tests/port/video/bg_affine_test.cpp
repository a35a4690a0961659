/*
 * Checks the affine background renderer against a per-pixel calculation made in the test. The
 * fixture gives each tile one palette colour, so a pixel's colour tells which map cell was
 * sampled. Each test writes the map and the registers, renders the screen, then compares pixels.
 */
#include "tests/port/video/video_scene.h"

namespace {

uint16_t Colour(int i) { return Rgb15(i % 32, i / 32, 9); }
// Gives 1 to 250, the tiles SetUp fills; tile 0 is left out so that a wrongly sampled empty cell
// stands out.
int TileFor(int col, int row) { return (col * 3 + row * 5) % 250 + 1; }

// The tiles end at 251 * 64 = 0x3EC0, below this base, so writing a map does not damage them.
constexpr uint32_t kMapBase = 0x4000;
constexpr uint32_t kBackdrop = PixelOf(0);

class AffineBgTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    for (int t = 1; t <= 250; ++t) {
      SolidTile8(t * 64, t);
      BgColour(t, Colour(t));
    }
  }
  // An affine map has one byte per cell and rows as wide as the map itself, so the row stride
  // changes with the size.
  void Map(int size) {
    const int tiles = size / 8;
    for (int row = 0; row < tiles; ++row)
      for (int col = 0; col < tiles; ++col) mem_->vram[kMapBase + row * tiles + col] = TileFor(col, row);
  }
};

TEST_F(AffineBgTest, SamplesTheTransformedPlaneWithAndWithoutWrapAround) {
  struct Case {
    int size;
    bool wrap;
    int32_t x, y;
    int16_t a, b, c, d;
  } cases[] = {
      {0, false, -8 * 256, 0, 256, 0, 0, 256},  // columns 0..7 left of the map
      {0, true, -8 * 256, 0, 256, 0, 0, 256},
      {1, false, 100 * 256, 20 * 256, 128, 0, 0, 128},
      {2, true, 0, 0, 0, 256, 256, 0},
      {3, false, 500 * 256 + 77, 900 * 256, -300, 70, 90, 256},
      {3, true, -3000 * 256, 5 * 256, 700, -20, 30, -256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    // Sizes 0 to 3 give maps of 128, 256, 512 and 1024 pixels a side.
    const int size = 128 << c.size;
    Map(size);
    Display(1 | 1 << 10);
    BgControl(2, static_cast<uint16_t>(c.size << 14 | c.wrap << 13 | (kMapBase / 0x800) << 8));
    Set16(0x20, c.a);
    Set16(0x22, c.b);
    Set16(0x24, c.c);
    Set16(0x26, c.d);
    // The reference point is a signed 28-bit number with 8 fraction bits: -8 * 256 is stored as
    // 0x0FFFF800 and must be sign-extended when read.
    Set32(0x28, static_cast<uint32_t>(c.x) & 0x0FFFFFFF);
    Set32(0x2C, static_cast<uint32_t>(c.y) & 0x0FFFFFFF);
    Render(240, kPpuLayersAffineBg2);
    for (int line : {0, 50, 159}) {
      for (int col = 0; col < 240; ++col) {
        // The shift drops the fraction and rounds down for negative values too, so a point just
        // left of the map becomes -1 and not 0.
        int tx = (c.x + col * c.a + line * c.b) >> 8, ty = (c.y + col * c.c + line * c.d) >> 8;
        uint32_t expected = kBackdrop;
        if (c.wrap) {
          // The size is a power of two, so the mask wraps negative coordinates as well: -8 & 127
          // is 120.
          tx &= size - 1;
          ty &= size - 1;
        }
        if (tx >= 0 && tx < size && ty >= 0 && ty < size) expected = PixelOf(Colour(TileFor(tx / 8, ty / 8)));
        ASSERT_EQ(At(col, line), expected) << "size " << size << " col " << col << " line " << line;
      }
    }
  }
}

TEST_F(AffineBgTest, StartsEightColumnsInWhenTheMapBeginsAtEight) {
  Map(128);
  Display(2 | 1 << 10);
  BgControl(2, (kMapBase / 0x800) << 8);
  Set16(0x20, 256);
  Set16(0x26, 256);
  Set32(0x28, static_cast<uint32_t>(-8 * 256) & 0x0FFFFFFF);
  Render(240, kPpuLayersAffineBg2);
  EXPECT_EQ(At(7, 0), kBackdrop);
  EXPECT_EQ(At(8, 0), PixelOf(Colour(TileFor(0, 0))));
  // Column 135 samples map pixel 127, the last one, in tile 15; column 136 is already past the
  // map.
  EXPECT_EQ(At(135, 0), PixelOf(Colour(TileFor(15, 0))));
  EXPECT_EQ(At(136, 0), kBackdrop);
}

TEST_F(AffineBgTest, PixelsWithinATileComeFromItsRows) {
  // Colours run from 1 to 64; index 0 is avoided because it is transparent and would show the
  // backdrop.
  Tile8At(0, [](int x, int y) { return y * 8 + x + 1; });
  Display(1 | 1 << 10);
  BgControl(2, (kMapBase / 0x800) << 8);  // map of zeros: tile 0 everywhere
  Set16(0x20, 256);
  Set16(0x26, 256);
  Render(240, kPpuLayersAffineBg2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(x, y), PixelOf(Colour(y * 8 + x % 8 + 1))) << x << "," << y;
}

}  // namespace
