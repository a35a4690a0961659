// The save menu's drawing: the wave rows, the per-line scanline hook, the
// panel palette variants and the sparks.
#include "screens/save_menu_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "tests/harness/rules_fixture.h"

namespace {

class SaveMenuDrawingTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // A sine table with a few known entries, negative ones included.
    rom.Builder().Put16(kRomSineTableAddress + 2 * 2, 4096);
    rom.Builder().Put16(kRomSineTableAddress + 2 * 14, static_cast<uint16_t>(-4096));
    rom.Builder().Put16(kRomSineTableAddress + 2 * 26, static_cast<uint16_t>(-1));
    rom.Builder().Put16(kRomSineTableAddress + 2 * 255, 2000);
    rom.Install();
  }
  RulesRom rom;
};

TEST_F(SaveMenuDrawingTest, WaveRowsMatchHandValues) {
  struct Case {
    int scrollX, scrollY, line;
    int offset;
  };
  const Case cases[] = {
      {80, 16, 0, 15},       // 4096 * 10923 / 2^23 = 5.33 -> 5, base 10
      {80, 16, 1, 5},        // -5.33 truncates to -5
      {0, 16, 1, 507},       // -5 with base 0: the non-negative remainder
      {0, 16, 2, 0},         // -1 * 10923 / 2^23 truncates to 0
      {4096, 16, 0, 5},      // base 512 wraps to 0
      {8, 8 * 255, 0, 3},    // phase 255: 2000 -> 2.6 -> 2, base 1
      {8, 8 * 258, 1, 508},  // phase 258 wraps to 2: entry 14, -5 + 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(WaveLineOffset(c.scrollX, c.scrollY, c.line), c.offset);
  }
}

TEST_F(SaveMenuDrawingTest, TheHookSwapsAtLine159AndWritesNothingWhenDisabled) {
  ScanlineTable* table = SaveMenuScanlineTable();
  SetSaveBackgroundLineEffect(table);
  uint16_t target = 0xAAAA;
  SetScanlineTarget(0, &target);
  uint16_t* back = ScanlineWriteBuffer(0, 1);
  for (int line = 0; line < 160; ++line) back[line] = static_cast<uint16_t>(1000 + line);
  SwapScanlineBuffers();

  // Disabled: the frame's swap point keeps everything off.
  RunScanlineHook(table, 159);
  RunScanlineHook(table, 227);
  RunScanlineHook(table, 10);
  EXPECT_EQ(target, 0xAAAA);

  table->enabled = 1;
  RunScanlineHook(table, 100);  // before the swap point nothing is active yet
  EXPECT_EQ(target, 0xAAAA);
  RunScanlineHook(table, 160);  // in the blank, only 159 swaps
  EXPECT_EQ(table->activeThisFrame, 0);
  RunScanlineHook(table, 159);
  EXPECT_EQ(table->activeThisFrame, 1);
  EXPECT_EQ(target, 0xAAAA) << "the swap itself writes nothing";
  RunScanlineHook(table, 227);
  EXPECT_EQ(target, 1000) << "line 0 before it is drawn";
  RunScanlineHook(table, 41);
  EXPECT_EQ(target, 1042);
  RunScanlineHook(table, 159);  // next 160: nothing written
  EXPECT_EQ(target, 1042);

  // A buffer completed during a frame shows from the next swap on.
  uint16_t* next = ScanlineWriteBuffer(0, 1);
  for (int line = 0; line < 160; ++line) next[line] = static_cast<uint16_t>(2000 + line);
  SwapScanlineBuffers();
  RunScanlineHook(table, 5);
  EXPECT_EQ(target, 1006);
  RunScanlineHook(table, 159);
  RunScanlineHook(table, 5);
  EXPECT_EQ(target, 2006);
  ClearSaveBackgroundLineEffect();
  EXPECT_EQ(table->enabled, 0);
}

