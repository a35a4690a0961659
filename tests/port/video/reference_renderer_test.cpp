// Hand-checked scenes for the reference renderer itself: each expected pixel
// was worked out from the console's rules, not from the code.
#include "tests/port/video/reference_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Levels must be 0 to 31; a larger one would run into the next channel.
constexpr uint16_t Bgr(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }
// Builds expected pixels without calling ReferenceColour, so that a mistake there is not copied
// into the expectations.
constexpr uint32_t ReferenceRendererRgb(int r, int g, int b) {
  return 0xFF000000u | r << 3 | g << 11 | b << 19;
}

constexpr uint16_t kRed = Bgr(31, 0, 0);
constexpr uint16_t kGreen = Bgr(0, 31, 0);
constexpr uint16_t kBlue = Bgr(0, 0, 31);
constexpr uint32_t kBlackPixel = ReferenceRendererRgb(0, 0, 0);

// Display control bits.
constexpr uint16_t kReferenceRendererBg0 = 0x0100, kReferenceRendererBg1 = 0x0200,
                   kReferenceRendererBg2 = 0x0400, kReferenceRendererBg3 = 0x0800;
constexpr uint16_t kSprites = 0x1000, kReferenceRendererWindow0 = 0x2000,
                   kReferenceRendererSpriteWindow = 0x8000;

// Backing store for one test, zeroed when the fixture creates it. Zeroed OAM is not empty: each
// such entry is an 8x8 sprite at (0, 0) using sprite tile 0. Tests that switch sprites on
// therefore have to leave that tile blank.
struct ReferenceRendererVideoMemory {
  uint8_t io[0x400];
  uint8_t vram[0x18000];
  uint16_t backgroundPalette[256];
  uint16_t spritePalette[256];
  uint8_t oam[0x400];
};

