// The picture reader sees the sprites where the renderer draws them: for
// each pixel of the rendered picture, the sprite the reader puts on top and
// its colour are what the line drew. A sprite the reader leaves out or puts
// elsewhere hides every fault that sprite could show from the checker.
#include "tests/harness/picture_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/dma.h"
#include "port/core/interrupt_table.h"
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

// Window 0's bounds set line by line, as a shape drawn by the windows is:
// a band that slants across the picture, one column further right on each
// line.
uint16_t SourcesBandBounds(int line) { return static_cast<uint16_t>(line << 8 | (line + 64)); }
uint16_t gSourcesBand[kScreenHeight];
InterruptHandlerTable gSourcesHandlers;

void SourcesBandOnHBlank() {
  const int line = Reg16(kRegLineCounter);
  if (line + 1 < kScreenHeight) Reg16(kRegWindowH) = SourcesBandBounds(line + 1);
}

// The reader's windows on each line are those the line was drawn with: a
// layer let through window 0 only, whose bounds an interrupt handler or a
// timed transfer sets at the end of each line, shows in the band the lines
// draw, not in the last line's bounds taken for the whole picture.
TEST_F(PictureSourcesTest, TheReaderTakesEachLinesWindowsAsTheLineIsDrawn) {
  // Background 0: one tile of colour 1 over its whole map.
  Reg16(kRegBgControl) = 31 << 8;
  std::memset(ConsoleAddress<void>(kVramBase + 0x20), 0x11, 0x20);
  uint16_t* map = ConsoleAddress<uint16_t>(kVramBase + 0xF800);
  for (int cell = 0; cell < 1024; ++cell) map[cell] = 1;
  ConsoleAddress<uint16_t>(kPaletteBase)[1] = 0x7C00;
  for (int line = 0; line < kScreenHeight; ++line) gSourcesBand[line] = SourcesBandBounds(line);
  for (const bool transfer : {false, true}) {
    SCOPED_TRACE(transfer ? "a timed transfer at each line's end" : "a handler at each line's end");
    Reg16(kRegDisplayControl) = kDisplayBg0 | kDisplayWindow0;
    Reg16(kRegWindowH) = SourcesBandBounds(0);
    Reg16(kRegWindowV) = kScreenHeight;
    Reg16(kRegWindowIn) = 0x01;
    Reg16(kRegWindowOut) = 0;
    if (transfer) {
      // One half a line, from the table's second line on, to the bounds.
      StartDmaTransfer(0, &gSourcesBand[1], ConsoleAddress<void>(kIoBase + kRegWindowH),
                       static_cast<uint32_t>(0x8000 | kDmaTimingHBlank | 0x0200 | 2 << 5) << 16 | 1);
    } else {
      gSourcesHandlers = {};
      gSourcesHandlers.slots[kInterruptSlotHBlank] = SourcesBandOnHBlank;
      kInterruptTableCell.Set(&gSourcesHandlers);
      Reg16(kRegInterruptMasterEnable) = 1;
      Reg16(kRegInterruptEnable) = kIrqHBlank;
      Reg16(kRegDisplayStatus) = kStatusHBlankEnable;
    }
    const std::vector<uint32_t> drawn = RenderShownPicture();
    PictureSources picture;
    ComposePictureSources(&picture);
    int shown = 0;
    for (int p = 0; p < kPicturePixels; ++p) {
      const bool layer = drawn[static_cast<size_t>(p)] == BgrToAbgr(0x7C00);
      shown += layer;
      ASSERT_EQ(picture.top[static_cast<size_t>(p)] == 0, layer)
          << "at (" << p % kScreenWidth << "," << p / kScreenWidth << ")";
    }
    EXPECT_EQ(shown, 64 * kScreenHeight) << "the band drawn";
    ResetDmaChannels();
    kInterruptTableCell.Set(nullptr);
    Reg16(kRegInterruptMasterEnable) = 0;
    Reg16(kRegInterruptEnable) = 0;
    Reg16(kRegDisplayStatus) = 0;
  }
}

}  // namespace
