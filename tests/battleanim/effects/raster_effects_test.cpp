// The per-line tables of the raster effects: their flips and cursors in the
// vertical blank, the hooks that read them line by line, the procs that fill
// them, and the alpha fade.
#include "battleanim/effects/raster_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_windows.h"
#include "battleanim/efx_framework.h"
#include "data/battle_anim_modes.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"

namespace raster_effects_test {

// Takes the per-line scroll and window tables by hand through the path their data follows. An
// effect proc in tree 3 fills the buffer not shown, a proc in tree 0 flips the buffers in the
// vertical blank once frameDone is set and rewinds the cursors, and a hook then copies one entry
// per call into a scroll register. The fixture clears tables, proc trees and the live count before
// each test, so buffer 0 starts as the shown one. The blend fade, the window shapes and the quakes
// are stepped through the same tree 3.
constexpr uint32_t kRasterBg1X = kRegBgOffset + 4;
constexpr uint32_t kRasterBg1Y = kRegBgOffset + 6;
constexpr uint32_t kRasterBg2Y = kRegBgOffset + 10;
// A marker that none of the expected table values equals, so an entry that still holds it was not
// written.
constexpr int16_t kRasterUntouched = 0x5A5;

// BG1's horizontal scroll while each visible line is drawn: hook B runs after
// hook A at the end of a line and notes the value the next line shows.
std::vector<int> gRasterBg1XByLine;
void RasterNoteBg1X() {
  const int line = Reg16(kRegLineCounter);
  if (line + 1 < kRasterLines) gRasterBg1XByLine[line + 1] = static_cast<int16_t>(Reg16(kRasterBg1X));
}

// Each test starts an effect and then calls VBlank and EffectFrame itself, so the order and number
// of tree walks are exact and a proc's length can be checked to the frame.
class RasterEffectsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetInterruptHandlers();
    ProcSystemInit();
    // Zeroed tables show buffer 0 with both cursors at 0, which makes buffer 1 the write buffer in
    // the tests that run no vertical blank.
    std::memset(&gRasterLineTables, 0, sizeof gRasterLineTables);
    gEfxFlags.efxLiveSubProcs = 0;
    anim = &gAnimInstances[0];
    *anim = {};
    // While this is 0 a vertical blank rewinds the cursors but flips nothing, so a test that wants
    // a flip must set it first.
    frameDone = 0;
  }
  void VBlank() { ProcRunTree(gProcTreeRoots[0]); }
  void EffectFrame() { ProcRunTree(gProcTreeRoots[3]); }
  static void FillBuffer(int16_t* lines, int16_t value) {
    for (int i = 0; i < kRasterLines; ++i) lines[i] = value;
  }
  // The hooks outside the vertical blank.
  static void OutsideVBlank(int line) {
    // Only the blank flag is cleared and the other status bits are kept. The hooks do nothing
    // while that flag is set.
    Reg16(kRegDisplayStatus) = static_cast<uint16_t>(Reg16(kRegDisplayStatus) & ~kStatusVBlankFlag);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
  }

  AnimInstance* anim = nullptr;
};

// The table repeats every 256 steps, so k = 256 + 64 must give the same 15 as k = 64. The range is
// not symmetric: the trough at 192 is -16 while the crest at 64 is 15.
TEST_F(RasterEffectsTest, WaveTableSpotValuesRunFromMinus16To15) {
  const struct {
    int k;
    int16_t value;
  } cases[] = {{0, 0}, {32, 11}, {64, 15}, {128, 0}, {160, -12}, {192, -16}, {256 + 64, 15}};
  for (const auto& c : cases) EXPECT_EQ(RasterWaveValue(c.k), c.value) << c.k;
  // Starting both extremes at 0 is sound because the wave itself passes through 0, at k = 0 and k
  // = 128.
  int low = 0, high = 0;
  for (int k = 0; k < 256; ++k) {
    low = std::min<int>(low, RasterWaveValue(k));
    high = std::max<int>(high, RasterWaveValue(k));
  }
  EXPECT_EQ(low, -16);
  EXPECT_EQ(high, 15);
}