// Low byte first, the order in which the renderer puts its 16-bit values together.
void ReferenceRendererPut16(uint8_t* bytes, int offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Tests fill memory_ through the helpers, call Render, then read pixels with At. GoogleTest builds
// a new fixture for each test, but within a test the memory carries over from one Render to the
// next, including what a callback wrote.
class ReferenceRendererTest : public ::testing::Test {
 protected:
  // The line callbacks in these tests capture nothing, so they reach the fixture's memory through
  // this static pointer.
  void SetUp() override { current_ = memory_.get(); }
  void TearDown() override { current_ = nullptr; }

  void Io(int offset, uint16_t value) { ReferenceRendererPut16(memory_->io, offset, value); }
  // Splits the value into two registers, low half at the lower offset, as the reference points are
  // laid out.
  void Io32(int offset, uint32_t value) {
    Io(offset, static_cast<uint16_t>(value));
    Io(offset + 2, static_cast<uint16_t>(value >> 16));
  }
  // Leaves bytes 6 and 7 of the entry alone, because they hold affine parameters that tests set
  // separately.
  void Oam(int entry, uint16_t attr0, uint16_t attr1, uint16_t attr2) {
    ReferenceRendererPut16(memory_->oam, entry * 8, attr0);
    ReferenceRendererPut16(memory_->oam, entry * 8 + 2, attr1);
    ReferenceRendererPut16(memory_->oam, entry * 8 + 4, attr2);
  }

  // Background `bg` covered with 16-colour tile 1 (character base 0), all of
  // colour 1 of bank bg + 1; its map at screen block 28 + bg.
  void SolidBackground(int bg, uint16_t colour, int priority) {
    // The backgrounds share this tile and differ by palette bank alone, so several can be set up
    // together. The highest map, block 31, ends at 0x10000, where sprite tiles begin.
    std::memset(memory_->vram + 32, 0x11, 32);
    for (int i = 0; i < 1024; ++i)
      ReferenceRendererPut16(memory_->vram, (28 + bg) * 0x800 + 2 * i, (bg + 1) << 12 | 1);
    memory_->backgroundPalette[(bg + 1) * 16 + 1] = colour;
    // Replaces the whole control register, so mosaic, 256-colour and size bits set earlier are
    // lost.
    Io(0x08 + 2 * bg, static_cast<uint16_t>((28 + bg) << 8 | priority));
  }

  // An 8x8 16-colour sprite of one colour (sprite tile 1, bank entry + 1).
  void SolidSprite(int entry, int x, int y, uint16_t colour, int priority, uint16_t attr0Flags = 0) {
    // Address 0x10020 is sprite tile 1, shared by these sprites, which differ by palette bank.
    // With 16 banks and bank entry + 1, the entry can be at most 14.
    std::memset(memory_->vram + 0x10020, 0x11, 32);
    memory_->spritePalette[(entry + 1) * 16 + 1] = colour;
    // The shape and size bits stay 0, which means 8x8. x must stay below 512, or it would run into
    // the other attribute bits.
    Oam(entry, static_cast<uint16_t>(y | attr0Flags), static_cast<uint16_t>(x),
        static_cast<uint16_t>(1 | priority << 10 | (entry + 1) << 12));
  }

  void Render(int width = 240, uint8_t layerSet = kPpuLayersAllText, PpuLineCallback callback = nullptr) {
    const PpuMemoryBinding binding{memory_->io, memory_->vram, memory_->backgroundPalette,
                                   memory_->spritePalette, memory_->oam};
    // Sized for the widest frame, and cleared so that no pixels of an earlier Render remain.
    pixels_.assign(kReferenceLines * kReferenceMaxWidth, 0);
    width_ = RenderReferenceFrame(binding, width, layerSet, callback, pixels_.data());
  }
  // Rows are packed at the width the last Render returned, so call Render first; x must be below
  // that width.
  uint32_t At(int x, int y) const { return pixels_[y * width_ + x]; }

  static inline ReferenceRendererVideoMemory* current_ = nullptr;  // for line callbacks
  std::unique_ptr<ReferenceRendererVideoMemory> memory_ = std::make_unique<ReferenceRendererVideoMemory>();
  std::vector<uint32_t> pixels_;
  int width_ = 0;
};

TEST(ReferenceColourTest, WidensWithoutFillingTheLowBits) {
  // 31 << 3 is 0xF8; copying the high bits into the low ones would give 0xFF instead.
  EXPECT_EQ(ReferenceColour(0x7FFF), 0xFFF8F8F8u);
  EXPECT_EQ(ReferenceColour(0x801F), 0xFF0000F8u);  // bit 15 ignored
  // Levels 1, 2 and 3 become 0x08, 0x10 and 0x18, with red in the lowest byte.
  EXPECT_EQ(ReferenceColour(Bgr(1, 2, 3)), 0xFF181008u);
}

TEST_F(ReferenceRendererTest, ForcedBlankAtFrameStartPaintsWhiteWithoutVisitingLines) {
  // Static because the lambda captures nothing, and reset by hand because a static keeps its value
  // if the test is repeated in one process.
  static int calls;
  calls = 0;
  Io(0, 0x0080 | kReferenceRendererBg0);
  Render(240, kPpuLayersAllText, [](int) {
    ++calls;
    // Would end the forced blank if it ran, so a renderer that visits lines or rereads the
    // register fails the pixel check as well as the count.
    ReferenceRendererPut16(current_->io, 0, kReferenceRendererBg0);
  });
  EXPECT_EQ(calls, 0);
  for (int y = 0; y < kReferenceLines; ++y) ASSERT_EQ(At(239, y), 0xFFFFFFFFu) << y;
}

TEST_F(ReferenceRendererTest, WidthOutsideOneTo319IsDrawnAs320) {
  for (const int width : {0, 400, 320}) {
    Render(width);
    EXPECT_EQ(width_, 320) << width;
  }
  Render(241);
  EXPECT_EQ(width_, 241);
}

// Map column c of screen block k uses bank (c + 5k) mod 16, whose colour 1 is
// red level bank + 1; horizontal offset 250; 320-wide frame.
TEST_F(ReferenceRendererTest, TextMapWrapsAndANarrowMapCoversOnly240Columns) {
  // One case traced: size 1, x 240 is map x 490, which lies in block 1 at column 234 / 8 = 29. Its
  // bank is (29 + 5) mod 16 = 2, so red level 3 is expected.
  struct Case {
    int size;
    int x;
    int expectedRed;  // 0: backdrop
  };
  const Case cases[] = {
      {0, 0, 16},    // map x 250: block 0 column 31
      {0, 5, 16},    // 255
      {0, 6, 1},     // 0
      {0, 239, 14},  // 233: column 29
      {0, 240, 0},   // a 256-wide map stops at the picture's edge
      {1, 6, 6},     // 256: block 1 column 0
      {1, 240, 3},   // 490: block 1 column 29
      {1, 319, 8},   // 569 wraps to 57: block 0 column 7
  };
  std::memset(memory_->vram + 32, 0x11, 32);
  for (int block = 0; block < 2; ++block) {
    for (int i = 0; i < 1024; ++i) {
      ReferenceRendererPut16(memory_->vram, (30 + block) * 0x800 + 2 * i,
                             static_cast<uint16_t>((i % 32 + 5 * block) % 16 << 12 | 1));
    }
  }
  for (int bank = 0; bank < 16; ++bank) memory_->backgroundPalette[bank * 16 + 1] = Bgr(bank + 1, 0, 0);
  // A green backdrop cannot be confused with the map's red levels, so an uncovered column stands
  // out.
  memory_->backgroundPalette[0] = kGreen;
  Io(0, kReferenceRendererBg0);
  Io(0x10, 250);
  for (const Case& c : cases) {
    Io(0x08, static_cast<uint16_t>(c.size << 14 | 30 << 8));
    Render(320);
    EXPECT_EQ(At(c.x, 7),
              c.expectedRed ? ReferenceRendererRgb(c.expectedRed, 0, 0) : ReferenceRendererRgb(0, 31, 0))
        << "size " << c.size << " x " << c.x;
  }
}

TEST_F(ReferenceRendererTest, OffsetWrittenBeforeLine80MovesOnlyLines80On) {
  std::memset(memory_->vram + 32, 0x11, 32);
  // Neighbouring map columns use successive banks, so a shift of one tile raises the red level by
  // one.
  for (int i = 0; i < 1024; ++i)
    ReferenceRendererPut16(memory_->vram, 30 * 0x800 + 2 * i, static_cast<uint16_t>(i % 16 << 12 | 1));
  for (int bank = 0; bank < 16; ++bank) memory_->backgroundPalette[bank * 16 + 1] = Bgr(bank + 1, 0, 0);
  Io(0, kReferenceRendererBg0);
  Io(0x08, 30 << 8);
  Render(240, kPpuLayersAllText, [](int line) {
    if (line == 80) ReferenceRendererPut16(current_->io, 0x10, 8);
  });
  EXPECT_EQ(At(0, 79), ReferenceRendererRgb(1, 0, 0));
  EXPECT_EQ(At(0, 80), ReferenceRendererRgb(2, 0, 0));
  EXPECT_EQ(At(0, 159), ReferenceRendererRgb(2, 0, 0));
}

TEST_F(ReferenceRendererTest, AffineLayerSetTakesLayerSwitchesFromTheFrameStart) {
  SolidBackground(0, kRed, 0);
  memory_->backgroundPalette[0] = kGreen;
  Io(0, kReferenceRendererBg0);
  const PpuLineCallback switchOff = [](int line) {
    if (line == 50) ReferenceRendererPut16(current_->io, 0, 0);
  };
  Render(240, kPpuLayersAllText, switchOff);
  EXPECT_EQ(At(0, 49), ReferenceRendererRgb(31, 0, 0));
  EXPECT_EQ(At(0, 50), ReferenceRendererRgb(0, 31, 0));
  // The first Render left the register at 0; without this the second frame would start with the
  // background off and prove nothing.
  Io(0, kReferenceRendererBg0);
  Render(240, kPpuLayersAffineBg2, switchOff);
  EXPECT_EQ(At(0, 50), ReferenceRendererRgb(31, 0, 0));
}

// Affine background 2 of size 128 without wrap-around over tile 0, whose
// pixel (tx, ty) has colour index 1 + 8 ty + tx and colour value = index.
class AffineBackgroundTest : public ReferenceRendererTest {
 protected:
  void SetUp() override {
    ReferenceRendererTest::SetUp();
    // Indexes run from 1 to 64, so no pixel of the tile is transparent and a black result means a
    // point off the map.
    for (int i = 0; i < 64; ++i) memory_->vram[i] = static_cast<uint8_t>(i + 1);
    for (int i = 1; i <= 64; ++i) memory_->backgroundPalette[i] = static_cast<uint16_t>(i);
    // The renderer goes by the layer set passed to Render; the low bit set here does not choose
    // the affine layer.
    Io(0, 1 | kReferenceRendererBg2);
    // The size bits are 0, giving 128 pixels, and bit 0x2000 is clear, so there is no wrap-around.
    Io(0x0C, 16 << 8);  // map at 0x8000: all tile 0
    // 256 is 1.0 with eight fraction bits. B and C stay 0, so columns move along x alone and lines
    // along y alone.
    Io(0x20, 256);      // A = 1.0
    Io(0x26, 256);      // D = 1.0
  }
  // The modulo is there because the map repeats tile 0, so map positions beyond 7 can be passed as
  // they are.
  uint32_t TilePixel(int tx, int ty) const {
    return ReferenceColour(static_cast<uint16_t>(1 + 8 * (ty % 8) + tx % 8));
  }
};

TEST_F(AffineBackgroundTest, ReferencePointRestartsOnlyWhenItsValueChanges) {
  Render(240, kPpuLayersAffineBg2, [](int line) {
    // Same value on lines 0..49, 3.0 from line 50, 3.0 again with junk in
    // the bits above the 28 read on line 100.
    const uint32_t y = line < 50 ? 0 : line == 100 ? 0xF0000300 : 0x300;
    ReferenceRendererPut16(current_->io, 0x2C, static_cast<uint16_t>(y));
    ReferenceRendererPut16(current_->io, 0x2E, static_cast<uint16_t>(y >> 16));
  });
  EXPECT_EQ(At(2, 10), TilePixel(2, 10));
  // The running point had reached 50.0 by then; the changed register throws it back to 3.0.
  EXPECT_EQ(At(2, 50), TilePixel(2, 3));
  EXPECT_EQ(At(2, 51), TilePixel(2, 4));
  EXPECT_EQ(At(2, 100), TilePixel(2, 53));
}

TEST_F(AffineBackgroundTest, WithoutWrapAroundPointsOffTheMapAreTransparent) {
  // Starts the line at -8.0, so the 128-pixel map covers columns 8 to 135, and the columns on
  // either side of each edge are checked.
  Io32(0x28, static_cast<uint32_t>(-8 * 256));
  Render(240, kPpuLayersAffineBg2);
  EXPECT_EQ(At(7, 0), kBlackPixel);
  EXPECT_EQ(At(8, 0), TilePixel(0, 0));
  EXPECT_EQ(At(135, 0), TilePixel(7, 0));
  EXPECT_EQ(At(136, 0), kBlackPixel);
}

TEST_F(ReferenceRendererTest, BackgroundMosaicRepeatsTheBlocksFirstColumn) {
  const uint8_t row[4] = {0x21, 0x43, 0x65, 0x87};  // indexes 1..8 left to right
  for (int y = 0; y < 8; ++y) std::memcpy(memory_->vram + 32 + 4 * y, row, 4);
  for (int i = 0; i < 1024; ++i) ReferenceRendererPut16(memory_->vram, 30 * 0x800 + 2 * i, 1);
  for (int i = 1; i <= 8; ++i) memory_->backgroundPalette[i] = static_cast<uint16_t>(i);
  Io(0, kReferenceRendererBg0);
  Io(0x08, 30 << 8 | 0x40);
  // The field holds the block width minus one, so 3 means four columns; the height field is 0 and
  // leaves lines alone.
  Io(0x4C, 3);
  Render();
  // Columns 4 to 7 repeat tile pixel 4, which has index 5. Column 8 starts a new block and also
  // the next tile, hence 1 again.
  const int expectedIndex[] = {1, 1, 1, 1, 5, 5, 5, 5, 1};
  for (int x = 0; x < 9; ++x)
    EXPECT_EQ(At(x, 0), ReferenceColour(static_cast<uint16_t>(expectedIndex[x]))) << x;
}

TEST_F(ReferenceRendererTest, TilesPastTheEndOfVramAreTransparent) {
  // With VRAM filled, a tile inside it shows colour 0x11, so black can come only from a tile
  // treated as out of range.
  std::memset(memory_->vram, 0x11, sizeof(memory_->vram));
  memory_->backgroundPalette[0x11] = kRed;
  Io(0, kReferenceRendererBg0);
  Io(0x08, 3 << 2 | 0x80 | 30 << 8);  // 256 colours from 0xC000
  // Tile 767 starts at 0xC000 + 767 * 64 = 0x17FC0 and fills the last 64 bytes of VRAM; tile 768
  // starts exactly at its end, 0x18000.
  for (const int tile : {767, 768}) {
    for (int i = 0; i < 1024; ++i)
      ReferenceRendererPut16(memory_->vram, 30 * 0x800 + 2 * i, static_cast<uint16_t>(tile));
    Render();
    EXPECT_EQ(At(0, 0), tile == 767 ? ReferenceRendererRgb(31, 0, 0) : kBlackPixel) << tile;
  }
}

// A 16x16 256-colour sprite in one-dimensional mapping whose pixel (col, row)
// has index 16 row + col and colour value = index.
TEST_F(ReferenceRendererTest, SpritesWrapAroundTheTopAndLeftEdges) {
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      // With one-dimensional mapping the two tiles of the lower half follow straight after the
      // upper two. Sprite tile 64 is at 0x10000 + 64 * 32 = 0x10800.
      const int block = (row / 8) * 2 + col / 8;
      memory_->vram[0x10800 + block * 64 + (row % 8) * 8 + col % 8] = static_cast<uint8_t>(16 * row + col);
    }
  }
  for (int i = 0; i < 256; ++i) memory_->spritePalette[i] = static_cast<uint16_t>(i);
  Io(0, kSprites | 0x40);
  // 10 lines and 4 columns of the 16x16 picture are left on screen. Pixel (0, 0) is its row 6,
  // column 12, and (3, 9) is its last pixel; the two black checks lie just past the right and
  // bottom edges.
  Oam(0, 250 | 0x2000, 500 | 1 << 14, 64);  // top -6, left -12
  Render(240);
  EXPECT_EQ(At(0, 0), ReferenceColour(16 * 6 + 12));
  EXPECT_EQ(At(3, 9), ReferenceColour(16 * 15 + 15));
  EXPECT_EQ(At(4, 0), kBlackPixel);
  EXPECT_EQ(At(0, 10), kBlackPixel);
}

