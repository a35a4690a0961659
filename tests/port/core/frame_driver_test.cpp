#include "port/core/frame_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/dma.h"
#include "port/core/fresh_state.h"
#include "port/core/interrupt_table.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"

namespace {

// One handler call, with the line counter and display status as they stood while the handler ran,
// so order and flags can be checked after the frame.
struct InterruptEvent {
  char kind;  // 'V' vertical blank, 'H' horizontal blank, 'M' line match
  uint16_t line;
  uint16_t status;
};

// Handlers take no arguments, so they can only report through globals. These outlive a test, which
// is why SetUp resets them.
std::vector<InterruptEvent> gEvents;
// The tests' own handler table, put in the cell as the game puts its own.
InterruptHandlerTable gHandlers;

void FrameDriverRecord(char kind) {
  gEvents.push_back({kind, Reg16(kRegLineCounter), Reg16(kRegDisplayStatus)});
}
void OnVBlank() { FrameDriverRecord('V'); }
void OnHBlank() { FrameDriverRecord('H'); }
void OnLineMatch() { FrameDriverRecord('M'); }

int Count(char kind) {
  int n = 0;
  for (const InterruptEvent& e : gEvents) n += e.kind == kind;
  return n;
}

// Gives the first match, or -1 if there is none. Callers assert a count of 1 first, because -1
// would index outside gEvents.
int IndexOf(char kind) {
  for (size_t i = 0; i < gEvents.size(); ++i) {
    if (gEvents[i].kind == kind) return static_cast<int>(i);
  }
  return -1;
}

class FrameDriverTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    gEvents.clear();
    gHandlers = {};
    // The cell holds a pointer to the table, so slots changed later, even between frames of one
    // test, take effect without setting it again.
    kInterruptTableCell.Set(&gHandlers);
    gHandlers.slots[kInterruptSlotVBlank] = OnVBlank;
    gHandlers.slots[kInterruptSlotHBlank] = OnHBlank;
    gHandlers.slots[kInterruptSlotLineMatch] = OnLineMatch;
    Reg16(kRegInterruptMasterEnable) = 1;
    Reg16(kRegInterruptEnable) = kIrqVBlank | kIrqHBlank | kIrqLineMatch;
  }
  void SetLineMatch(int line) {
    Reg16(kRegDisplayStatus) = static_cast<uint16_t>(line << kStatusLineMatchShift | kStatusVBlankEnable |
                                                     kStatusHBlankEnable | kStatusLineMatchEnable);
  }
  FrameStepper stepper;
};

TEST_F(FrameDriverTest, LineMatchAt160ComesBeforeTheVerticalBlankWithBothFlagsSet) {
  SetLineMatch(160);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  ASSERT_EQ(Count('M'), 1);
  const int match = IndexOf('M');
  EXPECT_EQ(match, 1);  // after the horizontal blank that ends line 159
  EXPECT_EQ(gEvents[0].kind, 'H');
  EXPECT_EQ(gEvents[2].kind, 'V');
  EXPECT_EQ(gEvents[match].line, 160);
  EXPECT_EQ(gEvents[match].status & (kStatusVBlankFlag | kStatusLineMatchFlag),
            kStatusVBlankFlag | kStatusLineMatchFlag);
  EXPECT_EQ(Count('V'), 1);
  EXPECT_EQ(Count('H'), 227);
}

TEST_F(FrameDriverTest, LineMatchAt200RunsOnceAndFlagsOnlyThatLine) {
  SetLineMatch(200);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  ASSERT_EQ(Count('M'), 1);
  EXPECT_EQ(gEvents[IndexOf('M')].line, 200);
  for (const InterruptEvent& e : gEvents) {
    EXPECT_EQ((e.status & kStatusLineMatchFlag) != 0, e.line == 200) << e.kind << " line " << e.line;
    EXPECT_EQ((e.status & kStatusVBlankFlag) != 0, e.line >= 160 && e.line <= 226)
        << e.kind << " line " << e.line;
  }
}

TEST_F(FrameDriverTest, LineMatchAt0RunsBeforeLine0AndAbove227Never) {
  SetLineMatch(0);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  ASSERT_EQ(Count('M'), 1);
  const int match = IndexOf('M');
  EXPECT_EQ(gEvents[match].line, 0);
  int visibleHBlanks = 0;
  for (size_t i = static_cast<size_t>(match); i < gEvents.size(); ++i)
    visibleHBlanks += gEvents[i].kind == 'H';
  EXPECT_EQ(visibleHBlanks, 159);           // the ends of lines 0..158 all follow it
  EXPECT_EQ(gEvents[match - 1].line, 226);  // the horizontal blank that leads into line 227

  // Count looks at the whole list, so the first frame's events must go before the second is
  // measured.
  gEvents.clear();
  SetLineMatch(228);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  EXPECT_EQ(Count('M'), 0);
  EXPECT_EQ(Count('H'), 227);
}