TEST_F(RasterEffectsTest, TablesFlipOnlyAfterAFinishedFrameAndCursorsRewindEveryVBlank) {
  struct FlipCase {
    int mode;
    uint8_t frameDone;
    uint8_t aShown, aSelector, bShown, bSelector;
  };
  const FlipCase cases[] = {
      {0, 0, 0, 0, 0, 0},  // no finished frame: the first buffers stay shown
      {0, 1, 1, 1, 0, 0},  // table A flips, table B is not the mode's
      {2, 0, 0, 0, 0, 0},
      {2, 1, 1, 1, 1, 1},  // mode 2 flips both
  };
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frameDone " << int{c.frameDone});
    ProcSystemInit();
    std::memset(&gRasterLineTables, 0, sizeof gRasterLineTables);
    // The length of 10 outlasts both vertical blanks below, so the proc that flips and rewinds is
    // still alive for the second one.
    StartRestWin(anim, 10, c.mode);
    // Cursors in mid-table and at the end, 160 being where a whole frame of reads leaves one, so a
    // rewind to 0 shows in either case.
    gRasterLineTables.a.cursor = 77;
    gRasterLineTables.b.cursor = 160;
    frameDone = c.frameDone;
    VBlank();
    EXPECT_EQ(gRasterLineTables.a.displayed, c.aShown);
    EXPECT_EQ(gRasterLineTables.a.selector, c.aSelector);
    EXPECT_EQ(gRasterLineTables.b.displayed, c.bShown);
    EXPECT_EQ(gRasterLineTables.b.selector, c.bSelector);
    EXPECT_EQ(gRasterLineTables.a.cursor, 0);
    EXPECT_EQ(gRasterLineTables.b.cursor, 0);
    // A writer always fills the buffer not shown; a second flip goes back.
    EXPECT_EQ(RasterWriteBufferA(), gRasterLineTables.a.buffers[1 - gRasterLineTables.a.displayed]);
    // This flip starts from what the first vertical blank left: a table A already showing buffer 1
    // goes back to 0, and one that was held at 0 for want of a finished frame now goes to 1.
    frameDone = 1;
    VBlank();
    EXPECT_EQ(gRasterLineTables.a.displayed, c.frameDone ? 0 : 1);
  }
}

// The mode picks both the hook and the tables. Mode 0 scrolls BG1 horizontally and mode 1
// vertically, both from table A. Mode 2 uses the vertical hook too but also fills table B, and
// mode 3 fills table A without installing a hook.
TEST_F(RasterEffectsTest, RestWinInstallsTheModesHookFillsTheTablesAndRemovesTheHookAfterItsFrames) {
  struct WinCase {
    int mode;
    int fill;  // -1: StartRestWin
    InterruptHandler hook;
    bool fillsB;
  };
  const WinCase cases[] = {
      {1, -1, HBlankBg1ScrollY, false}, {0, -1, HBlankBg1ScrollX, false}, {2, -1, HBlankBg1ScrollY, true},
      {0, 7, HBlankBg1ScrollX, false},  {1, 9, HBlankBg1ScrollY, false},  {2, 3, HBlankBg1ScrollY, true},
      {3, 5, nullptr, false},
  };
  for (const WinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fill " << c.fill);
    ProcSystemInit();
    SetHBlankHookA(nullptr);
    gEfxFlags.efxLiveSubProcs = 0;
    // Marking both buffers of both tables first lets the checks tell a table filled with 0 from
    // one that was left alone.
    for (auto* table : {&gRasterLineTables.a, &gRasterLineTables.b}) {
      for (auto& buffer : table->buffers) FillBuffer(buffer, kRasterUntouched);
    }
    if (c.fill < 0) {
      StartRestWin(anim, 45, c.mode);
    } else {
      StartRestWinH(anim, 45, c.fill, c.mode);
    }
    const int16_t expectA = static_cast<int16_t>(c.fill < 0 ? 0 : c.fill);
    const int16_t expectB = c.fillsB ? expectA : kRasterUntouched;
    for (int buffer = 0; buffer < 2; ++buffer) {
      for (int line : {0, 119, 120, 159}) {
        EXPECT_EQ(gRasterLineTables.a.buffers[buffer][line], expectA);
        EXPECT_EQ(gRasterLineTables.b.buffers[buffer][line], expectB);
      }
    }
    EXPECT_EQ(kHBlankHookA.Get(), c.hook);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
    // After 44 vertical blanks the hook must still be in place, and the 45th removes hook and proc
    // together. No frame is marked finished here, so the length counts vertical blanks and not
    // finished frames.
    for (int vblank = 1; vblank < 45; ++vblank) VBlank();
    EXPECT_EQ(kHBlankHookA.Get(), c.hook);
    EXPECT_NE(gProcTreeRoots[0], nullptr);
    VBlank();
    EXPECT_EQ(kHBlankHookA.Get(), nullptr);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
    EXPECT_EQ(gProcTreeRoots[0], nullptr);
  }
}