TEST_F(ReferenceRendererTest, DoubleSizeAffineSpriteIsCentredInItsBox) {
  // One-dimensional mapping makes the 16 tiles of 64 bytes one continuous block, so a single fill
  // covers the picture.
  std::memset(memory_->vram + 0x10800, 1, 16 * 64);  // 32x32, 256 colours
  memory_->vram[0x10800] = 2;                        // its top-left pixel
  memory_->spritePalette[1] = kRed;
  memory_->spritePalette[2] = kBlue;
  Io(0, kSprites | 0x40);
  // 0x0300 makes the sprite affine with a doubled box, 64x64 at (0, 0), and parameter group 0 is
  // used.
  Oam(0, 0x0300 | 0x2000, 2 << 14, 64);
  // pa and pd are 1.0, stored in entries 0 and 3; pb and pc in entries 1 and 2 stay 0, so the
  // picture is neither turned nor scaled.
  ReferenceRendererPut16(memory_->oam, 0 * 8 + 6, 256);
  ReferenceRendererPut16(memory_->oam, 3 * 8 + 6, 256);
  Render();
  // The 32-pixel picture sits in the middle of the 64-pixel box, leaving 16 empty pixels around
  // it: it covers 16 to 47 both ways.
  EXPECT_EQ(At(16, 16), ReferenceRendererRgb(0, 0, 31));
  EXPECT_EQ(At(17, 16), ReferenceRendererRgb(31, 0, 0));
  EXPECT_EQ(At(47, 47), ReferenceRendererRgb(31, 0, 0));
  EXPECT_EQ(At(15, 16), kBlackPixel);
  EXPECT_EQ(At(16, 15), kBlackPixel);
  EXPECT_EQ(At(48, 47), kBlackPixel);
}

