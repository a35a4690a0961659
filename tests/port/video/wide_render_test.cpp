// The line renderers in a wide frame: the picture shifted by the left
// extra, side columns from the background sources, sprite placements and
// windows reaching the frame's edges.
#include <cstring>
#include <vector>

#include "tests/port/video/video_scene.h"

namespace {

constexpr uint16_t kWideRenderBg0On = 1 << 8, kBg1On = 1 << 9, kWideRenderBg2On = 1 << 10,
                   kWideRenderSpritesOn = 1 << 12;
constexpr uint16_t kWideRenderWindow0On = 1 << 13;
constexpr uint32_t kWideRenderBackdrop = PixelOf(Rgb15(2, 2, 2));

uint16_t TileColour(int t) { return Rgb15(t % 32, 31 - t % 32, 10 + t % 16); }

class WideRenderTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    gPpuWide = {};
    BgColour(0, Rgb15(2, 2, 2));
    // Solid 16-colour tiles 1..63 at character base 0, tile t of colour t.
    for (int t = 1; t < 64; ++t) {
      SolidTile4(t * 32, t % 16);
      BgColour(t, TileColour(t));
    }
  }
  void TearDown() override {
    gPpuWide = {};
    VideoTest::TearDown();
  }
  // Map entry of a solid tile t (tile t % 16 with bank t / 16 is colour t;
  // never a multiple of 16).
  static uint16_t Solid(int t) { return static_cast<uint16_t>((t % 16) | (t / 16) << 12); }
  void Wide(int leftExtra) {
    gPpuWide.active = true;
    gPpuWide.leftExtra = leftExtra;
    gPpuWide.missingSources = 0x0F;
    for (PpuWidePlacement& p : gPpuWide.placements) {
      p = {static_cast<int16_t>(leftExtra), 240, static_cast<int16_t>(leftExtra),
           static_cast<int16_t>(leftExtra + 240), 0};
    }
  }
};

TEST_F(WideRenderTest, SideColumnsComeFromTheSourceMovedByTheScrollSinceItsOrigin) {
  // BG0 in VRAM: tile 1 everywhere. Its source: 40 x 30 entries, column k
  // showing colour 2 + k % 5, origin (0, -3).
  Display(kWideRenderBg0On);
  BgControl(0, 0x1F00);
  for (int i = 0; i < 32 * 32; ++i) Vram16(0xF800 + i * 2, Solid(1));
  std::vector<uint16_t> source(40 * 30);
  for (int y = 0; y < 30; ++y)
    for (int k = 0; k < 40; ++k) source[y * 40 + k] = Solid(2 + k % 5);

  struct Case {
    uint16_t h, referenceH;
    int dH;
  } cases[] = {{8, 0, 8}, {8, 16, -8}, {4, 500, 16}, {300, 40, -252}, {40, 300, 252}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.h << ", reference " << c.referenceH);
    Wide(20);
    gPpuWide.missingSources = 0x0E;
    gPpuWide.sources[0] = {source.data(), 40, 30, 0, -3, c.referenceH, 0};
    BgOffset(0, c.h, 0);
    Render(280);
    for (int line : {0, 2, 3, 100, 159}) {
      for (int x = 0; x < 280; ++x) {
        uint32_t expected = PixelOf(TileColour(1));
        if (x < 20 || x >= 260) {
          const int sx = x - 20 + c.dH, sy = line - 3;
          const bool inside = sx >= 0 && sx < 320 && sy >= 0;
          expected = inside ? PixelOf(TileColour(2 + (sx / 8) % 5)) : kWideRenderBackdrop;
        }
        ASSERT_EQ(At(x, line), expected) << "column " << x << ", line " << line;
      }
    }
  }
}

TEST_F(WideRenderTest, TheShiftedPictureKeepsTilesAndMosaicBlocksInPlace) {
  // Tile column j shows colour 1 + j % 30; with a horizontal offset of 3 and
  // mosaic blocks of 4 aligned to the picture's column 0.
  Display(kWideRenderBg0On | kBg1On);
  BgControl(0, 0x1F01);
  BgControl(1, 0x1E40);
  for (int row = 0; row < 32; ++row) {
    for (int j = 0; j < 32; ++j) {
      Vram16(0xF800 + (row * 32 + j) * 2, Solid(1 + j % 15));
      Vram16(0xF000 + (row * 32 + j) * 2, j % 2 ? Solid(40) : 0);
    }
  }
  BgOffset(0, 3, 0);
  BgOffset(1, 0, 0);
  Set16(0x4C, 3);  // background mosaic 4 wide
  Wide(30);
  Render(300);
  for (int x = 0; x < 300; ++x) {
    uint32_t expected = kWideRenderBackdrop;
    if (x >= 30 && x < 270) {
      const int p = x - 30;
      const int mosaicColumn = p - p % 4;
      expected =
          (mosaicColumn / 8) % 2 ? PixelOf(TileColour(40)) : PixelOf(TileColour(1 + ((p + 3) / 8) % 15));
    }
    ASSERT_EQ(At(x, 10), expected) << "column " << x;
  }
}

