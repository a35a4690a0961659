/*
 * Checks the per-line window, gradient and wave tables, either by reading them directly or by
 * letting the frame stepper draw a frame. Builders fill a table, and those that swap also make it
 * the front one, but the horizontal-blank routine takes the front table into use only after a
 * frame's last line. A test that reads the registers must therefore run a frame or set the current
 * table itself. The last tests step the scrolling backdrop through proc tree 3 and read back its
 * tiles, palettes, map and scroll.
 */
#include "engine/display/scanline_effects.h"

#include <map>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/rom_builder.h"

namespace {

// What the window register holds while each visible line is drawn: hook B runs
// after hook A in every horizontal blank and notes the value for the next line.
std::map<int, uint16_t> gWindowByLine;
void NoteWindowForNextLine() {
  const int line = Reg16(kRegLineCounter);
  gWindowByLine[line >= kScanlineLines ? 0 : line + 1] = Reg16(kRegWindowH);
}

class ScanlineEffectsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetInterruptHandlers();
    ProcSystemInit();
    gWindowByLine.clear();
  }
  // One console frame with the horizontal-blank interrupt live.
  void RunFrame() {
    // The flush carries the window enable bits from the shadow to the registers before drawing
    // starts. The map is cleared after the setup, so it holds the lines of this frame alone.
    SetHBlankHookB(NoteWindowForNextLine);
    FlushDisplayRegisters();
    Reg16(kRegInterruptMasterEnable) = 1;
    BindPpuToConsoleMemory();
    gWindowByLine.clear();
    ASSERT_TRUE(stepper_.RunConsoleFrames(1));
  }
  // The left edge sits in the high byte and the right edge in the low one: Span(95, 105) is
  // 0x5F69.
  static uint16_t Span(int left, int right) { return static_cast<uint16_t>(left << 8 | right); }

  FrameStepper stepper_;
};

TEST_F(ScanlineEffectsTest, EnabledWindowIsEmptyOnEveryLine) {
  gDisplayRegisterShadow.displayControl = 0x1F00;
  gDisplayRegisterShadow.windowIn = 0x3F3F;
  ResetScanlineTables();
  EnableScanlineWindow();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x3F00);
  EXPECT_EQ(gDisplayRegisterShadow.windowIn, 0x3F20);  // nothing inside window 0, the effect bit kept
  EXPECT_EQ(gDisplayRegisterShadow.windowOut & 0x1F, 0x1F);
  RunFrame();
  ASSERT_EQ(gWindowByLine.size(), 160u);
  for (const auto& [line, window] : gWindowByLine) EXPECT_EQ(window, kScanlineWindowEmpty) << line;
}

TEST_F(ScanlineEffectsTest, SwappedCircleShowsFromTheNextFrameWhole) {
  ResetScanlineTables();
  EnableScanlineWindow();
  // Halfway through a frame's lines, a swap does not change what is shown.
  Reg16(kRegLineCounter) = 50;
  BuildCircleWindowAndSwap(120, 80, 0);
  HBlankWindowFromTable();
  EXPECT_EQ(gScanlineTables.current, gScanlineTables.a);
  RunFrame();
  EXPECT_EQ(gScanlineTables.current, gScanlineTables.b);
  for (const auto& [line, window] : gWindowByLine) {
    EXPECT_EQ(window, line == 80 ? Span(120, 120) : kScanlineWindowEmpty) << line;
  }
  BuildCircleWindowAndSwap(100, 2, 5);
  RunFrame();
  // The midpoint loop: rows 2 +- 5 end with half width 3, rows 2 +- 2 with 5.
  EXPECT_EQ(gWindowByLine[2], Span(95, 105));
  EXPECT_EQ(gWindowByLine[7], Span(97, 103));
  EXPECT_EQ(gWindowByLine[0], Span(95, 105));
  EXPECT_EQ(gWindowByLine[8], kScanlineWindowEmpty);
}

TEST_F(ScanlineEffectsTest, CircleEdgesAreClampedAndStripesSkipOddRows) {
  ResetScanlineTables();
  BuildCircleWindowShape(gScanlineTables.back, 5, 150, 20);
  EXPECT_EQ(gScanlineTables.back[150], Span(0, 25));
  EXPECT_EQ(gScanlineTables.back[159], Span(0, 23));
  BuildShapeWindowAndSwap(120, 80, 10);
  EXPECT_EQ(gScanlineTables.front[80], Span(110, 130));
  EXPECT_EQ(gScanlineTables.front[81], kScanlineWindowEmpty);
  EXPECT_NE(gScanlineTables.front[82], kScanlineWindowEmpty);
}

