// The interpreter: results, calls, the pending queue, kinds, skipping and
// the guards against hostile scripts.
#include "events/event_interpreter.h"

#include <gtest/gtest.h>

#include "engine/display/shadows.h"
#include "events/event_flags.h"
#include "port/core/io_registers.h"
#include "rules/active_unit.h"
#include "tests/events/event_fixture.h"

namespace {

using InterpreterTest = EventTest;

TEST_F(InterpreterTest, CommandsRunInOneFrameUntilAYield) {
  // A one-frame sleep loads its counter in the frame it is reached and ends
  // in the next.
  const uint8_t* at = Place(EventScript().SetSlot(1, 10).SetSlot(4, 11).Yield().SetSlot(1, 20).End());
  StartEvent(at, kEventKindSystem);
  int frames = 0;
  while (Slot(1) != 10 && frames < 8) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(Slot(1), 10u);
  EXPECT_EQ(Slot(4), 11u) << "the next command runs in the same frame";
  Frame();
  EXPECT_EQ(Slot(1), 20u);
  EXPECT_TRUE(RunToEnd());
}

TEST_F(InterpreterTest, SlotZeroReadsZeroInEveryCommand) {
  // Writing slot 0 and then copying it: the copy sees 0.
  Run(EventScript().SetSlot(0, 77).Arith(0, 1, 0, 0).End());
  EXPECT_EQ(Slot(1), 0u);
}

TEST_F(InterpreterTest, CallReturnsAfterTheCallCommand) {
  const uint32_t called = EventScript().SetSlot(1, 1).End().Place(Rom());
  Run(EventScript().Call(called).SetSlot(4, 2).End());
  EXPECT_EQ(Slot(1), 1u);
  EXPECT_EQ(Slot(4), 2u);
}

TEST_F(InterpreterTest, NineNestedCallsReturnThroughOnlyEight) {
  // Script k adds 1 to slot 1 after its call returns; the innermost ends.
  uint32_t next = EventScript().End().Place(Rom());
  EXPECT_NE(next, 0u);
  rom_.Install();
  SetEventSlot(3, 1);
  for (int level = 0; level < 9; ++level) {
    next = EventScript().Call(next).Arith(0, 1, 1, 3).End().Place(Rom());
  }
  Run(EventScript().Call(next).Arith(0, 1, 1, 3).End());
  // Ten levels of script above the innermost; eight returns survive.
  EXPECT_EQ(Slot(1), 8u);
}

TEST_F(InterpreterTest, EndVariantOneInACallEndsTheWholeEvent) {
  const uint32_t called = EventScript().End(1).Place(Rom());
  Run(EventScript().Call(called).SetSlot(1, 5).End());
  EXPECT_EQ(Slot(1), 0u);
}

TEST_F(InterpreterTest, ParallelEndLeavesTheCallStack) {
  const uint8_t* main = Place(EventScript().Label(1).Sleep(0, 1).Goto(1));
  StartEvent(main, kEventKindSystem);
  Frames(2);
  gEventCallStack[0] = EventCallFrame{main, main};
  StartParallelEvent(Place(EventScript().End()));
  Frames(3);
  EXPECT_FALSE(IsParallelEventRunning());
  EXPECT_EQ(gEventCallStack[0].scriptStart, main);
}

TEST_F(InterpreterTest, PendingEventsRunInRequestOrderAndTheSeventeenthIsLost) {
  const uint8_t* first = Place(EventScript().Yield().End());
  StartEvent(first, kEventKindSystem);
  // Each queued script appends its number to the value queue.
  for (int n = 1; n <= 17; ++n) {
    StartEvent(Place(EventScript().SetSlot(1, static_cast<uint32_t>(n)).Op(0x07, 1).End()), kEventKindSystem);
  }
  ASSERT_TRUE(RunToEnd(200));
  ASSERT_EQ(Slot(kEventSlotQueueCount), 16u);
  for (uint32_t n = 1; n <= 16; ++n) EXPECT_EQ(PopEventQueueValue(), n);
  EXPECT_EQ(LogicPauseDepth(), 0) << "every system event released its pause";
}

TEST_F(InterpreterTest, MapEventEndsThroughTheEpilogueAndReleasesTheLock) {
  const uint8_t* at = Place(EventScript().End());
  StartEvent(at, kEventKindMap);
  EXPECT_EQ(LogicPauseDepth(), 1);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Slot(15), 0xE9u) << "the epilogue ran";
  EXPECT_EQ(LogicPauseDepth(), 0);
}

