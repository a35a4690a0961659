// The picture reader sees the sprites where the renderer draws them: for
// each pixel of the rendered picture, the sprite the reader puts on top and
// its colour are what the line drew. A sprite the reader leaves out or puts
// elsewhere hides every fault that sprite could show from the checker.
#include "tests/harness/picture_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/picture_text.h"

namespace {

constexpr uint16_t kSourcesBackdropColour = 0x0000;

class PictureSourcesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Reg16(kRegDisplayControl) = kDisplaySprites | kDisplayOneDimensionalSprites;
    uint16_t* palette = ConsoleAddress<uint16_t>(kPaletteBase);
    palette[0] = kSourcesBackdropColour;
    // Every sprite colour its own, none the backdrop's.
    for (int colour = 1; colour < 256; ++colour)
      palette[256 + colour] = static_cast<uint16_t>(0x0400 + colour);
    for (int slot = 0; slot < 128; ++slot) ConsoleAddress<uint16_t>(kOamBase)[4 * slot] = 0x0200;
    // Sprite tiles 0..127: each pixel's index from its place, never 0.
    uint8_t* tiles = ConsoleAddress<uint8_t>(kVramBase + 0x10000);
    for (int byte = 0; byte < 128 * 32; ++byte) {
      const int low = byte % 15 + 1, high = (byte / 7) % 15 + 1;
      tiles[byte] = static_cast<uint8_t>(low | high << 4);
    }
  }
};

// Each pixel of the rendered picture against the reader's front sprite.
void ExpectTheReaderSeesWhatIsDrawn(int spriteShown) {
  const std::vector<uint32_t> drawn = RenderShownPicture();
  PictureSources picture;
  ComposePictureSources(&picture);
  const uint16_t* palette = ConsoleAddress<const uint16_t>(kPaletteBase);
  int spritePixels = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t p = static_cast<size_t>(y * kScreenWidth + x);
      const int n = picture.sprite[p];
      const uint32_t read = n >= 0 ? BgrToAbgr(palette[picture.spriteColour[p]]) : BgrToAbgr(palette[0]);
      ASSERT_EQ(drawn[p], read) << "at (" << x << "," << y << "): the reader's sprite " << n;
      if (n >= 0) {
        ASSERT_EQ(n, spriteShown);
        ++spritePixels;
      }
    }
  }
  EXPECT_GT(spritePixels, 0) << "the case shows its sprite on the picture";
  EXPECT_EQ(picture.sprites[spriteShown].pixels, spritePixels);
  EXPECT_TRUE(picture.sprites[spriteShown].drawn);
  EXPECT_EQ(SpritePicturePixels(spriteShown).size(), static_cast<size_t>(spritePixels));
}

TEST_F(PictureSourcesTest, TheReaderPlacesEachSpriteWhereTheLineDrawsIt) {
  struct Case {
    const char* name;
    uint16_t attr0, attr1;  // tile 0, bank 3, priority 0; affine through group 0
    int16_t a, d;           // the group's scale
  } cases[] = {
      {"a regular sprite", 40, 60 | 1 << 14, 0, 0},
      {"a regular sprite of the fourth mode, drawn as a regular one", 40 | 3 << 10, 60 | 1 << 14, 0, 0},
      {"a regular sprite wrapped from the table's bottom", 230 | 2 << 14, 60 | 3 << 14, 0, 0},
      {"a tall double-size affine sprite low on the picture", 140 | 0x300 | 2 << 14, 60 | 3 << 14, 0x80,
       0x80},
      {"a square double-size affine sprite at the picture's last line", 159 | 0x300, 60 | 3 << 14, 0x80,
       0x80},
      {"a tall double-size affine sprite wrapped from the table's bottom", 200 | 0x300 | 2 << 14,
       60 | 3 << 14, 0x80, 0x80},
      {"a double-size affine sprite just above the wrap", 128 | 0x300, 60 | 3 << 14, 0x80, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase);
    oam[4 * 5 + 0] = c.attr0;
    oam[4 * 5 + 1] = c.attr1;
    oam[4 * 5 + 2] = static_cast<uint16_t>(3 << 12);
    const int16_t group[4] = {c.a, 0, 0, c.d};
    for (int k = 0; k < 4; ++k) oam[4 * k + 3] = static_cast<uint16_t>(group[k]);
    ExpectTheReaderSeesWhatIsDrawn(5);
    oam[4 * 5] = 0x0200;
  }
}

}  // namespace
