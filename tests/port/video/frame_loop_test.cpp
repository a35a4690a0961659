/*
 * Checks what the renderer does around and between scanlines: where lines land in the output, when
 * register and palette writes take effect, how affine reference points are latched, and which
 * memory is read. Most tests fill video memory through the fixture, render a frame and compare
 * single pixels. Line callbacks reach the running fixture through gScene, which SetUp must set
 * before a render. The callback for line n runs before line n is drawn, so its writes already show
 * on that line.
 */
#include <cstring>

#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "tests/harness/console_fixture.h"
#include "tests/port/video/video_scene.h"

namespace {

constexpr uint16_t kBg0On = 1 << 8;
constexpr uint16_t kBg2On = 1 << 10;

// Line callbacks are plain function pointers: tests reach their scene here.
VideoTest* gScene = nullptr;
int gCalls = 0;

class FrameLoopTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    gScene = this;
    gCalls = 0;
  }
  void TearDown() override {
    VideoTest::TearDown();
    gScene = nullptr;
  }
  // Background 0: 16-colour tile 1 everywhere, whose pixel x has colour x + 1.
  void StripedBg0() {
    Display(kBg0On);
    // Bits 8 to 12 hold 2, and 2 * 0x800 = 0x1000, where the loop below writes the map.
    BgControl(0, 0x0200);  // map at 4 KB, tiles at 0
    // A 16-colour tile takes 32 bytes, so byte 32 is the start of tile 1.
    Tile4At(32, [](int x, int) { return x + 1; });
    for (int i = 0; i < 32 * 32; ++i) Vram16(0x1000 + i * 2, 1);
    for (int i = 1; i <= 8; ++i) BgColour(i, Rgb15(i, 0, 0));
  }
};

// Width 0 and stride 0 each mean 320, the stride even when the width is smaller. A stride below
// the width is raised to it, and one above 1280 is cut to 1280.
TEST_F(FrameLoopTest, GeometryFollowsTheWidthAndStrideRules) {
  struct Case {
    uint16_t width, stride;
    int lineWidth, lineStride;
  } cases[] = {
      {0, 0, 320, 320},       {400, 400, 320, 400}, {240, 100, 240, 240},
      {240, 2000, 240, 1280}, {240, 0, 240, 320},   {1, 1, 1, 1},
      {319, 500, 319, 500},   {320, 320, 320, 320}, {284, 284, 284, 284},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", stride " << c.stride);
    const PpuOutputGeometry g{c.width, c.stride};
    const PpuOutputGeometry echoed = SetPpuOutputGeometry(&g);
    // The call returns the width as requested, not as resolved: 0 comes back as 0 although lines
    // are then 320 wide.
    EXPECT_EQ(echoed.width, c.width);
    EXPECT_EQ(PpuLineWidth(), c.lineWidth) << c.width << "/" << c.stride;
    EXPECT_EQ(PpuLineStride(), c.lineStride) << c.width << "/" << c.stride;
    // Back to the default, so that the checks after the render can only pass if the request itself
    // set the geometry.
    SetPpuOutputGeometry(nullptr);
    RenderFrameScanlines({c.width, c.stride, kPpuLayersAllText});
    EXPECT_EQ(PpuLineWidth(), c.lineWidth);
    EXPECT_EQ(PpuLineStride(), c.lineStride);
  }
  SetPpuOutputGeometry(nullptr);
  EXPECT_EQ(PpuLineWidth(), 320);
  EXPECT_EQ(PpuLineStride(), 320);
}

TEST_F(FrameLoopTest, LinesLieAtTheStrideAndOnlyTheWidthIsWritten) {
  BgColour(0, Rgb15(1, 2, 3));
  uint32_t* out = PpuOutputBuffer();
  // Rendered pixels have alpha 0xFF, so this filler cannot be mistaken for one. At width 240 and
  // stride 300, the last 60 pixels of each line must keep it.
  std::fill_n(out, 160 * 300, 0x12345678u);
  Render(240, kPpuLayersAllText, 300);
  for (int line : {0, 1, 80, 159}) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    EXPECT_EQ(out[line * 300], Pixel(1, 2, 3));
    EXPECT_EQ(out[line * 300 + 239], Pixel(1, 2, 3));
    EXPECT_EQ(out[line * 300 + 240], 0x12345678u);
  }
}