TEST_F(WideRenderTest, TheAffineBackgroundStartsTheLeftExtraEarlier) {
  // 128-pixel map without wrap-around; map column j names 256-colour tile
  // j + 1, all of colour j + 1.
  Display(1 | kWideRenderBg2On);
  BgControl(2, 0x1F00 | 1 << 2);
  for (int j = 0; j < 16; ++j) {
    for (int row = 0; row < 16; ++row) mem_->vram[0xF800 + row * 16 + j] = static_cast<uint8_t>(j + 1);
    SolidTile8(0x4000 + (j + 1) * 64, j + 1);
  }
  Set16(0x20, 256);  // A
  Wide(16);
  Render(272, kPpuLayersAffineBg2);
  EXPECT_EQ(At(15, 5), kWideRenderBackdrop);
  EXPECT_EQ(At(16, 5), PixelOf(TileColour(1)));
  EXPECT_EQ(At(23, 5), PixelOf(TileColour(1)));
  EXPECT_EQ(At(24, 5), PixelOf(TileColour(2)));
  EXPECT_EQ(At(143, 5), PixelOf(TileColour(16)));
  EXPECT_EQ(At(144, 5), kWideRenderBackdrop);
}

TEST_F(WideRenderTest, SpritePlacementsOffsetClipAndRepeat) {
  // An 8 x 8 sprite of sprite colour 1 in entry 0.
  Display(kWideRenderSpritesOn);
  std::memset(mem_->vram + 0x10000, 0x11, 32);
  SpriteColour(1, Rgb15(31, 0, 31));
  const uint32_t sprite = PixelOf(Rgb15(31, 0, 31));
  struct Case {
    const char* name;
    uint16_t x;
    PpuWidePlacement placement;
    std::vector<int> columns;  // [first, end) pairs
  } cases[] = {
      {"repeat 256 from 20 gives a copy at 276", 20, {0, 256, 0, 284, 256}, {20, 28, 276, 284}},
      {"repeat 256 from 280 gives a copy at 24", 250, {30, 256, 0, 284, 256}, {24, 32, 280, 284}},
      {"no room for a copy", 100, {0, 256, 0, 284, 256}, {100, 108}},
      {"X past the wrap lies left of the offset", 508, {22, 240, 0, 284, 0}, {18, 26}},
      {"clipped at the picture", 508, {22, 240, 22, 262, 0}, {22, 26}},
      {"clip right", 236, {22, 262, 22, 262, 0}, {258, 262}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wide(22);
    gPpuWide.placements[0] = c.placement;
    Sprite(0, 10, c.x, 0);
    Render(284);
    for (int x = 0; x < 284; ++x) {
      bool inside = false;
      for (size_t k = 0; k < c.columns.size(); k += 2) inside |= x >= c.columns[k] && x < c.columns[k + 1];
      ASSERT_EQ(At(x, 12), inside ? sprite : kWideRenderBackdrop) << "column " << x;
    }
  }
}

TEST_F(WideRenderTest, WindowsTouchingThePictureEdgesReachTheFrameEdges) {
  // BG0 everywhere, shown only inside window 0.
  Display(kWideRenderBg0On | kWideRenderWindow0On);
  BgControl(0, 0x1F00);
  for (int i = 0; i < 32 * 32; ++i) Vram16(0xF800 + i * 2, Solid(1));
  Set16(0x44, 160);  // window 0 lines 0..159
  Set16(0x48, 0x01);
  Set16(0x4A, 0x00);
  std::vector<uint16_t> source(64 * 30, Solid(1));
  struct Case {
    int left, right;
    std::vector<int> columns;
  } cases[] = {
      {0, 240, {0, 284}},           {16, 100, {38, 122}}, {0, 100, {0, 122}}, {16, 255, {38, 284}},
      {200, 40, {0, 62, 222, 284}}, {100, 0, {122, 284}}, {50, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.left << ".." << c.right);
    Wide(22);
    gPpuWide.sources[0] = {source.data(), 64, 30, 22, 0, 0, 0};
    Set16(0x40, static_cast<uint16_t>(c.left << 8 | c.right));
    Render(284);
    for (int x = 0; x < 284; ++x) {
      bool inside = false;
      for (size_t k = 0; k < c.columns.size(); k += 2) inside |= x >= c.columns[k] && x < c.columns[k + 1];
      ASSERT_EQ(At(x, 50), inside ? PixelOf(TileColour(1)) : kWideRenderBackdrop) << "column " << x;
    }
  }
}

}  // namespace