TEST_F(RasterEffectsTest, HooksWriteTheirRegistersFromTheShownBuffersAndNothingInTheVBlank) {
  struct HookCase {
    const char* name;
    void (*hook)();
    uint32_t regA;  // 0: none
    uint32_t regB;
  };
  const HookCase cases[] = {
      {"Bg1ScrollX", HBlankBg1ScrollX, kRasterBg1X, 0},
      {"Bg1ScrollY", HBlankBg1ScrollY, kRasterBg1Y, 0},
      {"Bg2YBg1X", HBlankBg2YBg1X, kRasterBg1X, kRasterBg2Y},
      {"Bg2YBg1Y", HBlankBg2YBg1Y, kRasterBg1Y, kRasterBg2Y},
      {"Bg2Y", HBlankBg2Y, 0, kRasterBg2Y},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&gRasterLineTables, 0, sizeof gRasterLineTables);
    for (int line = 0; line < kRasterLines; ++line) {
      // Table A counts up from 1000 and table B down from 0, so a hook that reads the wrong table,
      // or is one entry off, gives a different number. Buffer 0 stays zero and would betray a read
      // from the buffer not shown.
      gRasterLineTables.a.buffers[1][line] = static_cast<int16_t>(1000 + line);
      gRasterLineTables.b.buffers[1][line] = static_cast<int16_t>(-line);
    }
    gRasterLineTables.a.displayed = gRasterLineTables.b.displayed = 1;
    Reg16(kRasterBg1X) = Reg16(kRasterBg1Y) = Reg16(kRasterBg2Y) = 0xEEEE;
    // In the vertical blank: no register and no cursor moves.
    Reg16(kRegDisplayStatus) = kStatusVBlankFlag;
    c.hook();
    EXPECT_EQ(gRasterLineTables.a.cursor + gRasterLineTables.b.cursor, 0);
    EXPECT_EQ(Reg16(kRasterBg1X) & Reg16(kRasterBg1Y) & Reg16(kRasterBg2Y), 0xEEEE);
    // Every entry read in order, both ends included, then the registers keep
    // the last ones however often the hook runs.
    for (int call = 0; call < kRasterLines + 10; ++call) {
      // The line counter wraps to 0 after 160 calls while the expected entry does not, which shows
      // that the hook reads by its own cursor and not by the line counter.
      OutsideVBlank(call % kRasterLines);
      c.hook();
      // Call 165, for instance, still expects entry 159, so table A gives 1159 and table B gives
      // -159.
      const int entry = std::min(call, kRasterLines - 1);
      if (c.regA) {
        EXPECT_EQ(Reg16(c.regA), static_cast<uint16_t>(1000 + entry)) << call;
      }
      if (c.regB) {
        EXPECT_EQ(Reg16(c.regB), static_cast<uint16_t>(-entry)) << call;
      }
    }
    // A cursor stops at kRasterLines instead of running past the table, and a table the hook does
    // not use keeps its cursor at 0. The next vertical blank has to rewind it before entries are
    // read again.
    EXPECT_EQ(gRasterLineTables.a.cursor, c.regA ? kRasterLines : 0);
    EXPECT_EQ(gRasterLineTables.b.cursor, c.regB ? kRasterLines : 0);
  }
}