TEST_F(ScanlineEffectsTest, EveryOtherLineHookHoldsEachValueForTwoLines) {
  ResetScanlineTables();
  for (int line = 0; line < 160; ++line) gScanlineTables.a[line] = static_cast<uint16_t>(line);
  Reg16(kRegWindowH) = 0xAAAA;
  Reg16(kRegLineCounter) = 0;
  HBlankWindowEveryOtherLine();
  EXPECT_EQ(Reg16(kRegWindowH), 0xAAAA);  // line 1 keeps line 0's value
  Reg16(kRegLineCounter) = 1;
  HBlankWindowEveryOtherLine();
  EXPECT_EQ(Reg16(kRegWindowH), 2);
  // Table b is still empty from the reset. At counter 159 the hook makes the front table current
  // and loads from it at once, so the register turns empty instead of keeping 2.
  gScanlineTables.front = gScanlineTables.b;
  Reg16(kRegLineCounter) = 159;
  HBlankWindowEveryOtherLine();
  EXPECT_EQ(gScanlineTables.current, gScanlineTables.b);
  EXPECT_EQ(Reg16(kRegWindowH), kScanlineWindowEmpty);
}

TEST_F(ScanlineEffectsTest, GradientFadesToHalfBrightnessBetweenItsLines) {
  ResetScanlineTables();
  BuildScanlineGradient(40, 72, 0x7FFF, 0x001F);
  const uint16_t* table = gScanlineTables.front;
  EXPECT_EQ(table[0], 0x7FFF);
  EXPECT_EQ(table[39], 0x7FFF);
  EXPECT_EQ(table[40], 0x7FFF);
  EXPECT_EQ(table[56], 0x5EF7);  // 31 + (15 - 31) x 16 / 32 = 23 per channel
  EXPECT_EQ(table[72], 0x3DEF);
  EXPECT_EQ(table[159], 0x3DEF);
  EXPECT_EQ(table[160 + 72], 0x000F);
  // The handler loads the entry of the following line, so counter 71 brings up entry 72. The table
  // is made current by hand because no frame has run. At two bytes a colour, offsets 0x22 and 0x42
  // are colours 17 and 33.
  Reg16(kRegLineCounter) = 71;
  gScanlineTables.current = gScanlineTables.front;
  gInterruptHandlerTable.slots[kInterruptSlotHBlank]();
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kPaletteBase + 0x22), 0x3DEF);
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kPaletteBase + 0x42), 0x000F);
}

TEST_F(ScanlineEffectsTest, ScaledProfileRepeatsItsLastPairUpToTheTop) {
  ResetScanlineTables();
  const uint8_t profile[] = {4, 8, 0, 6, 255};
  BuildScaledScanlineShape(100, 10, 3, 2, profile);  // half widths 6, 12, 0, 9
  const uint16_t* table = gScanlineTables.back;
  EXPECT_EQ(table[10], Span(94, 105));
  EXPECT_EQ(table[9], Span(88, 111));
  EXPECT_EQ(table[8], kScanlineWindowEmpty);
  EXPECT_EQ(table[7], Span(91, 108));
  for (int line = 0; line < 7; ++line) EXPECT_EQ(table[line], Span(91, 108)) << line;
  EXPECT_EQ(table[11], kScanlineWindowEmpty);
  const uint8_t closing[] = {6, 0, 255};
  BuildScaledScanlineShape(100, 10, 1, 1, closing);
  EXPECT_EQ(gScanlineTables.back[8], kScanlineWindowEmpty);  // last width 0: nothing repeats
}

TEST_F(ScanlineEffectsTest, WaveWritesSineOffsetsForLinePairsAndSwaps) {
  RomBuilder rom;
  // A straight ramp from -4096 in steps of 32 lets a result be traced to its table entry. It has
  // to be installed before the wave routine runs and reads it.
  for (int i = 0; i < 256; ++i) rom.Put16(0x080D80DC + 2 * i, static_cast<uint16_t>((i - 128) * 32));
  rom.Install();
  ResetScanlineTables();
  Proc* proc = ProcSpawn(kScanlineWaveScript, 3);
  EXPECT_EQ(gScanlineTables.front, gScanlineTables.a);  // the routine first runs in the next walk
  ProcRunTree(gProcTreeRoots[3]);
  const uint16_t* shown = gScanlineTables.front;
  EXPECT_EQ(shown, gScanlineTables.b);
  EXPECT_EQ(static_cast<int16_t>(shown[160]), -16);     // phase 0: entry 0, (0 - 128) x 32 >> 8
  EXPECT_EQ(static_cast<int16_t>(shown[161]), -15);     // entry 8
  EXPECT_EQ(static_cast<int16_t>(shown[160 + 16]), 0);  // pair 8: entry 128
  // The second walk moves the phase on by 1 and swaps back to table a. The shift rounds down, so
  // -4064 >> 8 is still -16 and the values match those of phase 0.
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(gScanlineTables.front, gScanlineTables.a);
  EXPECT_EQ(static_cast<int16_t>(gScanlineTables.front[160]), -16);  // phase 1: entry 1, -127 x 32 >> 8
  EXPECT_EQ(static_cast<int16_t>(gScanlineTables.front[161]), -15);  // entry 9
  ProcTerminate(proc);
}