TEST_F(InterpreterTest, StartOnAFadedScreenMarksTheEventFaded) {
  gDisplayRegisterShadow.blendBrightness = 16;
  StartEvent(Place(EventScript().Yield().End()), kEventKindSystem);
  ASSERT_NE(Main(), nullptr);
  EXPECT_TRUE(Main()->flags & kEventFlagScreenFaded);
}

TEST_F(InterpreterTest, StartSkipsOnlyARunningSkippableEvent) {
  struct Case {
    const char* name;
    uint16_t flags;  // set before the first frame
    bool firstFrame;
    bool skips;
  };
  const Case cases[] = {
      {"before the first command", 0, true, false},
      {"running", 0, false, true},
      {"not skippable", kEventFlagNotSkippable, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    StartEvent(Place(EventScript().Label(1).Sleep(0, 1).Goto(1)), kEventKindSystem);
    Main()->flags |= c.flags;
    if (!c.firstFrame)
      Frames(3);
    else
      Main()->flags = static_cast<uint16_t>(Main()->flags & ~kEventFlagRunning);
    const bool running = Main()->flags & kEventFlagRunning;
    if (c.firstFrame) {
      // The skip test comes before the first command sets the running bit.
      Proc* proc = FindMainEventProc();
      FeedKeyState(gKeyState, kKeyStart);
      RunEventScript(proc);
      EXPECT_FALSE(Main()->flags & kEventFlagSkipping);
      EXPECT_FALSE(running);
      continue;
    }
    Frame(kKeyStart);
    EXPECT_EQ(static_cast<bool>(Main()->flags & kEventFlagSkipping), c.skips);
  }
}

TEST_F(InterpreterTest, SkipWithoutFadeLeavesTheScreenBit) {
  StartEvent(Place(EventScript().Label(1).Sleep(0, 1).Goto(1)), kEventKindSystem);
  Frames(3);
  Main()->flags |= kEventFlagNoSkipFade;
  Frame(kKeyStart);
  EXPECT_TRUE(Main()->flags & kEventFlagSkipping);
  EXPECT_FALSE(Main()->flags & kEventFlagScreenFaded);
}

TEST_F(InterpreterTest, EndAllEventsStartsNoQueuedEvent) {
  StartEvent(Place(EventScript().Label(1).Sleep(0, 1).Goto(1)), kEventKindSystem);
  StartEvent(Place(EventScript().SetSlot(1, 9).End()), kEventKindSystem);
  Frames(2);
  EndAllEvents();
  EXPECT_FALSE(IsEventRunning());
  Frames(3);
  EXPECT_EQ(Slot(1), 0u);
  EXPECT_EQ(LogicPauseDepth(), 0);
}

TEST_F(InterpreterTest, AQueuedEventWithNoProcessFreeIsLeftOut) {
  static constexpr ProcCommand kInterpreterFiller[] = {ProcCmdName("filler"), ProcCmdHalt(), ProcCmdEnd()};
  StartEvent(Place(EventScript().Label(1).Sleep(0, 1).Goto(1)), kEventKindSystem);
  StartEvent(Place(EventScript().SetSlot(1, 9).End()), kEventKindSystem);
  while (ProcFreeCount() > 0) ProcSpawn(kInterpreterFiller, 3);
  ProcTerminate(FindMainEventProc());
  EXPECT_FALSE(IsEventRunning());
  EXPECT_EQ(LogicPauseDepth(), 0);
  ProcTerminateAllByScript(kInterpreterFiller);
  Frames(3);
  EXPECT_EQ(Slot(1), 0u) << "the queue moved on without it";
}

TEST_F(InterpreterTest, ValueQueueDropsTheThirtyFirstAndPopsZeroWhenEmpty) {
  for (uint32_t n = 1; n <= 31; ++n) PushEventQueueValue(n);
  EXPECT_EQ(Slot(kEventSlotQueueCount), 30u);
  EXPECT_EQ(GetEventCounter(), 0u) << "the counter word behind the queue is untouched";
  for (uint32_t n = 1; n <= 30; ++n) EXPECT_EQ(PopEventQueueValue(), n);
  EXPECT_EQ(PopEventQueueValue(), 0u);
  EXPECT_EQ(Slot(kEventSlotQueueCount), 0u);
}

TEST_F(InterpreterTest, HostileScriptsEndTheEvent) {
  struct Case {
    const char* name;
    EventScript script;
  };
  const Case cases[] = {
      {"opcode past bank 1", EventScript().Op(0x46, 0).SetSlot(1, 1).End()},
      {"opcode past bank 2", EventScript().Op(0xD0, 0).SetSlot(1, 1).End()},
      {"slot index 0xFFFF", EventScript().SetSlot(0xFFFF, 5).SetSlot(1, 1).End()},
      {"arithmetic operation 10", EventScript().Arith(10, 1, 1, 1).SetSlot(1, 1).End()},
      {"relation 6", EventScript().IfGoto(6, 1, 0, 0).SetSlot(1, 1).Label(1).End()},
      {"skip mode 5", EventScript().Op(0x10, 0, {5}).SetSlot(1, 1).End()},
      {"goto loop", EventScript().Label(1).Goto(1)},
      {"missing label", EventScript().Goto(7).SetSlot(1, 1).End().Raw(0)},
      {"call outside memory", EventScript().Call(0x01000000).SetSlot(1, 1).End()},
      {"length 0 command", EventScript().Raw(0x0000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEventSlot(1, 0);
    StderrCapture log;
    const uint8_t* at = Place(c.script);
    StartEvent(at, kEventKindMap);
    EXPECT_TRUE(RunToEnd()) << DisassembleEventScript(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)));
    EXPECT_EQ(Slot(1), 0u);
    EXPECT_EQ(LogicPauseDepth(), 0);
    log.Take();
  }
}

TEST_F(InterpreterTest, TargetUnitArguments) {
  for (int number : {1, 4, 5}) rom_.PutCharacter(number, Character(number, 1));
  rom_.Install();
  WipeAllUnitRecords();
  UnitBySlot(3)->character = CharacterSheetOf(1);  // the party leader's character
  UnitBySlot(7)->character = CharacterSheetOf(4);
  UnitBySlot(9)->character = CharacterSheetOf(5);
  SetActiveUnitPointer(UnitBySlot(9));
  gBattleMapGrids.UnitMap[4][3] = 7;
  SetEventSlot(kEventSlotArgument, 0xFFFF0005);  // the low halfword names character 5
  struct Case {
    const char* name;
    int16_t argument;
    uint32_t tile;
    MapUnit* expected;
  };
  const Case cases[] = {
      {"below -3", -4, 0, nullptr},
      {"-3: character in slot 2", -3, 0, UnitBySlot(9)},
      {"-2: unit on the slot-B tile", -2, 0x00040003, UnitBySlot(7)},
      {"-2: empty tile", -2, 0x00040004, nullptr},
      {"-2: tile off the map", -2, 0x00050063, nullptr},
      {"-2: negative tile", -2, 0xFFFF0003, nullptr},
      {"-1: active unit", -1, 0, UnitBySlot(9)},
      {"0: party leader", 0, 0, UnitBySlot(3)},
      {"character 4", 4, 0, UnitBySlot(7)},
      {"missing character", 6, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEventSlot(kEventSlotTile, c.tile);
    EXPECT_EQ(GetEventTargetUnit(c.argument), c.expected);
  }
}

}  // namespace