// Each 5-bit channel is shifted left by 3, so 31 becomes 0xF8 and not 0xFF. Red ends in the lowest
// byte, bit 15 is ignored and alpha is always 0xFF.
TEST(PpuColour, ConvertsFifteenBitColoursWithoutReplicatingLowBits) {
  EXPECT_EQ(BgrToAbgr(0x7FFF), 0xFFF8F8F8u);
  EXPECT_EQ(BgrToAbgr(0xFFFF), 0xFFF8F8F8u);
  EXPECT_EQ(BgrToAbgr(0x001F), 0xFF0000F8u);
  EXPECT_EQ(BgrToAbgr(0x03E0), 0xFF00F800u);
  EXPECT_EQ(BgrToAbgr(0x7C00), 0xFFF80000u);
  EXPECT_EQ(BgrToAbgr(0x0421), 0xFF080808u);
  EXPECT_EQ(BgrToAbgr(0x8000), 0xFF000000u);
}

TEST(PpuBinding, NullPointersWarnOnceAndRenderBlank) {
  StderrCapture first;
  bind_qvk_memory(nullptr);
  EXPECT_EQ(first.Take(),
            "[ppu] WARNING: bind_qvk_memory received a NULL pointer; using zeroed default buffer(s). The PPU "
            "will render blank until real QVK memory is bound.\n");
  const PpuMemoryBinding defaults = GetPpuMemoryBinding();
  EXPECT_TRUE(defaults.io && defaults.vram && defaults.backgroundPalette && defaults.spritePalette &&
              defaults.oam);
  RenderFrameScanlines({240, 240, kPpuLayersAllText});
  // A zeroed display control has no forced blank bit, so the frame shows the zeroed backdrop as
  // opaque black, not white.
  for (int i = 0; i < 240 * 160; ++i) ASSERT_EQ(PpuOutputBuffer()[i], 0xFF000000u) << i;

  // Static because the renderer keeps this address after the test returns.
  static uint8_t io[0x400];
  PpuMemoryBinding partial = defaults;
  partial.io = io;
  // A single null field falls back to its default buffer while the others are taken as given, this
  // time without a warning.
  partial.oam = nullptr;
  StderrCapture second;
  bind_qvk_memory(&partial);
  EXPECT_EQ(second.Take(), "");
  EXPECT_EQ(GetPpuMemoryBinding().io, io);
  EXPECT_EQ(GetPpuMemoryBinding().oam, defaults.oam);
}

void ClearForcedBlank(int) {
  ++gCalls;
  gScene->Display(0);
}

TEST_F(FrameLoopTest, ForcedBlankBeforeLineZeroPaintsTheFrameWhiteWithoutCallbacks) {
  Display(0x80);
  SetPpuLineCallback(ClearForcedBlank);
  Render(256, kPpuLayersAllText, 300);
  EXPECT_EQ(gCalls, 0);
  for (int line = 0; line < 160; ++line) {
    EXPECT_EQ(At(0, line), 0xFFFFFFFFu);
    EXPECT_EQ(At(255, line), 0xFFFFFFFFu);
  }
}

void ScrollFromLine80(int line) {
  ++gCalls;
  if (line == 80) gScene->BgOffset(0, 3, 0);
}

TEST_F(FrameLoopTest, RegisterWritesBetweenLinesShowFromTheNextLine) {
  StripedBg0();
  SetPpuLineCallback(ScrollFromLine80);
  Render();
  EXPECT_EQ(gCalls, 160);
  for (int line : {0, 79}) EXPECT_EQ(At(0, line), Pixel(1, 0, 0)) << line;
  for (int line : {80, 159}) EXPECT_EQ(At(0, line), Pixel(4, 0, 0)) << line;
}

void Bg0OffFromLine50(int line) {
  if (line == 50) gScene->Display(gScene->Get16(0) & ~kBg0On);
}

TEST_F(FrameLoopTest, LayerEnablesComeFromTheFrameStartOnlyWithTheAffineLayerSet) {
  StripedBg0();
  SetPpuLineCallback(Bg0OffFromLine50);
  const uint32_t backdrop = PixelOf(0);
  struct Case {
    uint8_t layerSet;
    uint32_t line100;
  } cases[] = {{kPpuLayersAllText, backdrop}, {kPpuLayersAffineBg2, Pixel(1, 0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer set " << int{c.layerSet});
    // The previous case's callback left the layer switched off.
    Display(kBg0On);
    Render(240, c.layerSet);
    EXPECT_EQ(At(0, 49), Pixel(1, 0, 0));
    EXPECT_EQ(At(0, 100), c.line100) << int{c.layerSet};
  }
}

// Affine background 2 whose tile rows have colours 1..8 by row, so a line's
// colour tells the row its reference point lands on.
class AffineLatchTest : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    Display(kBg2On | 1);
    BgControl(2, 0x2000 | 0x0200);  // wrap-around, map at 4 KB, tiles at 0
    // The map is not written here; the test counts on its entries being 0, which select this tile.
    Tile8At(0, [](int, int y) { return y + 1; });
    for (int i = 1; i <= 8; ++i) BgColour(i, Rgb15(i, 0, 0));
    Set16(0x20, 256);  // A
    Set16(0x26, 256);  // D: one map row per line
  }
  // Undoes the colour conversion: Pixel(4, 0, 0) has red 0x20, which shifts down to 4 and means
  // row 3. A black pixel gives -1, which matches no expected row.
  static int RowAt(uint32_t pixel) { return ((pixel >> 3) & 31) - 1; }
};