TEST_F(SaveMenuDrawingTest, TheWaveStepFillsTheBackBufferAndSwaps) {
  ScanlineTable* table = SaveMenuScanlineTable();
  SetSaveBackgroundLineEffect(table);
  WaveCounters wave = {79, 14};
  StepSaveMenuWave(&wave);
  EXPECT_EQ(wave.scrollX, 80);
  EXPECT_EQ(wave.scrollY, 16);
  EXPECT_EQ(table->current, 1);
  EXPECT_EQ(table->enabled, 1);
  EXPECT_EQ(table->lines[1][0][0], 15);
  EXPECT_EQ(table->lines[1][0][1], 5);
  EXPECT_NE(table->pendingTarget[0], nullptr);
}

// The ending starts the wave on its own: the table is installed and filled
// every frame; ending it takes the hook away.
TEST_F(SaveMenuDrawingTest, TheStandaloneWaveRunsUntilItIsEnded) {
  ProcSystemInit();
  StartSaveMenuBackground();
  for (int frame = 0; frame < 3; ++frame) ProcRunTree(gProcTreeRoots[3]);
  ScanlineTable* table = SaveMenuScanlineTable();
  EXPECT_EQ(ScanlineTablePointer(), table);
  EXPECT_EQ(table->enabled, 1);
  EXPECT_EQ(kHBlankHookA.Get(), ScanlineHBlankHook);
  EndSaveMenuBackground();
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
  EXPECT_EQ(table->enabled, 0) << "its end clears the table";
}

TEST_F(SaveMenuDrawingTest, PanelPaletteVariants) {
  constexpr uint32_t kModeBit = 1u << 21;
  struct Case {
    const char* name;
    uint8_t flags;
    uint8_t route;
    uint32_t options;
    bool selected;
    int variant;
  };
  const Case cases[] = {
      {"route 1", 0, 1, 0, true, 0x10},
      {"route 2, not selected", 0, 2, 0, false, 0x22},
      {"route 3", 0, 3, 0, true, 0x40},
      {"hard, route 1", kPlayStateHard, 1, 0, true, 0x14},
      {"mode bit, route 1", 0, 1, kModeBit, true, 0x20},
      {"mode bit, route 3", 0, 3, kModeBit, false, 0x42},
      {"hard, mode bit, route 2", kPlayStateHard, 2, kModeBit, false, 0x26},
      {"empty slot", 0, 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SlotPanelPaletteVariant(c.flags, c.route, c.options, c.selected), c.variant);
  }
}

TEST_F(SaveMenuDrawingTest, SparksStartAtTheBottomAndDieOffScreen) {
  SeedSecondaryRandom(12345);
  ResetSparks();
  StepSparks(1);
  int started = 0;
  for (const SparkRecord& spark : gSparks) {
    if (!spark.active) continue;
    ++started;
    EXPECT_EQ(spark.y, 1920);
    EXPECT_EQ(spark.x % 12, 0);
    EXPECT_GE(spark.x, -2880);
    EXPECT_LE(spark.x, 12 * (30 * 16 + 30) - 2880);
    EXPECT_GE(spark.vx, 6);
    EXPECT_LE(spark.vx, 12);
    EXPECT_GE(spark.vy, -48);
    EXPECT_LE(spark.vy, -24);
    EXPECT_GE(spark.ax, 1);
    EXPECT_LE(spark.ax, 3);
  }
  EXPECT_GT(started, 0);
  std::vector<int> first;
  for (const SparkRecord& spark : gSparks) first.push_back(spark.x);

  for (int frame = 2; frame < 400; ++frame) {
    StepSparks(frame);
    for (const SparkRecord& spark : gSparks) {
      if (!spark.active || spark.y == 1920) continue;  // started this frame: judged on its first move
      EXPECT_GE(spark.x / 12, -120);
      EXPECT_LE(spark.x / 12, 359);
      EXPECT_GE(spark.y / 12, -80);
      EXPECT_LE(spark.y / 12, 239);
    }
  }
  // The same seed gives the same sparks.
  SeedSecondaryRandom(12345);
  ResetSparks();
  StepSparks(1);
  std::vector<int> again;
  for (const SparkRecord& spark : gSparks) again.push_back(spark.x);
  EXPECT_EQ(again, first);
}

}  // namespace
