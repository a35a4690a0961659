// Event command 0x0D and the argument each native table row takes: a script
// calls only routines that take its event process or nothing, and no row is
// a trigger condition.
#include <gtest/gtest.h>

#include "data/native_functions.h"
#include "engine/display/shadows.h"
#include "events/commands/native_event_routines.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/console_fixture.h"

namespace {

using NativeCallTest = EventTest;

// The tests below detect a call of this routine by bit 0x2000 of the display control shadow, which
// it sets.
constexpr uint32_t kEnableScanlineWindow = 0x080828F4;              // takes nothing
constexpr uint32_t kNativeCallHideNonLordPlayerUnits = 0x08086744;  // takes the event process
constexpr uint32_t kSetupOpeningScene = 0x080C7548;                 // takes the opening's process

// A null result can come from two causes: the address has a row whose argument is the opening's
// process, or it has no row at all, as with 0x08000100. Bit 0 of the address must not matter, so
// 0x080828F5 finds the same row as 0x080828F4.
TEST_F(NativeCallTest, ScriptsReachOnlyRoutinesTakingTheirProcessOrNothing) {
  struct Case {
    const char* name;
    uint32_t address;
    bool found;
  };
  const Case cases[] = {
      {"takes nothing", kEnableScanlineWindow, true},
      {"takes nothing, with the instruction-set bit", kEnableScanlineWindow | 1, true},
      {"takes the event process", kNativeCallHideNonLordPlayerUnits, true},
      {"takes the opening's process", kSetupOpeningScene, false},
      {"last opening step", 0x080CCB10, false},
      {"no row", 0x08000100, false},
  };
  StderrCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LookupEventRoutine(c.address) != nullptr, c.found);
  }
  // Comparing with the exact thunk ties the address to its routine; the loop above would pass with
  // any non-null pointer.
  EXPECT_EQ(LookupEventRoutine(kNativeCallHideNonLordPlayerUnits), NativeThunk<HideNonLordPlayerUnits>);
  log.Take();
}

// Runs each table address through the condition lookup, so a script routine can't also be taken
// for a trigger check.
TEST_F(NativeCallTest, NoRowIsATriggerCondition) {
  StderrCapture log;
  for (int i = 0; i < kNativeFunctionCount; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(LookupConditionRoutine(kNativeFunctionTable[i].address), nullptr);
  }
  log.Take();
}

TEST_F(NativeCallTest, EveryRowTakesWhatItsRoutineNames) {
  int opening = 0;
  for (int i = 0; i < kNativeFunctionCount; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    const NativeArgument argument = kNativeFunctionTable[i].argument;
    EXPECT_NE(argument, kNativeArgumentEventCheck);
    if (argument == kNativeArgumentOpeningProc) ++opening;
  }
  // Rows 39 to 119 are the opening's steps.
  EXPECT_EQ(opening, 81);
  // 119 - 39 + 1 = 81, so the count agrees with the two ends. Row 120 marks where the opening's
  // run stops; inserting or removing a row before it shifts these indexes.
  EXPECT_EQ(kNativeFunctionTable[39].argument, kNativeArgumentOpeningProc);
  EXPECT_EQ(kNativeFunctionTable[119].argument, kNativeArgumentOpeningProc);
  EXPECT_EQ(kNativeFunctionTable[120].argument, kNativeArgumentNone);
}

// Slot 1 records how far the script got: 1 before the command, 2 after it. The sleep keeps the
// event alive while the slot is read.
TEST_F(NativeCallTest, CommandCallsAllowedRoutinesAndPassesOverOthers) {
  struct Case {
    const char* name;
    uint32_t address;
    bool calls;
  };
  const Case cases[] = {
      {"a routine taking nothing is called", kEnableScanlineWindow, true},
      {"an opening step is passed over", kSetupOpeningScene, false},
      {"a miss is passed over", 0x08000100, false},
  };
  StderrCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, because the bit left by the first case's call would make the
    // passed-over ones look called.
    gDisplayRegisterShadow.displayControl = 0;
    SetEventSlot(1, 0);
    StartEvent(
        Place(EventScript().SetSlot(1, 1).OpWord(0x0D, 0, {0}, c.address).SetSlot(1, 2).Sleep(0, 100).End()),
        kEventKindSystem);
    int frames = 0;
    // Stops at the first frame that changes the slot. If the command did not yield, the script
    // would run on to its second SetSlot within that frame and the slot would read 2 instead of 1.
    while (Slot(1) == 0 && frames < 8) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(Slot(1), 1u) << "the call ends the frame either way";
    EXPECT_EQ((gDisplayRegisterShadow.displayControl & 0x2000) != 0, c.calls);
    Frame();
    EXPECT_EQ(Slot(1), 2u);
    // The script is still in its 100-frame sleep here, so it is ended before the next case starts
    // its own.
    EndAllEvents();
    Frame();
  }
  log.Take();
}

TEST_F(NativeCallTest, VariantOneSkipsTheCallWhileSkipping) {
  StartEvent(
      Place(EventScript().OpWord(0x0D, 1, {0}, kEnableScanlineWindow).SetSlot(1, 2).Sleep(0, 100).End()),
      kEventKindSystem);
  ASSERT_NE(Main(), nullptr);
  // The flag has to be set between the start and the first Frame, since the command is the
  // script's first and runs in the loop below.
  Main()->flags |= kEventFlagSkipping;
  gDisplayRegisterShadow.displayControl = 0;
  SetEventSlot(1, 0);
  // This script writes the slot only after the command, so leaving 0 shows that the command was
  // passed; the clear display bit then shows that the routine was not called.
  for (int frame = 0; frame < 8 && Slot(1) == 0; ++frame) Frame();
  EXPECT_EQ(Slot(1), 2u) << "went on in the same frame";
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x2000, 0);
  EndAllEvents();
}

}  // namespace