void WriteSameReference(int) { gScene->Set32(0x2C, 0); }
void WriteNewReferenceAtLine40(int line) { gScene->Set32(0x2C, line >= 40 ? 3 << 8 : 0); }

TEST_F(AffineLatchTest, UnchangedReferenceKeepsAdvancingAndANewValueRestarts) {
  SetPpuLineCallback(WriteSameReference);
  Render(240, kPpuLayersAffineBg2);
  for (int line : {0, 1, 7, 39, 40, 100}) EXPECT_EQ(RowAt(At(5, line)), line & 7) << line;

  SetPpuLineCallback(WriteNewReferenceAtLine40);
  Render(240, kPpuLayersAffineBg2);
  for (int line : {0, 39}) EXPECT_EQ(RowAt(At(5, line)), line & 7) << line;
  for (int line : {40, 41, 45, 100}) EXPECT_EQ(RowAt(At(5, line)), (3 + line - 40) & 7) << line;
}

TEST(PpuAffineLatch, LatchesOnlyChangedReferenceValues) {
  int32_t x[160], y[160], outX[160], outY[160];
  int16_t b[160], d[160];
  for (int i = 0; i < 160; ++i) {
    x[i] = 1000;
    y[i] = i < 10 ? -50 : -70;
    b[i] = 3;
    d[i] = static_cast<int16_t>(-2);
  }
  // The same value as before, so outX[5] must go on to 1000 + 5 * 3 = 1015. y does change at index
  // 10, where outY restarts at -70 and then falls by 2 a line.
  x[5] = 1000;
  ComputeAffineLineOrigins(1000, -50, x, y, b, d, outX, outY);
  EXPECT_EQ(outX[0], 1000);
  EXPECT_EQ(outX[5], 1015);
  EXPECT_EQ(outX[159], 1000 + 159 * 3);
  EXPECT_EQ(outY[9], -50 - 18);
  EXPECT_EQ(outY[10], -70);
  EXPECT_EQ(outY[12], -74);
}

void ColourChangesAtLine11(int line) {
  if (line == 11) {
    gScene->BgColour(1, Rgb15(0, 31, 0));
    gScene->SpriteColour(2, Rgb15(0, 0, 31));
  }
}
void BackdropGradient(int line) { gScene->BgColour(0, Rgb15(line % 32, line / 32, 0)); }

TEST_F(FrameLoopTest, PaletteWritesBetweenLinesShowFromTheNextLine) {
  StripedBg0();
  Display(kBg0On | 1 << 12 | 1 << 6);
  Sprite(0, 0, 100, 2);  // 8x8 at (100, 0), tile 2 in sprite VRAM
  SolidTile4(0x10000 + 2 * 32, 2);
  SpriteColour(2, Rgb15(9, 9, 9));
  Sprite(1, 12, 100, 2);  // the same at line 12
  SetPpuLineCallback(ColourChangesAtLine11);
  Render();
  EXPECT_EQ(At(0, 10), Pixel(1, 0, 0));
  EXPECT_EQ(At(0, 11), Pixel(0, 31, 0));
  EXPECT_EQ(At(0, 159), Pixel(0, 31, 0));
  EXPECT_EQ(At(100, 7), Pixel(9, 9, 9));
  EXPECT_EQ(At(100, 12), Pixel(0, 0, 31));

  Display(0);
  SetPpuLineCallback(BackdropGradient);
  Render();
  for (int line = 0; line < 160; ++line) ASSERT_EQ(At(17, line), Pixel(line % 32, line / 32, 0)) << line;
  // Without a callback the tables are converted once from the live palette.
  SetPpuLineCallback(nullptr);
  Render();
  EXPECT_EQ(At(0, 0), Pixel(159 % 32, 159 / 32, 0));
}