TEST_F(ScanlineEffectsTest, WindowLineSpansRasteriseEdges) {
  std::vector<WindowLineSpan> table(160);
  ResetWindowLineTable(table.data());
  EXPECT_EQ(table[5].left, 240);
  EXPECT_EQ(table[5].right, -1);
  AddWindowLineSpan(table.data(), 100, 10, 100, 10);  // horizontal: nothing
  EXPECT_EQ(table[10].right, -1);
  // A triangle (120, -20), (200, 60), (40, 60).
  AddWindowLineSpan(table.data(), 120, -20, 200, 60);
  AddWindowLineSpan(table.data(), 200, 60, 40, 60);
  AddWindowLineSpan(table.data(), 40, 60, 120, -20);
  EXPECT_EQ(table[0].left, 100);
  EXPECT_EQ(table[0].right, 140);
  EXPECT_EQ(table[59].left, 41);
  EXPECT_EQ(table[59].right, 199);
  EXPECT_EQ(table[60].right, -1);                       // the lower end is not included
  AddWindowLineSpan(table.data(), -50, 150, 300, 170);  // clamped to 0..240, lines up to 159
  EXPECT_EQ(table[150].left, 0);
  EXPECT_EQ(table[159].right, 107);
}

TEST_F(ScanlineEffectsTest, CircleLinesAreHalfExtentsAroundTheCentreLine) {
  WindowLineSpan* lines = BuildCircleWindowLines(3);
  EXPECT_EQ(lines[3].left, -3);
  EXPECT_EQ(lines[3].right, 3);
  EXPECT_EQ(lines[0].right, 3);
  EXPECT_EQ(lines[6].left, -3);
  lines[100] = {7, 8};
  BuildCircleWindowLines(200);  // the centre line stops at 80
  EXPECT_EQ(lines[80].right, 200);
  EXPECT_EQ(lines[100].right, 199);
  EXPECT_EQ(lines[0].left, -184);
}

class ScrollingBackdropTest : public ScanlineEffectsTest {
 protected:
  void SetUp() override {
    ScanlineEffectsTest::SetUp();
    std::vector<uint8_t> tiles(2 * 32);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i + 1);
    RomBuilder rom;
    rom.PutBytes(0x08B8BFE0, EncodeLz77(tiles));
    for (int palette = 0; palette < 4; ++palette) {
      for (int i = 0; i < 16; ++i)
        rom.Put16(0x08B90778 + palette * 32 + i * 2, static_cast<uint16_t>(palette * 100 + i));
    }
    rom.Install();
    ConfigureBackgrounds(nullptr);
  }
};

TEST_F(ScrollingBackdropTest, DrawsTilesMapAndPalettesThenDriftsLeft) {
  // With a null destination the tiles go to BG3's tile base, 0x8000, and -1 gives ROM palettes 0
  // and 1. The map counts up from tile 0 in bank 14 over the 32 x 20 = 640 visible cells.
  StartScrollingBackdrop(ProcTree(3), nullptr, -1);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kVramBase + 0x8000 + 63), 64);
  EXPECT_EQ(gPaletteBuffer[14 * 16 + 3], 3);
  EXPECT_EQ(gPaletteBuffer[15 * 16 + 3], 103);
  EXPECT_EQ(BgMapBuffer(3)[0], 0xE000);
  EXPECT_EQ(BgMapBuffer(3)[639], 0xE000 + 639);
  EXPECT_EQ(BgMapBuffer(3)[640], 0);
  std::vector<int> scrolls;
  for (int frame = 0; frame < 5; ++frame) {
    // Nothing flushes the shadows in this loop, so the proc has to write the scroll register
    // itself as well as the shadow.
    ProcRunTree(gProcTreeRoots[3]);
    scrolls.push_back(gDisplayRegisterShadow.bgOffset[3].x);
    EXPECT_EQ(Reg16(kRegBgOffset + 12), gDisplayRegisterShadow.bgOffset[3].x);
  }
  EXPECT_EQ(scrolls, (std::vector<int>{0, 0, 0, 1, 1}));
  EndScrollingBackdrop();
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

TEST_F(ScrollingBackdropTest, BandedBackdropTakesTwoRomPalettesInBands) {
  // The tiles start 0x400 / 32 = 32 tiles into the background. Rows 0 and 1 use bank 14, rows 2 to
  // 4 (entries 64 to 159) bank 15, and bank 14 returns from row 5.
  StartScrollingBackdropBanded(ProcTree(3), ConsoleAddress(kVramBase + 0x8000 + 0x400), 2, 3, 2);
  EXPECT_EQ(gPaletteBuffer[14 * 16 + 1], 201);
  EXPECT_EQ(gPaletteBuffer[15 * 16 + 1], 301);
  const uint16_t* map = BgMapBuffer(3);
  EXPECT_EQ(map[0], 0xE000 + 32);  // tiles counted from the background's tile base
  EXPECT_EQ(map[63] >> 12, 14);
  EXPECT_EQ(map[64] >> 12, 15);
  EXPECT_EQ(map[159] >> 12, 15);
  EXPECT_EQ(map[160] >> 12, 14);
  EXPECT_EQ(map[639] >> 12, 14);
}

}  // namespace
