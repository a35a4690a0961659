// The rotating window transition: the outline tables it draws, the line hook
// that reads them, and the frames an opening and a closing take.
#include "link/rotating_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/interrupts.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// The parent stays at its halt, so it remains alive and its hold count can be read before and
// after the transition.
constexpr ProcCommand kRotatingTestParent[] = {ProcCmdHalt(), ProcCmdEnd()};

// Provides the sine table the outline is computed from, and a zeroed table for the tests that draw
// directly without starting a proc.
class RotatingWindowTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // 256 entries make a full turn; the other 64 repeat the first quarter, so an index a quarter
    // turn ahead, up to 255 + 64 = 319, still finds its value.
    for (int i = 0; i < 320; ++i) {
      const double value = std::round(4096 * std::sin(2 * M_PI * i / 256));
      // Values are signed with 4096 as one: entry 64 holds 4096 and entry 192 holds -4096, stored
      // as its 16-bit two's complement. Entries are 2 bytes apart.
      rom.Put16(kRomSineTableAddress + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    rom.Install();
  }
  RomBuilder rom;
  RotatingWindowSpan table[kRotatingWindowLines] = {};
};

TEST_F(RotatingWindowTest, AtFullScaleAndTheFinalAngleEveryLineSpansTheScreen) {
  DrawRotatedWindowTable(table, 192, 272);
  for (int line = 0; line < kRotatingWindowLines; ++line) {
    EXPECT_EQ(table[line].left, 0) << line;
    EXPECT_EQ(table[line].right, 240) << line;
  }
}

// A reset line has left 240 and right 0, an order no drawn span may have, so it marks the lines
// the outline missed.
TEST_F(RotatingWindowTest, LinesNoEdgeReachesStayReset) {
  struct Case {
    int angle;
    int scale;
  };
  for (const Case& c : {Case{160, 16}, Case{176, 64}, Case{192, 128}}) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " scale " << c.scale);
    DrawRotatedWindowTable(table, c.angle, c.scale);
    int reached = 0;
    for (int line = 0; line < kRotatingWindowLines; ++line) {
      const RotatingWindowSpan& span = table[line];
      if (span.left == 240 && span.right == 0) continue;
      ++reached;
      EXPECT_LE(span.left, span.right) << line;
      EXPECT_GT(line, 80 - c.scale) << "reached above the outline";
      EXPECT_LT(line, 80 + c.scale) << "reached below the outline";
    }
    // Without this a table left entirely reset would pass the loop.
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, kRotatingWindowLines);
    EXPECT_EQ(table[0].left, 240);
    EXPECT_EQ(table[0].right, 0);
    EXPECT_EQ(table[159].left, 240);
  }
}

// Starting the proc already does the start frame, so the loop sees one frame per step and then the
// end frame: 3 steps take 4 frames. The low byte of the display control must survive, and window
// 1's enable bit, 0x4000, is set only while the transition runs.
TEST_F(RotatingWindowTest, AnOpeningTakesItsStepsPlusTheStartAndTheEnd) {
  struct Case {
    const char* name;
    Proc* (*start)(int, Proc*);
    int steps;
    uint16_t layersDuring;
    uint16_t layersAfter;
  };
  const Case cases[] = {
      {"opening", StartWindowOpen, 64, 0x5F00, 0x1F00},
      {"closing", StartWindowClose, 64, 0x5F00, 0x0000},
      {"short opening", StartWindowOpen, 3, 0x5F00, 0x1F00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the procs of the previous case, so that hold counts and live procs belong to this one.
    ProcSystemInit();
    gDisplayRegisterShadow.displayControl = 0x1F40;
    gDisplayRegisterShadow.windowOut = 0x3F3F;
    Proc* parent = ProcSpawn(kRotatingTestParent, ProcTree(3));
    Proc* window = c.start(c.steps, parent);  // the start frame
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xFF00, c.layersDuring);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x00FF, 0x40);
    EXPECT_EQ(gDisplayRegisterShadow.windowIn >> 8, 0x3F);
    EXPECT_EQ(gDisplayRegisterShadow.windowOut, 0);
    EXPECT_EQ(kHBlankHookA.Get(), &RotatedWindowScanlineHook);
    EXPECT_EQ(parent->holdCount, 1);
    int drawn = 0;
    int frames = 0;
    // The limit of 200 frames turns a transition that does not end into a failure instead of a
    // hang; the longest case needs 65.
    while (ProcIsLive(window) && frames < 200) {
      // The state is copied because the proc may end during the frame, after which its area must
      // not be read.
      const RotatingWindowState before = *ProcUserArea<RotatingWindowState>(window);
      RunFrame();
      ++frames;
      // The end frame leaves no live proc, so it adds to the frame count but not to the drawn
      // count.
      if (ProcIsLive(window) && ProcUserArea<RotatingWindowState>(window)->step == before.step + 1) ++drawn;
    }
    EXPECT_EQ(drawn, c.steps);
    EXPECT_EQ(frames, c.steps + 1) << "the drawing frames and the end frame";
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xFF00, c.layersAfter);
    // Left 0 and right 240 share one register, as do top 0 and bottom 160, so the window ends up
    // covering the whole screen.
    EXPECT_EQ(gDisplayRegisterShadow.windowH[1], 240);
    EXPECT_EQ(gDisplayRegisterShadow.windowV[1], 160);
    EXPECT_EQ(kHBlankHookA.Get(), nullptr);
    EXPECT_EQ(parent->holdCount, 0);
  }
}

// The hook runs at the end of a line and sets the window for the next one: counter 79 gives entry
// 80, and 159 wraps to entry 0. The wrap is also where the newly drawn table is taken, so a frame
// is not shown half from one table and half from another.
TEST_F(RotatingWindowTest, TheHookReadsTheComingLineAndTakesTheLastDrawnTableAfterLine159) {
  Proc* parent = ProcSpawn(kRotatingTestParent, ProcTree(3));
  StartWindowOpen(4, parent);
  const RotatingWindowSpan* first = RotatingWindowHookTable();
  Reg16(kRegLineCounter) = 79;
  RunHBlankHooks();
  EXPECT_EQ(Reg16(kRegWindowH + 2), 240 << 8) << "nothing drawn yet: a reset line";
  RunFrame();  // the first outline
  EXPECT_EQ(RotatingWindowHookTable(), first) << "the hook keeps its table until the frame ends";
  Reg16(kRegLineCounter) = 159;
  RunHBlankHooks();
  const RotatingWindowSpan* shown = RotatingWindowHookTable();
  EXPECT_NE(shown, first);
  EXPECT_EQ(Reg16(kRegWindowH + 2), shown[0].left << 8 | shown[0].right);
  Reg16(kRegLineCounter) = 79;
  RunHBlankHooks();
  EXPECT_EQ(Reg16(kRegWindowH + 2), shown[80].left << 8 | shown[80].right);
  EXPECT_LT(shown[80].left, shown[80].right) << "the centre line is open";
}

}  // namespace