TEST_F(ReferenceRendererTest, LowestEntryWinsAndWindowSpritesOnlySwitchLayers) {
  SolidBackground(0, kRed, 1);
  // Entry 3 is behind the background and entry 7 in front of it. Choosing sprites by priority
  // would show blue at column 20.
  SolidSprite(3, 20, 0, kGreen, 3);
  SolidSprite(7, 20, 0, kBlue, 0);
  SolidSprite(0, 0, 0, kBlue, 0, 0x0800);  // sprite window over 0..7
  SolidSprite(1, 4, 0, kBlue, 0);
  Io(0, kReferenceRendererBg0 | kSprites | kReferenceRendererSpriteWindow);
  // The high byte is the layer set inside the sprite window, the low byte the one outside both it
  // and the windows.
  Io(0x4A, 0x01 << 8 | 0x3F);  // the sprite window shows background 0 only
  Render();
  EXPECT_EQ(At(20, 0), ReferenceRendererRgb(31, 0, 0));  // entry 3 (behind background 0) beats entry 7
  EXPECT_EQ(At(0, 0), ReferenceRendererRgb(31, 0, 0));
  // Entry 1 covers columns 4 to 11, but the window over 0 to 7 removes sprites there, so its blue
  // first shows at column 8 and ends before 12.
  EXPECT_EQ(At(7, 0), ReferenceRendererRgb(31, 0, 0));
  EXPECT_EQ(At(8, 0), ReferenceRendererRgb(0, 0, 31));
  EXPECT_EQ(At(12, 0), ReferenceRendererRgb(31, 0, 0));
}