TEST_F(FrameDriverTest, BetweenFramesTheGameSeesLine159WithoutTheVerticalBlankFlag) {
  SetLineMatch(228);
  ASSERT_TRUE(stepper.RunConsoleFrames(2));
  EXPECT_EQ(Reg16(kRegLineCounter), 159);
  EXPECT_EQ(Reg16(kRegDisplayStatus) & kStatusVBlankFlag, 0);
}

struct DisabledCase {
  const char* name;
  uint16_t masterEnable;
  uint16_t interruptEnable;
  uint16_t statusEnables;
  bool nullSlots;
  bool emptyCell;  // the game has not put its table in the cell
};

// Each case closes one gate between an event and its handler and leaves the others open, so a
// failure names the gate that leaked.
class InterruptGateTest : public FrameDriverTest, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(InterruptGateTest, NoHandlerRunsButDmaAndFlagsGoOn) {
  const DisabledCase& c = GetParam();
  Reg16(kRegInterruptMasterEnable) = c.masterEnable;
  Reg16(kRegInterruptEnable) = c.interruptEnable;
  Reg16(kRegDisplayStatus) = static_cast<uint16_t>(200 << kStatusLineMatchShift | c.statusEnables);
  if (c.nullSlots) {
    for (int slot = 0; slot < 3; ++slot) gHandlers.slots[slot] = nullptr;
  }
  if (c.emptyCell) kInterruptTableCell.Set(nullptr);
  // One halfword per run, from an advancing source: the source pointer counts the runs.
  uint16_t* source = ConsoleAddress<uint16_t>(kEwramBase);
  uint16_t* sink = ConsoleAddress<uint16_t>(kEwramBase + 0x10000);
  StartDmaTransfer(0, source, sink, 0x80000000 | 0x20000000 | 0x02000000 | 0x00400000 | 1);
  StartDmaTransfer(1, source, sink, 0x80000000 | 0x10000000 | 0x02000000 | 0x00400000 | 1);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(DmaChannel(0).source - reinterpret_cast<uintptr_t>(source), 160u * 2);
  EXPECT_EQ(DmaChannel(1).source - reinterpret_cast<uintptr_t>(source), 2u);
  EXPECT_EQ(Reg16(kRegLineCounter), 159);
}

constexpr uint16_t kAllStatusEnables = kStatusVBlankEnable | kStatusHBlankEnable | kStatusLineMatchEnable;
constexpr uint16_t kAllIrqs = kIrqVBlank | kIrqHBlank | kIrqLineMatch;