// Each entry is the wave value at phase + step x (line + 1), times the amplitude, shifted right by
// 8, plus the BG1 scroll. With amplitude 256 the shift cancels the factor, so the plain wave value
// remains.
TEST_F(RasterEffectsTest, RstWaveOfAmplitude256SpansTheScrollMinus16To15OnTheTop120Lines) {
  gDisplayRegisterShadow.bgOffset[1].x = 40;
  for (auto& buffer : gRasterLineTables.a.buffers) FillBuffer(buffer, kRasterUntouched);
  StartRestRst(anim, 3, 3, 256, 5);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  EffectFrame();
  // The pointer stays good for the whole test, because no vertical blank runs and so the buffers
  // never change roles.
  const int16_t* lines = RasterWriteBufferA();
  EXPECT_EQ(lines, gRasterLineTables.a.buffers[1]);
  int low = 1000, high = -1000;
  // Step 3 over 120 lines covers 360 wave steps, more than one period of 256, so both the crest
  // and the trough must turn up on these lines.
  for (int line = 0; line < kRasterEffectLines; ++line) {
    EXPECT_EQ(lines[line], RasterWaveValue(3 * (line + 1)) + 40) << line;
    low = std::min<int>(low, lines[line]);
    high = std::max<int>(high, lines[line]);
  }
  EXPECT_EQ(low, 40 - 16);
  EXPECT_EQ(high, 40 + 15);
  for (int line = kRasterEffectLines; line < kRasterLines; ++line) EXPECT_EQ(lines[line], kRasterUntouched);
  EXPECT_EQ(gRasterLineTables.a.buffers[0][0], kRasterUntouched);  // the shown buffer is not written
  // The phase moves by its speed each frame; half the amplitude halves the wave.
  EffectFrame();
  EXPECT_EQ(lines[0], RasterWaveValue(5 + 3) + 40);
  EffectFrame();
  EXPECT_EQ(gProcTreeRoots[3], nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  StartRestRst(anim, 1, 64, 128, 0);
  EffectFrame();
  // With step 64 the first three lines read the wave at 64, 128 and 192, that is 15, 0 and -16.
  // Half amplitude turns these into 7, 0 and -8, so the entries are 47, 40 and 32.
  EXPECT_EQ(lines[0], ((15 * 128) >> 8) + 40);
  EXPECT_EQ(lines[1], 40);
  EXPECT_EQ(lines[2], ((-16 * 128) >> 8) + 40);
}

TEST_F(RasterEffectsTest, TwobaiWritesMinusHalfTheLineIntoBothBuffersAndDummyTheScroll) {
  for (auto& buffer : gRasterLineTables.a.buffers) FillBuffer(buffer, kRasterUntouched);
  StartTwobaiRst(anim, 2);
  // Unlike the other effects here, this one does not add itself to the live count, so nothing that
  // waits on that count waits for it.
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  for (auto& buffer : gRasterLineTables.a.buffers) {
    const struct {
      int line;
      int16_t value;
    } cases[] = {
        {0, 0}, {1, 0}, {2, -1}, {77, -38}, {119, -59}, {120, kRasterUntouched}, {159, kRasterUntouched}};
    for (const auto& c : cases) EXPECT_EQ(buffer[c.line], c.value) << c.line;
  }
  EffectFrame();
  EffectFrame();  // the second frame stops its routine; the proc is gone by the next walk
  EffectFrame();
  EXPECT_EQ(gProcTreeRoots[3], nullptr);

  gDisplayRegisterShadow.bgOffset[1].x = 12;
  // A length of 1 means the proc fills the 120 lines with the plain scroll and ends within the
  // same frame, which is why the count is back at 0 after one walk.
  StartDummyRst(anim, 1);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  EffectFrame();
  EXPECT_EQ(RasterWriteBufferA()[0], 12);
  EXPECT_EQ(RasterWriteBufferA()[119], 12);
  EXPECT_EQ(RasterWriteBufferA()[120], kRasterUntouched);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
}

// Step k of the ramp is 16 x k / 4. Mode 0 ramps the first coefficient against a fixed 16, mode 1
// ramps the brightness alone, and mode 2 also raises the second coefficient from 8 by half the
// first, so 4 goes with 10. Mode 5 writes nothing but still runs its full time.
TEST_F(RasterEffectsTest, AlphaRampsEachModeAfterItsDelayAndEnds) {
  struct AlphaCase {
    int mode;
    int effect;  // blend-control effect bits; -1: left alone
    int first[5], second[5], brightness[5];
  };
  // Delay 2, 4 frames, 0 to 16: frames 2..6 show steps 0..4.
  const AlphaCase cases[] = {
      {0, kBlendAlpha, {0, 4, 8, 12, 16}, {16, 16, 16, 16, 16}, {0, 0, 0, 0, 0}},
      {1, kBlendBrighten, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 4, 8, 12, 16}},
      {2, kBlendAlpha, {0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {0, 0, 0, 0, 0}},
      {5, -1, {}, {}, {}},
  };
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    ProcSystemInit();
    gEfxFlags.efxLiveSubProcs = 0;
    gDisplayRegisterShadow.blendControl = 0x00C0;  // darken: no ramp writes it yet
    // 99 lies outside the ramp's 0 to 16, so a value that is still 99 was not written.
    gDisplayRegisterShadow.blendAlpha[0] = gDisplayRegisterShadow.blendAlpha[1] = 99;
    gDisplayRegisterShadow.blendBrightness = 99;
    StartEfxAlpha(anim, 2, 4, 0, 16, c.mode);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
    EffectFrame();  // frame 1: within the delay
    EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x00C0);
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 99);
    for (int step = 0; step < 5; ++step) {
      EffectFrame();
      if (c.effect < 0) {
        EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x00C0);
        EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 99);
        // The frame has already been stepped at this point, so the mode without a ramp still gets
        // its full six frames before the checks that it ended.
        continue;
      }
      // Bits 6 and 7 select the blend effect. The starting value 0x00C0 reads as 3 here, which
      // none of the expected effects equals.
      EXPECT_EQ(gDisplayRegisterShadow.blendControl >> 6 & 3, c.effect) << step;
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], c.first[step]) << step;
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], c.second[step]) << step;
      EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, c.brightness[step]) << step;
    }
    EXPECT_EQ(gProcTreeRoots[3], nullptr);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  }
}

