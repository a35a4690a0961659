/*
 * Places sprites in a synthetic memory image, renders a frame and compares chosen output pixels
 * with colours worked out separately in the test. Each test writes tile data and sprite entries,
 * calls Render and then reads pixels back through At. The fixture gives every non-zero palette
 * index its own colour, so one pixel tells which texel was sampled. Entries and tiles persist
 * between renders within a test, so a later scene has to overwrite or clear what it reuses.
 */
#include <cstring>
#include <functional>

#include "port/video/sprite_entry.h"
#include "tests/port/video/video_scene.h"

namespace {

constexpr uint16_t kSpritesSpritesOn = 1 << 12;
constexpr uint16_t kOneDimensional = 1 << 6;
constexpr uint32_t kSpritesBackdrop = PixelOf(0);

// For i below 256 each index gets its own colour, and the constant blue of 5 keeps it apart from
// the black backdrop; index 33 gives (1, 1, 5).
uint16_t SpritesColour(int i) { return Rgb15(i % 32, i / 32, 5); }

// Nothing is masked, so y must stay within 0 to 255 or it spills into the bits callers OR in:
// 0x100 for affine, 0x200 for hidden or double size, 0x1000 for mosaic.
uint16_t Attr0(int y, int shape, bool bpp8 = false, int mode = 0) {
  return static_cast<uint16_t>(y | mode << 10 | bpp8 << 13 | shape << 14);
}
// x has nine bits, so a position left of the screen is passed as x + 512. Affine tests OR their
// group number in from bit 9, a field that overlaps the flip bits, and so leave both flips false.
uint16_t Attr1(int x, int size, bool hflip = false, bool vflip = false) {
  return static_cast<uint16_t>(x | hflip << 12 | vflip << 13 | size << 14);
}
uint16_t Attr2(int tile, int priority = 0, int bank = 0) {
  return static_cast<uint16_t>(tile | priority << 10 | bank << 12);
}

class SpriteTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // Index 0 keeps the zero from the base set-up, since it marks a transparent pixel and is never
    // drawn.
    for (int i = 1; i < 256; ++i) SpriteColour(i, SpritesColour(i));
    Display(kSpritesSpritesOn);
  }
  // Writes a w x h picture whose pixel (x, y) has index f(x, y), laid out in
  // sprite VRAM from `tile` for the given mapping.
  void Picture(int tile, int w, int h, bool bpp8, bool oneDimensional,
               const std::function<int(int, int)>& f) {
    const int step = bpp8 ? 2 : 1;
    for (int ty = 0; ty < h / 8; ++ty) {
      for (int tx = 0; tx < w / 8; ++tx) {
        // Tile numbers count 32-byte units, so a 256-colour tile takes two. For a 32 x 16 picture
        // of 256 colours from tile 6, the tile at (1, 1) is 6 + (4 + 1) * 2 = 16 when
        // one-dimensional, and 6 + 32 + 2 = 40 when two-dimensional.
        const int t = tile + (oneDimensional ? (ty * (w / 8) + tx) * step : ty * 32 + tx * step);
        const uint32_t address = 0x10000 + t * 32;
        const auto part = [&](int x, int y) { return f(tx * 8 + x, ty * 8 + y); };
        if (bpp8) {
          Tile8At(address, part);
        } else {
          Tile4At(address, part);
        }
      }
    }
  }
  // 0x11 reads as index 1 for both pixels of a 16-colour byte but as index 17 in a 256-colour
  // tile, so the colour to expect depends on the sprite's depth.
  void AllSpriteTilesOpaque() { std::memset(mem_->vram + 0x10000, 0x11, 0x8000); }
};