// Backgrounds n of solid colour level n + 1 (red, 1 to 4), a sprite of blue;
// which shows at (0, 0)?
TEST_F(ReferenceRendererTest, LayersStackByPriorityThenNumber) {
  // All four backgrounds are set up in each case; flags decides which of them are switched on.
  struct Case {
    const char* name;
    int priority[4];
    uint16_t flags;
    int spritePriority;  // -1: no sprite
    uint32_t expected;
  };
  const Case cases[] = {
      {"equal priorities: lower number",
       {1, 1, 2, 3},
       kReferenceRendererBg0 | kReferenceRendererBg1,
       -1,
       ReferenceRendererRgb(1, 0, 0)},
      {"priority before number",
       {1, 2, 2, 0},
       kReferenceRendererBg0 | kReferenceRendererBg3,
       -1,
       ReferenceRendererRgb(4, 0, 0)},
      {"sprite behind a lower priority",
       {3, 0, 1, 3},
       kReferenceRendererBg1 | kReferenceRendererBg2,
       1,
       ReferenceRendererRgb(2, 0, 0)},
      {"sprite before an equal priority",
       {3, 0, 1, 3},
       kReferenceRendererBg2,
       1,
       ReferenceRendererRgb(0, 0, 31)},
      {"sprite under everything, all off", {0, 1, 2, 2}, 0, 3, ReferenceRendererRgb(0, 0, 31)},
      {"sprite under everything", {0, 1, 2, 2}, kReferenceRendererBg2, 3, ReferenceRendererRgb(3, 0, 0)},
  };
  for (const Case& c : cases) {
    for (int bg = 0; bg < 4; ++bg) SolidBackground(bg, Bgr(bg + 1, 0, 0), c.priority[bg]);
    // A spritePriority of -1 hides the entry with bit 0x200 rather than switching sprites off,
    // since the sprite layer stays on in all cases.
    SolidSprite(0, 0, 0, kBlue, c.spritePriority < 0 ? 0 : c.spritePriority,
                c.spritePriority < 0 ? 0x0200 : 0);
    Io(0, c.flags | kSprites);
    Render();
    EXPECT_EQ(At(0, 0), c.expected) << c.name;
  }
}