TEST_F(RasterEffectsTest, TwoWritersShareTableAAndTheLastWriterOfAFrameWins) {
  gDisplayRegisterShadow.bgOffset[1].x = 3;
  StartRestRst(anim, 5, 1, 256, 0);
  StartDummyRst(anim, 5);  // started later: runs later in the tree walk
  EffectFrame();
  for (int line = 0; line < kRasterEffectLines; ++line) EXPECT_EQ(RasterWriteBufferA()[line], 3) << line;
}

TEST_F(RasterEffectsTest, RenderedFrameShowsTheWaveLineByLine) {
  // The vector has to be sized before the noting hook is installed, because the hook writes by
  // index.
  gRasterBg1XByLine.assign(kRasterLines, -9999);
  FrameStepper stepper;
  gDisplayRegisterShadow.bgOffset[1].x = 100;
  StartRestWin(anim, 10, 0);
  StartRestRst(anim, 10, 2, 256, 0);
  EffectFrame();  // the wave into the second buffer
  frameDone = 1;
  VBlank();  // shown from now on
  EXPECT_EQ(gRasterLineTables.a.displayed, 1);
  // The console's vertical blank runs tree 0 again: no finished frame, so it
  // only rewinds the cursors before line 0.
  frameDone = 0;
  InstallVBlankHandler([] { ProcRunTree(gProcTreeRoots[0]); });
  // Hook B sees the register only after hook A has written it, so it notes the value for the
  // coming line and not the one just drawn.
  SetHBlankHookB(RasterNoteBg1X);
  FlushDisplayRegisters();
  // Without the master enable neither the vertical blank handler nor the line hooks would be
  // called.
  Reg16(kRegInterruptMasterEnable) = 1;
  BindPpuToConsoleMemory();
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  // Line 0 shows the frame's register; each later line the entry read at the
  // end of the line before it.
  for (int line = 1; line < kRasterLines; ++line) {
    const int entry = line - 1;
    const int expected = entry < kRasterEffectLines ? RasterWaveValue(2 * (entry + 1)) + 100 : 0;
    EXPECT_EQ(gRasterBg1XByLine[line], expected) << line;
  }
}

}  // namespace raster_effects_test

