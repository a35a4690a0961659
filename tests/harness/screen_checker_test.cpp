// The screen checker's own eyes: each real path a load takes into video
// memory reports its writes, so that a fault put through it is found; and a
// run that only presents frames has each of them checked. A checker blind
// to one path would find nothing on a screen that loads through it.
#include "tests/harness/screen_checker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "port/core/dma.h"
#include "port/core/firmware.h"
#include "port/core/host_hooks.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"

namespace {

constexpr uint32_t kPathsMap = kVramBase + 0xF800;  // screen block 31
// The default font's first column: a text line's glyphs land there.
constexpr uint32_t kPathsShownTile = kVramBase + 0x1000;
constexpr uint16_t kPathsShownEntry = 0x1000 / 32;
constexpr uint32_t kPathsUnshownTile = kVramBase + 0x3000;
constexpr int kPathsTileBytes = 32;

class ScreenCheckerPathsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    InstallFastRoutines();
    Reg16(kRegDisplayControl) = 0x0100;  // background 0 only
    Reg16(kRegBgControl) = 31 << 8;
    for (int color = 0; color < 512; ++color) ConsoleAddress<uint16_t>(kPaletteBase)[color] = 0x1234;
    for (int slot = 0; slot < 128; ++slot) ConsoleAddress<uint16_t>(kOamBase)[4 * slot] = 0x0200;
    std::memset(ConsoleAddress<void>(kPathsMap), 0, 0x800);
  }
  // The shown tile's first picture, by the load "first"; cell (2,0) shows it.
  static void ShowFirstPicture() {
    std::vector<uint8_t> tile(kPathsTileBytes, 0x11);
    VideoWriterScope writer("first", 0);
    CopyData(tile.data(), ConsoleAddress<void>(kPathsShownTile), kPathsTileBytes);
    ConsoleAddress<uint16_t>(kPathsMap)[2] = kPathsShownEntry;
  }
};

// Another picture's pixels, 0x22 each byte.
const std::vector<uint8_t>& SecondPicture() {
  static const std::vector<uint8_t> picture(kPathsTileBytes, 0x22);
  return picture;
}

void ThroughLz77(uint32_t tile) {
  static const std::vector<uint8_t> packed = EncodeLz77(SecondPicture());
  Decompress(packed.data(), ConsoleAddress<void>(tile));
}
void ThroughRunLength(uint32_t tile) {
  static const std::vector<uint8_t> packed = EncodeRunLength(SecondPicture());
  Decompress(packed.data(), ConsoleAddress<void>(tile));
}
void ThroughHalfwordCopy(uint32_t tile) {
  BiosBlockCopy(SecondPicture().data(), ConsoleAddress<void>(tile), kPathsTileBytes / 2);
}
void ThroughFastCopy(uint32_t tile) { CopyData(SecondPicture().data(), ConsoleAddress<void>(tile), 32); }
void ThroughFill(uint32_t tile) { FillU16(ConsoleAddress<uint16_t>(tile), kPathsTileBytes / 2, 0x2222); }
void ThroughDma(uint32_t tile) {
  StartDmaTransfer(3, SecondPicture().data(), ConsoleAddress<void>(tile), 0x80000000u | kPathsTileBytes / 2);
}
void ThroughTimedDma(uint32_t tile) {
  StartDmaTransfer(3, SecondPicture().data(), ConsoleAddress<void>(tile),
                   0x80000000u | uint32_t{kDmaTimingVBlank} << 16 | kPathsTileBytes / 2);
  RunVBlankDmas();
}
void ThroughQueue(uint32_t tile) {
  QueueVramCopy(SecondPicture().data(), ConsoleAddress<void>(tile), kPathsTileBytes);
  RunVramTransferQueue();
}
// A glyph of a text line whose columns start at the tile.
void ThroughGlyph(uint32_t tile) {
  static const FontGlyph glyph = {nullptr, 'A', 8, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
  InitDefaultFont();
  gDefaultFont.vramBase = tile;
  TextLine line{};
  line.width = 4;
  DrawGlyphDefault(&line, &glyph);
  InitDefaultFont();
}

// Each path's write over a shown tile is the other load's, found; the same
// write into a tile nothing shows is not.
TEST_F(ScreenCheckerPathsTest, EachLoadPathsWriteOverAShownTileIsFound) {
  struct Case {
    const char* name;
    void (*write)(uint32_t tile);
    const char* writer;  // how the report names the path's load
  };
  const Case cases[] = {
      {"LZ77 decompression", ThroughLz77, "now decompress from"},
      {"run-length decompression", ThroughRunLength, "now decompress from"},
      {"halfword block copy", ThroughHalfwordCopy, "now block copy from"},
      {"fast block copy", ThroughFastCopy, "now copy from"},
      {"fill", ThroughFill, "now fill from"},
      {"DMA", ThroughDma, "now DMA from"},
      {"DMA at the vertical blank", ThroughTimedDma, "now timed DMA"},
      {"the video queue", ThroughQueue, "now queued copy from"},
      {"a text line's glyph", ThroughGlyph, "now text line (font"},
  };
  for (const Case& c : cases) {
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (shown ? ", over the shown tile" : ", into a tile nothing shows"));
      std::memset(ConsoleAddress<void>(kPathsShownTile), 0, kPathsTileBytes);
      ScreenChecker checker;
      checker.BeginScreen("test");
      ShowFirstPicture();
      checker.AfterFrame();
      c.write(shown ? kPathsShownTile : kPathsUnshownTile);
      checker.AfterFrame();
      ASSERT_EQ(checker.Count(ScreenChecker::kOverwritten), shown ? 1 : 0) << checker.Report();
      if (shown) {
        EXPECT_NE(checker.Report().find("showed first, " + std::string(c.writer)), std::string::npos)
            << checker.Report();
      }
    }
  }
}

// A run that plays whole frames only presents them: the checker following
// the presented frames checks each one, and finds the fault; the frames
// counted are the frames presented.
TEST_F(ScreenCheckerPathsTest, ThePresentedFramesAreEachChecked) {
  const auto present = [] { return PortHost().pumpEventsAndPresent(nullptr, 240, 160); };
  ScreenChecker checker;
  checker.FollowPresentedFrames();
  checker.BeginScreen("test");
  ShowFirstPicture();
  ASSERT_TRUE(present());
  ThroughFastCopy(kPathsShownTile);
  ASSERT_TRUE(present());
  ASSERT_TRUE(present());
  EXPECT_EQ(checker.Frames(), 3);
  EXPECT_EQ(checker.Count(ScreenChecker::kOverwritten), 1) << checker.Report();
}

}  // namespace