TEST_F(ReferenceRendererTest, ThirdBackgroundIsNeverDrawnWithTheAffineLayerSet) {
  // Priority 0 would put this background in front if it were drawn, so black shows that it is
  // skipped.
  SolidBackground(3, kRed, 0);
  Io(0, 1 | kReferenceRendererBg3);
  Render(240, kPpuLayersAffineBg2);
  EXPECT_EQ(At(0, 0), kBlackPixel);
}

// Background 0 over background 1, or the backdrop alone.
TEST_F(ReferenceRendererTest, BlendsBrightensAndDarkens) {
  // In blendControl the low bits select the front layer, bits 8 up the layer below, and bits 6 and
  // 7 the effect. 0x0201 is background 0 over background 1, and 0x2020 is the backdrop in both
  // places.
  struct Case {
    const char* name;
    uint16_t blendControl;
    uint16_t weights;
    uint16_t brightness;
    uint16_t top;
    uint16_t below;  // background 1; 0 when only the backdrop (the top colour) shows
    uint32_t expected;
  };
  // In the case with weights 0x0414, 20 acts as 16 and the other weight is 4, so blue is (10 * 16
  // + 31 * 4) >> 4 = 17. For brighten 8, level 0 gains 248 >> 4 = 15 and level 16 gains 7. For
  // darken 8, level 1 loses 8 >> 4 = 0 and stays 1.
  const Case cases[] = {
      {"white plus white saturates", 0x0201 | 1 << 6, 0x1010, 0, 0x7FFF, 0x7FFF,
       ReferenceRendererRgb(31, 31, 31)},
      {"half red, half blue", 0x0201 | 1 << 6, 0x0808, 0, kRed, kBlue, ReferenceRendererRgb(15, 0, 15)},
      {"weights above 16 act as 16", 0x0201 | 1 << 6, 0x0414, 0, Bgr(10, 10, 10), kBlue,
       ReferenceRendererRgb(10, 10, 17)},
      {"top not a first target", 0x0202 | 1 << 6, 0x0808, 0, kRed, kBlue, ReferenceRendererRgb(31, 0, 0)},
      {"below not a second target", 0x0101 | 1 << 6, 0x0808, 0, kRed, kBlue, ReferenceRendererRgb(31, 0, 0)},
      {"no effect", 0x0201, 0x0808, 0, kRed, kBlue, ReferenceRendererRgb(31, 0, 0)},
      {"brighten 16", 0x0001 | 2 << 6, 0, 16, kRed, kBlue, ReferenceRendererRgb(31, 31, 31)},
      {"brighten 20 acts as 16", 0x0001 | 2 << 6, 0, 20, kRed, kBlue, ReferenceRendererRgb(31, 31, 31)},
      {"brighten 8", 0x0001 | 2 << 6, 0, 8, Bgr(0, 16, 31), kBlue, ReferenceRendererRgb(15, 23, 31)},
      {"darken 16", 0x0001 | 3 << 6, 0, 16, kRed, kBlue, kBlackPixel},
      {"darken 8", 0x0001 | 3 << 6, 0, 8, Bgr(31, 16, 1), kBlue, ReferenceRendererRgb(16, 8, 1)},
      {"backdrop blended with itself", 0x2020 | 1 << 6, 0x1010, 0, Bgr(20, 20, 20), 0,
       ReferenceRendererRgb(31, 31, 31)},
  };
  for (const Case& c : cases) {
    if (c.below) {
      SolidBackground(0, c.top, 0);
      SolidBackground(1, c.below, 1);
      Io(0, kReferenceRendererBg0 | kReferenceRendererBg1);
    } else {
      memory_->backgroundPalette[0] = c.top;
      Io(0, 0);
    }
    Io(0x50, c.blendControl);
    Io(0x52, c.weights);
    Io(0x54, c.brightness);
    Render();
    EXPECT_EQ(At(0, 0), c.expected) << c.name;
  }
}