namespace raster_effects_test {

TEST_F(RasterEffectsTest, LevelupBandsFillBothWriteBuffersByLine) {
  gLevelupBandScroll = {7, -5, 4096};
  for (auto* table : {&gRasterLineTables.a, &gRasterLineTables.b}) {
    for (auto& buffer : table->buffers) FillBuffer(buffer, kRasterUntouched);
  }
  BuildLevelupScrollTables();
  const struct {
    int line;
    int16_t value;
  } bands[] = {{0, 0}, {39, 0}, {40, -5}, {71, -5}, {72, 7}, {159, 7}};
  for (const auto& c : bands) {
    EXPECT_EQ(RasterWriteBufferA()[c.line], c.value) << c.line;
    EXPECT_EQ(RasterWriteBufferB()[c.line], c.value) << c.line;
  }
  EXPECT_EQ(gRasterLineTables.a.buffers[0][72], kRasterUntouched);  // the shown buffers stay

  // The per-frame band follows the offsets as they change.
  StartEfxPartsofScroll();
  gLevelupBandScroll.a = 9;
  EffectFrame();
  EXPECT_EQ(RasterWriteBufferB()[159], 9);

  // The opening band: d = (T[L - 40] x scale) >> 12 where -35 <= d + L - 82 <= -1, else -32.
  ProcSystemInit();
  StartEfxPartsofScroll2();
  const struct {
    int16_t scale;
    int line;
    int16_t value;
  } opening[] = {
      {4096, 39, 0},    // above the band
      {4096, 40, -32},  // d -256: -256 + 40 - 82 = -298
      {4096, 55, -32},  // d -17: -44
      {4096, 56, 17},   // d 17: -9, inside
      {4096, 57, -32},  // d 34: 9
      {2048, 56, 8},    // d (17 x 2048) >> 12 = 8: -18, inside
      {0, 40, -32},     // d 0: -42
      {0, 50, 0},       // d 0: -32, inside
      {0, 71, 0},       // d 0: -11, inside
      {4096, 72, 0},    // below the band
  };
  for (const auto& c : opening) {
    gLevelupBandScroll.scale = c.scale;
    // The proc rebuilds the tables on every frame from the scale it finds, so one proc serves all
    // the cases.
    EffectFrame();
    EXPECT_EQ(RasterWriteBufferA()[c.line], c.value) << c.scale << " " << c.line;
    EXPECT_EQ(RasterWriteBufferB()[c.line], c.value) << c.scale << " " << c.line;
  }
}

}  // namespace raster_effects_test