TEST_F(SpriteTest, ShapesAndSizesGiveTheBoundingBox) {
  AllSpriteTilesOpaque();
  const int sizes[3][4][2] = {
      {{8, 8}, {16, 16}, {32, 32}, {64, 64}},
      {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
      {{8, 16}, {8, 32}, {16, 32}, {32, 64}},
  };
  for (int shape = 0; shape < 3; ++shape) {
    for (int size = 0; size < 4; ++size) {
      const int w = sizes[shape][size][0], h = sizes[shape][size][1];
      Sprite(0, Attr0(20, shape), Attr1(10, size), Attr2(0));
      Render();
      const uint32_t on = PixelOf(SpritesColour(1));
      EXPECT_EQ(At(10, 20), on);
      // The last pixel inside and the first one past each edge are both checked, so a box that is
      // too small, too large or has its sides swapped fails.
      EXPECT_EQ(At(10 + w - 1, 20 + h - 1), on) << shape << "/" << size;
      EXPECT_EQ(At(10 + w, 20), kSpritesBackdrop) << shape << "/" << size;
      EXPECT_EQ(At(10, 20 + h), kSpritesBackdrop) << shape << "/" << size;
      EXPECT_EQ(At(9, 20), kSpritesBackdrop);
      EXPECT_EQ(At(10, 19), kSpritesBackdrop);
    }
  }
}

TEST_F(SpriteTest, HiddenAndShapeThreeEntriesAreNotDrawnAndModeThreeIsNormal) {
  // With opaque tiles under all three entries, a backdrop pixel can only mean that the entry was
  // skipped.
  AllSpriteTilesOpaque();
  Sprite(0, Attr0(10, 0) | 0x200, Attr1(10, 0), Attr2(0));    // hidden
  Sprite(1, Attr0(30, 3), Attr1(30, 0), Attr2(0));            // shape 3
  Sprite(2, Attr0(50, 0, false, 3), Attr1(50, 0), Attr2(0));  // mode 3
  Render();
  EXPECT_EQ(At(12, 12), kSpritesBackdrop);
  EXPECT_EQ(At(32, 32), kSpritesBackdrop);
  EXPECT_EQ(At(52, 52), PixelOf(SpritesColour(1)));
}

TEST_F(SpriteTest, WrapsAroundTheTopAndLeftEdges) {
  // Picture pixel (x, y) has index y * 16 + x + 1 (256 colours).
  const auto index = [](int x, int y) { return y * 16 + x + 1; };
  // The index at (15, 15) would be 256, which is stored in a byte as 0 and so is transparent. The
  // checks stay on column 0 and row 0, which avoid that pixel.
  Picture(0, 16, 16, true, false, index);
  Sprite(0, Attr0(250, 0, true), Attr1(100, 1), Attr2(0));
  Sprite(1, Attr0(100, 0, true), Attr1(500, 1), Attr2(0));
  Render();
  for (int line = 0; line < 10; ++line)
    EXPECT_EQ(At(100, line), PixelOf(SpritesColour(index(0, line + 6)))) << line;
  EXPECT_EQ(At(100, 10), kSpritesBackdrop);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 100), PixelOf(SpritesColour(index(12 + x, 0)))) << x;
  EXPECT_EQ(At(4, 100), kSpritesBackdrop);

  // X wraps at the line width: 300 is on screen in a 320-wide frame.
  Sprite(1, Attr0(100, 0, true), Attr1(300, 1), Attr2(0));
  Render(320);
  EXPECT_EQ(At(300, 100), PixelOf(SpritesColour(index(0, 0))));
  EXPECT_EQ(At(0, 100), kSpritesBackdrop);
  // At 240 wide the sprite's columns 300 to 315 are all beyond the line, and none of them may wrap
  // back into it.
  Render(240);
  for (int x = 0; x < 240; ++x) ASSERT_EQ(At(x, 100), kSpritesBackdrop) << x;
}