// Window 0 shows background 0 (red); outside it only the backdrop (black).
TEST_F(ReferenceRendererTest, WindowEdgesWrapAround) {
  // Each register holds the first edge in its high byte and the end, which is outside, in its low
  // byte. A plain 160 or 240 therefore spans the full height or width.
  struct Case {
    uint16_t horizontal, vertical;
    int x, y;
    bool inside;
  };
  const Case cases[] = {
      {200 << 8 | 40, 160, 39, 0, true},   {200 << 8 | 40, 160, 40, 0, false},
      {200 << 8 | 40, 160, 199, 0, false}, {200 << 8 | 40, 160, 200, 0, true},
      {240, 100 << 8 | 20, 0, 19, true},   {240, 100 << 8 | 20, 0, 20, false},
      {240, 100 << 8 | 20, 0, 99, false},  {240, 100 << 8 | 20, 0, 100, true},
      {50 << 8 | 50, 160, 50, 0, false},   {10 << 8 | 255, 200 << 8 | 255, 239, 159, true},
  };
  SolidBackground(0, kRed, 0);
  Io(0, kReferenceRendererBg0 | kReferenceRendererWindow0);
  // Register 0x4A stays 0, so no layer is allowed outside, yet the backdrop still shows because
  // windows do not mask it.
  Io(0x48, 0x01);
  for (const Case& c : cases) {
    Io(0x40, c.horizontal);
    Io(0x44, c.vertical);
    Render();
    EXPECT_EQ(At(c.x, c.y), c.inside ? ReferenceRendererRgb(31, 0, 0) : kBlackPixel)
        << std::hex << c.horizontal << " " << c.vertical << std::dec << " at " << c.x << "," << c.y;
  }
}

