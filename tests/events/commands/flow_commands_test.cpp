// Flow, slot and flag commands, each through an assembled script.
#include "events/commands/flow_commands.h"

#include <gtest/gtest.h>

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "events/event_flags.h"
#include "port/core/io_registers.h"
#include "tests/events/event_fixture.h"

namespace {

using FlowCommandsTest = EventTest;

// Operands go into slots 4 and 5 and the result is read from slot 6.
TEST_F(FlowCommandsTest, ArithmeticOperations) {
  struct Case {
    const char* name;
    int op;
    uint32_t a, b, expected;
  };
  // Dividing 0xFFFFFFFE by 2 gives 0x7FFFFFFF only when unsigned; as signed numbers it would be
  // -1. Shift counts are taken modulo 32: 33 shifts by 1, and 36 by 4, so 0x80 becomes 8.
  const Case cases[] = {
      {"add wraps", 0, 0xFFFFFFFF, 2, 1},
      {"subtract wraps", 1, 1, 2, 0xFFFFFFFF},
      {"multiply wraps", 2, 0x80000000, 2, 0},
      {"divide unsigned", 3, 0xFFFFFFFE, 2, 0x7FFFFFFF},
      {"divide by zero", 3, 7, 0, 0},
      {"remainder", 4, 7, 3, 1},
      {"remainder by zero", 4, 7, 0, 0},
      {"and", 5, 0xF0F0, 0xFF00, 0xF000},
      {"or", 6, 0xF0F0, 0x0F00, 0xFFF0},
      {"xor", 7, 0xF0F0, 0xFF00, 0x0FF0},
      {"shift left by b & 31", 8, 1, 33, 2},
      {"shift right logical", 9, 0x80000000, 31, 1},
      {"shift right by b & 31", 9, 0x80, 36, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(EventScript().SetSlot(4, c.a).SetSlot(5, c.b).Arith(c.op, 6, 4, 5).End());
    EXPECT_EQ(Slot(6), c.expected);
  }
}

TEST_F(FlowCommandsTest, IfGotoComparesSigned) {
  struct Case {
    int relation;
    uint32_t a, b;
    bool jumps;
  };
  // 0xFFFFFFFF stands for -1. Relation 5 jumps for it against 0 because -1 is less than 0; an
  // unsigned comparison would not jump.
  const Case cases[] = {
      {0, 3, 3, true},          {0, 3, 4, false},          {1, 3, 4, true},          {1, 3, 3, false},
      {2, 0, 0xFFFFFFFF, true}, {2, 0xFFFFFFFF, 0, false}, {3, 1, 0, true},          {3, 0, 0, false},
      {4, 0xFFFFFFFF, 0, true}, {4, 1, 0, false},          {5, 0xFFFFFFFF, 0, true}, {5, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "relation " << c.relation << " " << c.a << " vs " << c.b);
    Run(EventScript()
            .SetSlot(4, c.a)
            .SetSlot(5, c.b)
            .SetSlot(1, 0)
            .IfGoto(c.relation, 3, 4, 5)
            .SetSlot(1, 1)
            .Label(3)
            .End());
    // Slot 1 is cleared before the branch and set to 1 right behind it, so a taken jump leaves 0.
    EXPECT_EQ(Slot(1), c.jumps ? 0u : 1u);
  }
}

TEST_F(FlowCommandsTest, GotoBackwardsLoopsUntilTheCountIsReached) {
  // Counts slot 1 up to 5 with a backward jump to a label that is the first
  // command of the script.
  Run(EventScript().Label(1).SetSlot(3, 1).Arith(0, 1, 1, 3).SetSlot(4, 5).IfGoto(5, 1, 1, 4).End());
  // Relation 5 is "less than": the script jumps back while slot 1 is below 5 and falls through
  // once both are equal.
  EXPECT_EQ(Slot(1), 5u);
}

TEST_F(FlowCommandsTest, RandomStaysInItsRange) {
  // A fixed seed makes the 64 draws below the same on each run.
  SeedRandom(5);
  Run(EventScript().Op(0x04, 0, {0}).End());
  // The argument is the highest value that can come out, so 0 leaves 0 as the only result and 3
  // gives 0 to 3.
  EXPECT_EQ(Slot(kEventSlotResult), 0u);
  bool seen[4] = {};
  for (int i = 0; i < 64; ++i) {
    Run(EventScript().Op(0x04, 0, {3}).End());
    // Has to stop the test on failure, since the value indexes the four-entry array next.
    ASSERT_LE(Slot(kEventSlotResult), 3u);
    seen[Slot(kEventSlotResult)] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(FlowCommandsTest, CountersStopAtTheirEnds) {
  struct Case {
    const char* name;
    int variant, counter, value;
    uint32_t before, after;
  };
  // Eight 4-bit counters share one word, counter n starting at bit 4n. Setting counter 2 to 0x1F
  // keeps 0xF and gives 0xF00; number 9 wraps to counter 1, so its increment gives 0x10. The
  // full-word comparison also shows that neighbouring counters stay untouched.
  const Case cases[] = {
      {"set keeps the low 4 bits", 1, 2, 0x1F, 0, 0x00000F00},
      {"increment stops at 15", 2, 7, 0, 0xF0000000, 0xF0000000},
      {"increment", 2, 0, 0, 0x0000000E, 0x0000000F},
      {"decrement stops at 0", 3, 1, 0, 0x0000000F, 0x0000000F},
      {"decrement", 3, 1, 0, 0x000000A0, 0x00000090},
      {"counter number uses bits 0-2", 2, 8 + 1, 0, 0, 0x00000010},
      {"variant 4 does nothing", 4, 0, 5, 0x12345678, 0x12345678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEventCounter(c.before);
    // The counter number is in the low byte of the argument and the value in the high byte.
    Run(EventScript().Op(0x0F, c.variant, {static_cast<uint16_t>(c.counter | c.value << 8)}).End());
    EXPECT_EQ(GetEventCounter(), c.after);
  }
  // Variant 0 reads a counter into the result slot: bits 8-11 of 0xC00 are 12.
  SetEventCounter(0x00000C00);
  Run(EventScript().Op(0x0F, 0, {2}).End());
  EXPECT_EQ(Slot(kEventSlotResult), 12u);
}

TEST_F(FlowCommandsTest, EventFlagsOutsideTheRangesAreNeverSet) {
  struct Case {
    const char* name;
    int flag;
    bool sets;
  };
  // The cases sit on both sides of each boundary: 1 to 99 and 101 to 300 can be set, while 0, 100
  // and 301 cannot.
  const Case cases[] = {
      {"0", 0, false},    {"1", 1, true},     {"99", 99, true},    {"100", 100, false},
      {"101", 101, true}, {"300", 300, true}, {"301", 301, false}, {"65535", 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sets of flags are cleared, so a flag that reads 1 was set by this case's script.
    ClearPermanentEventFlags();
    ClearChapterEventFlags();
    Run(EventScript()
            .Op(0x02, 0x9, {static_cast<uint16_t>(c.flag)})
            .Op(0x03, 1, {static_cast<uint16_t>(c.flag)})
            .End());
    EXPECT_EQ(Slot(kEventSlotResult), c.sets ? 1u : 0u);
    Run(EventScript()
            .Op(0x02, 0x1, {static_cast<uint16_t>(c.flag)})
            .Op(0x03, 1, {static_cast<uint16_t>(c.flag)})
            .End());
    // The second script clears the flag with variant 1 and queries it again. For a number that
    // cannot be set, this must be harmless and still read 0.
    EXPECT_EQ(Slot(kEventSlotResult), 0u);
  }
}

TEST_F(FlowCommandsTest, NegativeFlagIdStandsForSlot2) {
  // 0xFFFF is -1 as a signed half, so the command sets flag 7, the number held here.
  SetEventSlot(2, 7);
  Run(EventScript().Op(0x02, 0x9, {0xFFFF}).End());
  EXPECT_TRUE(EventFlagIsSet(7));
}

TEST_F(FlowCommandsTest, LocalFlagsAreTheEventsFlagWordModulo32) {
  // Bit 37 mod 32 = 5 (text option A); bits 16-31 have no effect.
  Run(EventScript()
          .Op(0x02, 0x8, {37})
          .Op(0x03, 0, {5})
          .Op(0x07, 2, {1})  // drain nothing: keeps slot 1 at 0
          .Arith(0, 4, 12, 0)
          .Op(0x02, 0x8, {20})
          .Op(0x03, 0, {20})
          .Arith(0, 5, 12, 0)
          .End());
  // Both queries answer in slot 12, so the script copies each answer away by adding slot 0 to it
  // before the next query overwrites it.
  EXPECT_EQ(Slot(4), 1u);
  EXPECT_EQ(Slot(5), 0u);
}

TEST_F(FlowCommandsTest, SkipModeSetsTheFlagBits) {
  // Indexed by mode and holding modes 0 to 4 only; the mode < 5 branch below keeps mode 5 from
  // reading past the end.
  const uint16_t expected[] = {0x00, 0x70, 0x40, 0x10, 0x30};
  for (uint16_t mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    StartEvent(Place(EventScript().Op(0x10, 0, {mode}).Sleep(0, 100).End()), kEventKindSystem);
    Frames(3);
    if (mode < 5) {
      ASSERT_NE(Main(), nullptr);
      // Only bits 4-6 are compared, since the event's word carries other flags as well.
      EXPECT_EQ(Main()->flags & 0x70, expected[mode]);
    } else {
      EXPECT_FALSE(IsEventRunning()) << "mode 5 is malformed";
    }
    EndAllEvents();
  }
}

TEST_F(FlowCommandsTest, SleepTiming) {
  struct Case {
    const char* name;
    int variant;
    int frames;
    uint16_t held;  // held throughout
    int expectedFrames;
  };
  const Case cases[] = {
      {"n + 1 frames", 0, 5, 0, 6},
      {"A speeds a variant-2 sleep", 2, 8, kKeyA, 3},
      {"A alone does not speed a plain sleep", 0, 8, kKeyA, 9},
      {"h2 0 ends at once", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEventSlot(1, 0);
    StartEvent(
        Place(EventScript().SetSlot(1, 1).Sleep(c.variant, c.frames).SetSlot(1, 2).Sleep(0, 100).End()),
        kEventKindSystem);
    int frames = 0;
    // A sleep of 0 passes both markers in one frame, so slot 1 goes straight to 2 and this loop
    // runs to its limit of 10. The long sleep at the end of the script keeps the event alive
    // meanwhile.
    while (Slot(1) != 1 && frames < 10) {
      Frame(c.held);
      ++frames;
    }
    // Starts at 1 because the frame that set the first marker also began the sleep. For n = 5,
    // five more frames bring the count to 6.
    int counted = 1;
    while (Slot(1) != 2 && counted < 40) {
      Frame(c.held);
      ++counted;
    }
    EXPECT_EQ(counted, c.expectedFrames);
    EndAllEvents();
  }
}

TEST_F(FlowCommandsTest, BEndsAVariantOneSleepAndSkippingEndsAny) {
  StartEvent(Place(EventScript().Sleep(1, 0).SetSlot(1, 2).Sleep(0, 100).End()), kEventKindSystem);
  Frames(5);
  EXPECT_EQ(Slot(1), 0u) << "a B-wait without frames keeps waiting";
  // B ends the wait, and the next command runs in the same frame.
  Frame(kKeyB);
  EXPECT_EQ(Slot(1), 2u);
  Frames(3);
  Frame(kKeyStart);
  EXPECT_TRUE(RunToEnd()) << "a skip ends the remaining sleep";
}

TEST_F(FlowCommandsTest, StartEventQueuesBehindTheRunningOne) {
  // Placed on its own beforehand, because the command takes the script's address as a word.
  const uint32_t queued = EventScript().SetSlot(4, 44).End().Place(Rom());
  Run(EventScript().OpWord(0x0B, 0, {0}, queued).SetSlot(5, Slot(4) + 1).End());
  // Only the queued script writes slot 4, so Run has also played that one to its end.
  EXPECT_EQ(Slot(4), 44u);
  EXPECT_EQ(Slot(5), 1u) << "the queued script ran after this one";
}

TEST_F(FlowCommandsTest, SlotQueueCommands) {
  Run(EventScript().SetSlot(4, 10).Push(4).SetSlot(1, 11).Op(0x07, 1, {0}).Pop(5).Pop(6).Pop(7).End());
  // Values come out in the order they went in: 10 from slot 4, then the 11 that variant 1 of 0x07
  // takes from slot 1. Popping the empty queue gives 0.
  EXPECT_EQ(Slot(5), 10u);
  EXPECT_EQ(Slot(6), 11u);
  EXPECT_EQ(Slot(7), 0u);
}

TEST_F(FlowCommandsTest, StateQueries) {
  gPlayState.turn = 7;
  gPlayState.route = 2;
  gPlayState.flags = 0x40;
  struct Case {
    int variant;
    uint32_t expected;
  };
  // Query 0 gives the route, 2, and query 3 the turn, 7; the two differ so that a mix-up would
  // show.
  const Case cases[] = {{0, 2}, {1, 0}, {2, 1}, {3, 7}, {7, 0}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "query " << c.variant);
    gPlayState.chapter = 0;
    Run(EventScript().Op(0x19, c.variant).End());
    EXPECT_EQ(Slot(kEventSlotResult), c.expected);
  }
}

TEST_F(FlowCommandsTest, NativeCallMissIsPassedOverAndYields) {
  StderrCapture log;
  StartEvent(Place(EventScript().OpWord(0x0D, 0, {0}, 0x08000100).SetSlot(1, 3).Sleep(0, 100).End()),
             kEventKindSystem);
  int frames = 0;
  // Runs frames until the script position leaves its start, which is the frame that executed the
  // call.
  while (IsEventRunning() && Main()->pc == Main()->originScript && frames < 8) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(IsEventRunning());
  // Had the call gone on in its own frame, the SetSlot behind it would already have stored 3.
  EXPECT_EQ(Slot(1), 0u) << "the call ends the frame";
  Frame();
  EXPECT_EQ(Slot(1), 3u);
  EndAllEvents();
  log.Take();
}

TEST_F(FlowCommandsTest, WorldMapEventEndsWithoutTheEpilogue) {
  Run(EventScript().End(), kEventKindWorldMap);
  EXPECT_EQ(Slot(15), 0u);
  // A pause still counted after the event's end would leave the game logic stopped.
  EXPECT_EQ(LogicPauseDepth(), 0);
}

}  // namespace