namespace raster_effects_test {

// Packs a window's edges as the register takes them, left in the high byte and right in the low
// one: 116 and 124 give 0x747C. A right edge above 255 would spill into the left, so callers must
// keep both within a byte.
uint16_t RasterSpan(int left, int right) { return static_cast<uint16_t>(left << 8 | right); }

TEST_F(RasterEffectsTest, CircleWindowWritesEachCoveredLinesSpanClampedToTheScreen) {
  const int16_t radii[] = {10, 20};
  gDisplayRegisterShadow.blendControl = 0x0040;
  StartCircleWin(anim, 3, radii, 2, 120, 80);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  EffectFrame();
  const int16_t* lines = RasterWriteBufferB();
  const struct {
    int line;
    uint16_t span;
  } ten[] = {
      {69, 0}, {70, RasterSpan(116, 124)}, {80, RasterSpan(110, 130)}, {90, RasterSpan(116, 124)}, {91, 0}};
  // A left edge of 128 or more sets the sign bit of the signed table entry, so spans are compared
  // as unsigned values.
  for (const auto& c : ten) EXPECT_EQ(static_cast<uint16_t>(lines[c.line]), c.span) << c.line;
  EffectFrame();
  EXPECT_EQ(static_cast<uint16_t>(lines[80]), RasterSpan(100, 140));
  EXPECT_EQ(static_cast<uint16_t>(lines[60]), RasterSpan(115, 125));  // the midpoint circle's flat top
  // The last radius repeats; the edges clamp at 0 and 240 and the lines
  // outside the screen are skipped.
  EfxProcOf(gProcTreeRoots[3])->work[0] = 230;
  EfxProcOf(gProcTreeRoots[3])->work[1] = 5;
  EffectFrame();
  EXPECT_EQ(static_cast<uint16_t>(lines[5]), RasterSpan(210, 240));
  EXPECT_EQ(static_cast<uint16_t>(lines[0]), RasterSpan(210, 240));
  EXPECT_EQ(lines[26], 0);
  EXPECT_EQ(lines[159], 0);
  EXPECT_EQ(gProcTreeRoots[3], nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  // The start value 0x0040 had an effect selected, so this shows that the end of the window
  // switches the blend effect off.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x00C0, 0);
}

TEST_F(RasterEffectsTest, WindowShapesFollowTheFrameListShiftedToTheOpponentsSide) {
  std::vector<int16_t> wide(2 * kRasterEffectLines), none(2 * kRasterEffectLines, kRasterShapeNoWindow);
  // A shape holds a left and a right edge for each line. The left edge grows by 1 every ten lines,
  // from 100 to 111, so reading the wrong line's pair shows.
  for (int line = 0; line < kRasterEffectLines; ++line) {
    wide[2 * line] = static_cast<int16_t>(100 + line / 10);
    wide[2 * line + 1] = 200;
  }
  const int16_t* shapes[] = {wide.data(), none.data()};
  const uint16_t frameList[] = {0, 1, kRasterShapeListEnd};
  AnimInstance* right = &gAnimInstances[1];
  *right = {};
  right->control = kAnimControlRight;
  gBattleAnimSlots[0] = anim;
  gBattleAnimSlots[2] = right;
  struct ShapeCase {
    AnimInstance* caster;
    int distanceMode;
    int dx;
  };
  // The shift depends on the caster's side and the distance mode. For the right caster in mode 0
  // the edges 100 and 200 become 28 and 128, and the last line's 111 becomes 39.
  const ShapeCase cases[] = {{anim, 0, -8}, {right, 0, -72}, {anim, 1, 16}, {right, 2, -96}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "right " << (c.caster == right) << " mode " << c.distanceMode);
    ProcSystemInit();
    gEfxFlags.efxLiveSubProcs = 0;
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distanceMode);
    for (auto& buffer : gRasterLineTables.b.buffers) FillBuffer(buffer, kRasterUntouched);
    StartRestWinShapes(c.caster, 4, frameList, shapes);
    EffectFrame();
    int16_t* lines = RasterWriteBufferB();
    EXPECT_EQ(static_cast<uint16_t>(lines[0]), RasterSpan((100 + c.dx) & 0xFF, (200 + c.dx) & 0xFF));
    EXPECT_EQ(static_cast<uint16_t>(lines[119]), RasterSpan((111 + c.dx) & 0xFF, (200 + c.dx) & 0xFF));
    EXPECT_EQ(lines[120], kRasterUntouched);
    EffectFrame();
    EXPECT_EQ(lines[0], 0);  // no window on any line
    // The frame without a window already left this entry at 0, so it is dirtied to show that
    // reaching the end of the list clears the lines again.
    lines[7] = 5;
    EffectFrame();  // the end of the list clears the lines and stays
    EffectFrame();
    EXPECT_EQ(lines[7], 0);
    EXPECT_EQ(lines[120], kRasterUntouched);
    EXPECT_EQ(gProcTreeRoots[3], nullptr);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  }
}

}  // namespace raster_effects_test