// A semi-transparent red sprite over background 0 (blue); weights 8 and 8,
// brightness 16.
TEST_F(ReferenceRendererTest, SemiTransparentSpritesBlendOnTheirOwnTerms) {
  // The expected 15 is (31 * 8) >> 4, for red from the sprite and blue from the background alike.
  // Where brightness applies, 16 takes the colour fully to white or black.
  struct Case {
    const char* name;
    uint16_t blendControl;
    bool effectsOff;  // a window whose layer set lacks the effects bit
    uint32_t expected;
  };
  const Case cases[] = {
      {"over a second target, no effect", 0x0100, false, ReferenceRendererRgb(15, 0, 15)},
      {"over a second target, brighten", 0x0100 | 2 << 6, false, ReferenceRendererRgb(15, 0, 15)},
      {"effects not allowed here", 0x0100, true, ReferenceRendererRgb(31, 0, 0)},
      {"brightened though not a first target", 2 << 6, false, ReferenceRendererRgb(31, 31, 31)},
      {"darkened though not a first target", 3 << 6, false, kBlackPixel},
      {"alpha effect, nothing to blend with", 1 << 6 | 0x0010, false, ReferenceRendererRgb(31, 0, 0)},
  };
  SolidBackground(0, kBlue, 0);
  // 0x0400 is sprite mode 1, semi-transparent.
  SolidSprite(0, 0, 0, kRed, 0, 0x0400);
  Io(0x52, 0x0808);
  Io(0x54, 16);
  // Matters only in the case that switches window 0 on: its edges are 0 and enclose nothing, so
  // the whole picture counts as outside. In the other cases no window is on, and effects are
  // allowed everywhere.
  Io(0x4A, 0x1F);  // outside: every layer, no effects
  for (const Case& c : cases) {
    Io(0, kReferenceRendererBg0 | kSprites | (c.effectsOff ? kReferenceRendererWindow0 : 0));
    Io(0x50, c.blendControl);
    Render();
    EXPECT_EQ(At(0, 0), c.expected) << c.name;
  }
}

TEST_F(ReferenceRendererTest, PaletteWrittenBetweenLinesShowsFromTheNextLine) {
  memory_->backgroundPalette[0] = kRed;
  Render(240, kPpuLayersAllText, [](int line) {
    if (line == 11) current_->backgroundPalette[0] = kBlue;
  });
  EXPECT_EQ(At(0, 10), ReferenceRendererRgb(31, 0, 0));
  EXPECT_EQ(At(0, 11), ReferenceRendererRgb(0, 0, 31));
}

}  // namespace