TEST_F(SpriteTest, FlipsAndTileMappingsPlaceEveryPixel) {
  struct Case {
    bool bpp8, oneDimensional, hflip, vflip;
  } cases[] = {
      {false, false, false, false}, {false, true, true, false}, {false, false, false, true},
      {false, true, true, true},    {true, false, true, false}, {true, true, false, true},
      {true, false, true, true},    {true, true, false, false},
  };
  for (const Case& c : cases) {
    // The previous case may have used the other mapping, and its leftover tiles could hide a wrong
    // tile address.
    std::memset(mem_->vram + 0x10000, 0, 0x8000);
    const auto index = [&](int x, int y) {
      // Both formulas avoid index 0, giving 1 to 255 or 1 to 15, so every pixel of the box is
      // visible and can be checked.
      return c.bpp8 ? (y * 32 + x) % 255 + 1 : (x * 5 + y * 3) % 15 + 1;
    };
    Picture(6, 32, 16, c.bpp8, c.oneDimensional, index);
    Display(kSpritesSpritesOn | (c.oneDimensional ? kOneDimensional : 0));
    Sprite(0, Attr0(40, 1, c.bpp8), Attr1(60, 2, c.hflip, c.vflip), Attr2(6, 0, 4));
    Render();
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Flips mirror the whole 32 x 16 picture, not each tile: screen column 0 shows picture
        // column 31, which lies in the last tile.
        const int px = c.hflip ? 31 - x : x, py = c.vflip ? 15 - y : y;
        // Bank 4 starts at colour 64 and applies to 16-colour sprites; with 256 colours the index
        // is used alone, although the entry still carries the bank.
        const int colour = c.bpp8 ? index(px, py) : 4 * 16 + index(px, py);
        ASSERT_EQ(At(60 + x, 40 + y), PixelOf(SpritesColour(colour)))
            << c.bpp8 << c.oneDimensional << c.hflip << c.vflip << " " << x << "," << y;
      }
    }
  }
}

TEST_F(SpriteTest, LowestEntryWinsWhateverThePriorities) {
  AllSpriteTilesOpaque();
  SpriteColour(17, Rgb15(31, 0, 0));  // bank 1, index 1
  SpriteColour(33, Rgb15(0, 31, 0));  // bank 2, index 1
  // Background 0 at priority 1, opaque everywhere.
  SolidTile4(32, 1);
  for (int i = 0; i < 32 * 32; ++i) Vram16(0x4000 + i * 2, 1);
  BgControl(0, 1 | 8 << 8);
  BgColour(1, Rgb15(0, 0, 31));
  Display(kSpritesSpritesOn | 1 << 8);
  // Entry 3 covers 50 to 57 both ways with priority 3, behind the background; entry 7 covers 54 to
  // 61 with priority 0, in front of it. They overlap at 55, while 51 and 60 each belong to one
  // sprite alone.
  Sprite(3, Attr0(50, 0), Attr1(50, 0), Attr2(0, 3, 1));
  Sprite(7, Attr0(54, 0), Attr1(54, 0), Attr2(0, 0, 2));
  Render();
  // Kept: entry 3 hides entry 7 where both have pixels, so the background,
  // which is in front of entry 3, shows there.
  EXPECT_EQ(At(55, 55), PixelOf(Rgb15(0, 0, 31)));
  EXPECT_EQ(At(60, 60), PixelOf(Rgb15(0, 31, 0)));
  EXPECT_EQ(At(51, 51), PixelOf(Rgb15(0, 0, 31)));
}