namespace raster_effects_test {

// Both quakes put everything back at rest when they end, whatever offset
// their last frame took.
TEST_F(RasterEffectsTest, MagicAndTriangleQuakesMoveBg2WindowsAndBothSidesThenRestoreEverything) {
  struct Case {
    const char* name;
    // One signature for both quakes. The lambdas supply the magic quake's third argument, which
    // the triangle quake does not take.
    Proc* (*start)(AnimInstance* anim, int frames);
    int frames;
  };
  const Case cases[] = {
      {"magic, 30 frames", [](AnimInstance* a, int frames) { return StartMagicQuake(a, frames, 5); }, 30},
      {"magic, 100 frames", [](AnimInstance* a, int frames) { return StartMagicQuake(a, frames, 5); }, 100},
      {"triangle, 120 frames", StartTriangleQuake, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gEfxFlags.efxLiveSubProcs = 0;
    *anim = {};
    AnimInstance* right = &gAnimInstances[1];
    *right = {};
    right->control = kAnimControlRight;
    gBattleAnimSlots[0] = anim;
    gBattleAnimSlots[2] = right;
    gBattleAnimSetup.state.distanceMode = 0;
    // The resting offsets are not zero, so a quake that put BG0 back to 0 instead of to its former
    // place would be caught.
    gLowerWindowOffsetX = 3;
    gLowerWindowOffsetY = -2;
    gBattleScreenScrollX = 0;
    SetBgScroll(2, 0, 0);
    SetBgScroll(3, 5, 6);
    StartEkrGauge();
    StartEkrDispUP();
    // These references point into the two procs' own storage, so they can be taken only after both
    // have started and must not be used once the procs are ended below.
    const EkrGaugeProc& gauge = *ProcUserArea<EkrGaugeProc>(gEkrGaugeProc);
    const EkrDispUPProc& upper = *ProcUserArea<EkrDispUPProc>(gEkrDispUPProc);
    c.start(anim, c.frames);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
    const BgOffsetShadow* bg = gDisplayRegisterShadow.bgOffset;
    bool moved = false;
    int leftRest = 0, rightRest = 0;
    for (int frame = 1; frame <= c.frames; ++frame) {
      EffectFrame();
      const int qx = static_cast<int16_t>(bg[2].x), qy = static_cast<int16_t>(bg[2].y);
      // The checks below are all relative to BG2's offset and would also hold if it stayed at 0,
      // so the test must see it move at least once.
      moved = moved || qx != 0 || qy != 0;
      // Everything moves by the same offset the follower took.
      ASSERT_EQ(static_cast<int16_t>(bg[0].x), 3 + qx) << frame;
      ASSERT_EQ(static_cast<int16_t>(bg[0].y), -2 + qy) << frame;
      // The sides' y goes against the scroll offset while their x goes with it: an offset of 2
      // puts y at the base minus 2.
      ASSERT_EQ(anim->y, kBattleAnimBaseY - qy) << frame;
      ASSERT_EQ(right->y, kBattleAnimBaseY - qy) << frame;
      if (frame == 1) {
        // The resting x is not known in advance, so it is worked out from the first frame by
        // taking the offset out. Later frames must give the same rest, and the end must return to
        // it.
        leftRest = anim->x - qx;
        rightRest = right->x - qx;
      }
      ASSERT_EQ(anim->x - qx, leftRest) << frame;
      ASSERT_EQ(right->x - qx, rightRest) << frame;
      ASSERT_EQ(bg[3].x, 5);  // BG3 only during a side sequence
      // The gauge's sprites and the upper window follow BG0 without redrawing it.
      ASSERT_EQ(gauge.x, -(3 + qx)) << frame;
      ASSERT_EQ(gauge.y, -(-2 + qy)) << frame;
      ASSERT_EQ(gauge.spritesOnly, 1) << frame;
      ASSERT_EQ(upper.y, -(-2 + qy)) << frame;
      ASSERT_EQ(upper.noRedraw, 1) << frame;
    }
    EXPECT_TRUE(moved);
    EXPECT_NE(gProcTreeRoots[3], nullptr);
    EffectFrame();  // one frame past the quake's length
    EXPECT_EQ(static_cast<int16_t>(bg[2].x), 0);
    EXPECT_EQ(static_cast<int16_t>(bg[2].y), 0);
    EXPECT_EQ(bg[0].x, 3);
    EXPECT_EQ(static_cast<int16_t>(bg[0].y), -2);
    EXPECT_EQ(anim->x, leftRest);
    EXPECT_EQ(right->x, rightRest);
    EXPECT_EQ(anim->y, kBattleAnimBaseY);
    EXPECT_EQ(right->y, kBattleAnimBaseY);
    EXPECT_EQ(upper.x, -3);
    EXPECT_EQ(upper.y, 2);
    EXPECT_EQ(gauge.x, -3);
    EXPECT_EQ(gauge.y, 2);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
    EXPECT_EQ(gProcTreeRoots[3], nullptr);  // the looping quake ended with it
    EndEkrGauge();
    EndEkrDispUP();
  }
}

}  // namespace raster_effects_test