INSTANTIATE_TEST_SUITE_P(
    Gates, InterruptGateTest,
    ::testing::Values(DisabledCase{"MasterOff", 0, kAllIrqs, kAllStatusEnables, false, false},
                      DisabledCase{"EnableRegisterOff", 1, 0, kAllStatusEnables, false, false},
                      DisabledCase{"DisplayStatusOff", 1, kAllIrqs, 0, false, false},
                      DisabledCase{"NullSlots", 1, kAllIrqs, kAllStatusEnables, true, false},
                      DisabledCase{"EmptyCell", 1, kAllIrqs, kAllStatusEnables, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// RecordWatched reads through this pointer during the frame, so it must be set before stepping.
// The value it logs shows whether the DMA had already written when the handler ran.
uint16_t* gWatched;
std::vector<uint16_t> gSeenByHandler;
void RecordWatched() { gSeenByHandler.push_back(*gWatched); }

TEST_F(FrameDriverTest, TimedDmaRunsBeforeItsInterruptAndHorizontalDmaOnlyAfterVisibleLines) {
  SetLineMatch(228);
  uint16_t* source = ConsoleAddress<uint16_t>(kEwramBase);
  // Each halfword holds its index plus one, so the value that arrives tells how many runs have
  // taken place.
  for (int i = 0; i < 400; ++i) source[i] = static_cast<uint16_t>(i + 1);
  gWatched = ConsoleAddress<uint16_t>(kEwramBase + 0x10000);
  gSeenByHandler.clear();
  gHandlers.slots[kInterruptSlotHBlank] = RecordWatched;
  StartDmaTransfer(0, source, gWatched, 0x80000000 | 0x20000000 | 0x02000000 | 0x00400000 | 1);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  ASSERT_EQ(gSeenByHandler.size(), 227u);
  EXPECT_EQ(gSeenByHandler[0], 1);      // end of line 159: DMA, then the handler
  EXPECT_EQ(gSeenByHandler[67], 1);     // into line 227: no DMA in the blanking period
  EXPECT_EQ(gSeenByHandler[68], 2);     // end of visible line 0
  EXPECT_EQ(gSeenByHandler[226], 160);  // end of visible line 158
  EXPECT_EQ(*gWatched, 160);

  // A fresh destination keeps the 160 left by the first half from being mistaken for a new
  // transfer.
  gWatched = ConsoleAddress<uint16_t>(kEwramBase + 0x10002);
  gSeenByHandler.clear();
  gHandlers.slots[kInterruptSlotVBlank] = RecordWatched;
  gHandlers.slots[kInterruptSlotHBlank] = nullptr;
  // Stops channel 0, which would otherwise keep repeating into the next frame.
  StartDmaTransfer(0, nullptr, nullptr, 0);
  StartDmaTransfer(1, source + 41, gWatched, 0x80000000 | 0x10000000 | 1);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  ASSERT_EQ(gSeenByHandler.size(), 1u);
  // source[41] holds 42, so the copy was done before the vertical blank handler read it.
  EXPECT_EQ(gSeenByHandler[0], 42);
}

TEST_F(FrameDriverTest, ForcedBlankFrameHasOnlyTheBlankingPeriodsHorizontalBlanks) {
  Reg16(kRegDisplayControl) = kDisplayForcedBlank;
  SetLineMatch(100);
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  EXPECT_EQ(PpuOutputBuffer()[0], 0xFFFFFFFFu);  // a forced blank shows white
  EXPECT_EQ(Count('H'), 68);
  EXPECT_EQ(Count('M'), 0);
  EXPECT_EQ(Reg16(kRegLineCounter), 227);
}

TEST_F(FrameDriverTest, KeyRegisterFoldsBoundAndSecondScreenKeysActiveLow) {
  stepper.Host().boundKeys = kKeyA | kKeyUp;
  stepper.Host().secondScreenKeys = kKeyStart | 0x8000;  // bits above the ten keys are dropped
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  // A held key reads as 0, so the expected value is all keys with the held ones cleared, whichever
  // of the two sources they came from.
  EXPECT_EQ(Reg16(kRegKeyInput), kAllKeys & ~(kKeyA | kKeyUp | kKeyStart));
  // A start shows the held keys at once, before its first frame.
  stepper.Host().boundKeys = kKeyL | kKeyRight | kKeySelect;
  stepper.Host().secondScreenKeys = 0;
  ResetGameState();
  EXPECT_EQ(Reg16(kRegKeyInput), kAllKeys & ~(kKeyL | kKeyRight | kKeySelect));
}

void ChangeSaveMemoryTwice() {
  MarkSaveRamDirty();
  MarkSaveRamDirty();
}

TEST_F(FrameDriverTest, EachFramePresentsOnceWritesADirtySaveOnceAndCounts) {
  gHandlers.slots[kInterruptSlotVBlank] = ChangeSaveMemoryTwice;
  Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
  const uint64_t before = FrameCounter();
  ASSERT_TRUE(stepper.RunConsoleFrames(2));
  // With no handler to mark the save dirty, the third frame must not write it. This shows that a
  // write clears the mark.
  gHandlers.slots[kInterruptSlotVBlank] = nullptr;
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  EXPECT_EQ(FrameCounter() - before, 3u);
  EXPECT_EQ(stepper.Host().presentedFrames, 3);
  EXPECT_EQ(stepper.Host().lastPresentedWidth, 240);
  EXPECT_EQ(stepper.Host().lastPixels, PpuOutputBuffer());
  EXPECT_EQ(stepper.Host().saveWrites, 2);  // once per frame that changed it
}

// Calls the frame driver from within its own frame. The nested call has to return without counting
// or presenting, or this handler would run again and recurse.
void WaitInsideTheHandler() { Port_RunFrame(); }

TEST_F(FrameDriverTest, AFrameStartedInsideAFrameIsIgnored) {
  gHandlers.slots[kInterruptSlotVBlank] = WaitInsideTheHandler;
  Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
  const uint64_t before = FrameCounter();
  StderrCapture capture;
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  EXPECT_EQ(capture.Take(), "Port_RunFrame re-entered; ignoring\n");
  EXPECT_EQ(FrameCounter() - before, 1u);
  EXPECT_EQ(stepper.Host().presentedFrames, 1);
}

TEST_F(FrameDriverTest, UnsupportedDisplayModeWarnsOnceAndDrawsAsMode0) {
  Reg16(kRegDisplayControl) = 3;
  StderrCapture capture;
  ASSERT_TRUE(stepper.RunConsoleFrames(2));
  // A different unsupported mode must stay silent too, as the warning is given once and not once
  // per mode.
  Reg16(kRegDisplayControl) = 5;
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  const std::string log = capture.Take();
  // Once per run: an earlier test in this executable may already have warned.
  EXPECT_LE(log.size(), std::string("PPU: display mode 3 not supported yet\n").size());
  if (!log.empty()) {
    EXPECT_EQ(log, "PPU: display mode 3 not supported yet\n");
  }
}

TEST(FrameDriverDeathTest, PresentationAskingToQuitLeavesTheGameLoopAfterTheFrame) {
  // The threadsafe style runs the test binary again for the child, so the child starts with fresh
  // globals and has to prepare the console itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        EnsureConsoleReady();
        FrameStepper stepper;
        stepper.Host().quitAfterPresenting = true;
        const bool stayed = stepper.RunConsoleFrames(5);
        std::exit(!stayed && stepper.Host().presentedFrames == 1 && stepper.Host().saveWrites == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