TEST_F(SpriteTest, AffineSpritesSampleThroughTheirParameters) {
  const auto index = [](int x, int y) { return (y * 32 + x) % 255 + 1; };
  Picture(0, 32, 32, true, true, index);
  Display(kSpritesSpritesOn | kOneDimensional);
  struct Case {
    bool doubleSize;
    // Texture steps per screen pixel in 1/256 units: 256 is one texel, and 128 is half a texel,
    // which doubles the size on screen.
    int16_t a, b, c, d;
  } cases[] = {
      {true, 256, 0, 0, 256},   // centred in a 64x64 box
      {false, 256, 0, 0, 256},  // the plain picture
      {false, 128, 0, 0, 128},  // twice as large, centre part only
      {true, 0, -256, 256, 0},  // a quarter turn
      {true, 300, 40, -60, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    AffineGroup(5, c.a, c.b, c.c, c.d);
    Sprite(0, Attr0(30, 0, true) | 0x100 | c.doubleSize << 9, Attr1(100, 2) | 5 << 9, Attr2(0));
    Render();
    const int box = c.doubleSize ? 64 : 32;
    // Starting at -1 and ending at box adds a ring one pixel wide around the box, which must stay
    // backdrop.
    for (int y = -1; y <= box; ++y) {
      for (int x = -1; x <= box; ++x) {
        uint32_t expected = kSpritesBackdrop;
        if (x >= 0 && y >= 0 && x < box && y < box) {
          const int dx = x - box / 2, dy = y - box / 2;
          // Offsets run from the box centre to the picture centre at 16, and the shift rounds
          // down. In the quarter turn, box pixel (32, 40) has dx 0 and dy 8, so it samples column
          // -8 + 16 = 8 and row 16.
          const int tx = ((dx * c.a + dy * c.b) >> 8) + 16, ty = ((dx * c.c + dy * c.d) >> 8) + 16;
          if (tx >= 0 && tx < 32 && ty >= 0 && ty < 32) expected = PixelOf(SpritesColour(index(tx, ty)));
        }
        ASSERT_EQ(At(100 + x, 30 + y), expected) << c.a << " " << c.b << " " << x << "," << y;
      }
    }
  }
  // Identity in a double-size box: the picture sits 16 pixels in.
  AffineGroup(5, 256, 0, 0, 256);
  Sprite(0, Attr0(30, 0, true) | 0x300, Attr1(100, 2) | 5 << 9, Attr2(0));
  Render();
  EXPECT_EQ(At(116, 46), PixelOf(SpritesColour(index(0, 0))));
  EXPECT_EQ(At(147, 77), PixelOf(SpritesColour(index(31, 31))));
  EXPECT_EQ(At(115, 46), kSpritesBackdrop);
  EXPECT_EQ(At(148, 77), kSpritesBackdrop);
}

// The entry's decoding and the colour index at each pixel of its box, as
// readers of the picture take them, are what the sprite line draws:
// regular sprites flipped, affine ones turned and scaled in their boxes.
TEST_F(SpriteTest, TheBoxTexelIsWhatTheLineDraws) {
  struct Case {
    const char* name;
    bool bpp8, oneDimensional;
    uint16_t attr0, attr1;  // at (60, 40), 32 x 16, tile 6, bank 4; affine through group 5
    int16_t a, b, c, d;
  } cases[] = {
      {"regular, flipped across", false, false, 0, 1 << 12, 0, 0, 0, 0},
      {"regular, 256 colours, flipped down", true, true, 0, 1 << 13, 0, 0, 0, 0},
      {"affine, turned in a double-size box", false, true, 0x300, 5 << 9, 0, -256, 256, 0},
      {"affine, 256 colours, its height scaled in", true, false, 0x100, 5 << 9, 256, 0, 0, 1024},
      {"affine, sheared in a double-size box", false, false, 0x300, 5 << 9, 300, 40, -60, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(mem_->vram + 0x10000, 0, 0x8000);
    const auto index = [&](int x, int y) {
      // The 16-colour picture has some zero indices, such as at (0, 0), so transparent texels
      // inside the picture are compared too.
      return c.bpp8 ? (y * 32 + x) % 255 + 1 : (x * 5 + y * 3) % 15 + (x % 7 == 0 ? 0 : 1);
    };
    Picture(6, 32, 16, c.bpp8, c.oneDimensional, index);
    Display(kSpritesSpritesOn | (c.oneDimensional ? kOneDimensional : 0));
    AffineGroup(5, c.a, c.b, c.c, c.d);
    Sprite(0, Attr0(40, 1, c.bpp8) | c.attr0, Attr1(60, 2) | c.attr1, Attr2(6, 0, 4));
    Render();
    SpriteEntry entry;
    ASSERT_TRUE(DecodeSpriteEntry(mem_->oam, 0, &entry));
    EXPECT_EQ(entry.boxWidth, c.attr0 & 0x200 ? 64 : 32);
    EXPECT_EQ(entry.boxHeight, c.attr0 & 0x200 ? 32 : 16);
    for (int y = 0; y < entry.boxHeight; ++y) {
      for (int x = 0; x < entry.boxWidth; ++x) {
        const int texel = SpriteBoxTexel(entry, mem_->vram, x, y, c.oneDimensional);
        const uint32_t expected =
            texel == 0 ? kSpritesBackdrop : PixelOf(SpritesColour(c.bpp8 ? texel : 4 * 16 + texel));
        ASSERT_EQ(At(60 + x, 40 + y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(SpriteTest, MosaicSnapsToBlocksOfTheScreen) {
  const auto index = [](int x, int y) { return (y * 16 + x) % 255 + 1; };
  Picture(0, 16, 16, true, true, index);
  Display(kSpritesSpritesOn | kOneDimensional);
  Set16(0x4C, 3 << 8 | 1 << 12);  // sprite blocks 4 wide, 2 high
  // A regular sprite and an identity affine one with the mosaic bit.
  Sprite(0, Attr0(21, 0, true) | 0x1000, Attr1(10, 1), Attr2(0));
  AffineGroup(0, 256, 0, 0, 256);
  Sprite(1, Attr0(61, 0, true) | 0x1100, Attr1(10, 1), Attr2(0));
  Render();
  for (int top : {21, 61}) {
    SCOPED_TRACE(testing::Message() << "sprite from line " << top);
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(At(10 + x, top), kSpritesBackdrop) << x;  // line above its first block
    for (int line = top + 1; line < top + 15; ++line) {
      const int row = line - line % 2 - top;
      for (int c = 0; c < 16; ++c) {
        // The sprite starts at x 10, inside the block from 8 to 11, so c 0 and 1 both give -2 and
        // show nothing. c 2 to 5 all give 2.
        const int source = c - (10 + c) % 4;
        const uint32_t expected = source < 0 ? kSpritesBackdrop : PixelOf(SpritesColour(index(source, row)));
        ASSERT_EQ(At(10 + c, line), expected) << top << " " << c << "," << line;
      }
    }
  }
  // Lines whose mosaic block starts above the sprite show nothing of it, even
  // upside down over opaque tiles.
  AllSpriteTilesOpaque();
  Sprite(0, Attr0(21, 0, true) | 0x1000, Attr1(10, 1, false, true), Attr2(0));
  Render();
  EXPECT_EQ(At(12, 21), kSpritesBackdrop);
  EXPECT_EQ(At(12, 22), PixelOf(SpritesColour(0x11)));
  // The opaque fill above overwrote the picture, so it is written again before its colours are
  // checked.
  Picture(0, 16, 16, true, true, index);
  Sprite(0, Attr0(21, 0, true) | 0x1000, Attr1(10, 1), Attr2(0));
  // A zero sprite-mosaic register leaves mosaic sprites untouched.
  Set16(0x4C, 0x00FF);
  Render();
  EXPECT_EQ(At(10, 21), PixelOf(SpritesColour(index(0, 0))));
  EXPECT_EQ(At(11, 22), PixelOf(SpritesColour(index(1, 1))));
}

TEST_F(SpriteTest, TilesPastTheEndOfVramAreTransparent) {
  AllSpriteTilesOpaque();
  // 64x64, two-dimensional: the second row of tiles starts at tile 1032.
  Sprite(0, Attr0(10, 0), Attr1(10, 3), Attr2(1000));
  // 256-colour tile 1023: its rows 4-7 lie past the end.
  Sprite(1, Attr0(100, 0, true), Attr1(100, 0), Attr2(1023));
  Render();
  EXPECT_EQ(At(10 + 63, 17), PixelOf(SpritesColour(1)));
  EXPECT_EQ(At(10, 18), kSpritesBackdrop);
  EXPECT_EQ(At(100, 103), PixelOf(SpritesColour(0x11)));
  EXPECT_EQ(At(100, 104), kSpritesBackdrop);
}

}  // namespace