TEST_F(FrameLoopTest, RegisterReadsAssembleWordsAndStayInsideTheBlock) {
  Set32(0x28, 0x0ABCDEF1);
  EXPECT_EQ(ReadPpuRegister16(0x28), 0xDEF1);
  EXPECT_EQ(ReadPpuRegister32(0x28), 0x0ABCDEF1u);
  // An unaligned read takes bytes 0x29 to 0x2C, the last of them 0.
  EXPECT_EQ(ReadPpuRegister32(0x29), 0x000ABCDEu);
  Set16(0, 0x1234);
  // Offsets 0xFFFE and 0xFFFF lie outside the block and read as 0, then the offset wraps to 0 for
  // the upper half.
  EXPECT_EQ(ReadPpuRegister32(0xFFFE), 0x12340000u);
  mem_->io[0x3FF] = 0x77;
  EXPECT_EQ(ReadPpuRegister16(0x3FF), 0x77u);
}

void WriteLineIntoRegisters(int line) {
  gScene->Set16(0x10, static_cast<uint16_t>(line));
  if (line == 20) gScene->Display(kBg2On | 2 | 1 << 9);
  gScene->Set32(0x28, line < 30 ? 0x100 : 0x0FFFFF00);  // -1.0 from line 30
}

TEST_F(FrameLoopTest, CaptureStoresEachLinesRegistersAndLatchedOrigins) {
  Display(kBg2On | 2);
  Set16(0x22, 16);  // B
  SetPpuLineCallback(WriteLineIntoRegisters);
  static uint8_t registers[160][kPpuRegisterBytes];
  uint16_t control[160];
  int32_t x[160], y[160];
  CaptureFrameRegisters(kPpuLayersAffineBg2, registers, control, x, y);
  EXPECT_EQ(registers[0][0x10], 0);
  EXPECT_EQ(registers[97][0x10], 97);
  EXPECT_EQ(control[19], kBg2On | 2);
  EXPECT_EQ(control[20], kBg2On | 2 | 1 << 9);
  EXPECT_EQ(x[0], 0x100);
  EXPECT_EQ(x[29], 0x100 + 29 * 16);
  EXPECT_EQ(x[30], -0x100);
  EXPECT_EQ(x[31], -0x100 + 16);
}

TEST_F(FrameLoopTest, StoredRequestRendersOnlyWithAKnownLayerSet) {
  BgColour(0, Rgb15(5, 5, 5));
  ClearPpuBuffers();
  EXPECT_EQ(PpuScratchBuffer()[12345], 0);
  EXPECT_EQ(PpuStoredFrameRequest()->layerSet, 0);
  *PpuStoredFrameRequest() = {240, 240, 0};
  // Layer set 0 draws nothing, so the cleared output stays 0 without even a backdrop.
  RenderStoredPpuFrame();
  EXPECT_EQ(PpuOutputBuffer()[0], 0u);
  PpuStoredFrameRequest()->layerSet = kPpuLayersAllText;
  RenderStoredPpuFrame();
  EXPECT_EQ(PpuOutputBuffer()[0], Pixel(5, 5, 5));
}

class ConsoleVideoTest : public ConsoleTest {};

TEST_F(ConsoleVideoTest, RendersFromTheConsoleMemories) {
  PpuMemoryBinding binding{ConsoleAddress(kIoBase), ConsoleAddress(kVramBase),
                           ConsoleAddress<uint16_t>(kPaletteBase),
                           ConsoleAddress<uint16_t>(kPaletteBase + 0x200), ConsoleAddress(kOamBase)};
  bind_qvk_memory(&binding);
  SetPpuLineCallback(nullptr);
  *ConsoleAddress<uint16_t>(kIoBase) = 1 << 12 | 1 << 6;
  *ConsoleAddress<uint16_t>(kPaletteBase) = Rgb15(3, 4, 5);
  *ConsoleAddress<uint16_t>(kPaletteBase + 0x202) = Rgb15(31, 0, 0);
  const uint16_t attributes[3] = {20, 30, 0};
  std::memcpy(ConsoleAddress(kOamBase), attributes, sizeof attributes);
  // Each nibble is colour 1, which the sprite palette holds at byte 0x202.
  std::memset(ConsoleAddress(kVramBase + 0x10000), 0x11, 32);
  RenderFrameScanlines({240, 240, kPpuLayersAllText});
  EXPECT_EQ(PpuOutputBuffer()[100 * 240 + 100], Pixel(3, 4, 5));
  EXPECT_EQ(PpuOutputBuffer()[20 * 240 + 30], Pixel(31, 0, 0));
  // The 8x8 sprite at (30, 20) ends at x 37, y 27; the next row is backdrop.
  EXPECT_EQ(PpuOutputBuffer()[27 * 240 + 37], Pixel(31, 0, 0));
  EXPECT_EQ(PpuOutputBuffer()[28 * 240 + 37], Pixel(3, 4, 5));
}

}  // namespace
