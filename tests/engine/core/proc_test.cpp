/*
 * Runs small process scripts and compares what they did, written as frame-stamped words into one
 * trace string, with the expected trace. Starting a proc runs its first step at once, which is
 * frame 0; RunFrames then counts the frame up and walks tree 3. Later tests look behind the
 * scripts at the pool: which entry is handed out next, how procs are linked, and what ending one
 * does to its children, its held parent and a walk in progress. The state is global, so tests that
 * loop over cases set it up again for each case.
 */
#include "engine/core/proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/console_fixture.h"

namespace {

// What the procs did, as "frame:event" words; frame 0 is the start.
std::string gProcTrace;
int gFrame;
// Shared by several callbacks that change behaviour after a number of calls, so it must be 0
// before each script that uses them.
int gCounter;

void Note(const std::string& what) {
  if (!gProcTrace.empty()) gProcTrace += ' ';
  gProcTrace += std::to_string(gFrame) + ":" + what;
}

const char* NameOf(const Proc* proc) { return proc->name ? proc->name : "?"; }

void NoteA(Proc*) { Note("a"); }
void NoteB(Proc*) { Note("b"); }
void NoteC(Proc*) { Note("c"); }
void NoteD(Proc*) { Note("d"); }
void NoteName(Proc* proc) { Note(NameOf(proc)); }
void NoteEnd(Proc* proc) { Note(std::string("end:") + NameOf(proc)); }
void ProcDoNothing(Proc*) {}

int ReturnZero(Proc*) { return 0; }
int ReturnOne(Proc*) { return 1; }
// The result 0x100 is non-zero as an int but has a zero low byte. The command takes it as zero and
// yields, and the next walk goes on with the following command instead of calling again.
int ReturnHighByteOnly(Proc*) {
  Note("h");
  return 0x100;
}
int NoteArgument(int argument, Proc*) {
  Note("arg" + std::to_string(argument));
  return 1;
}

// Low byte exactly 1 on the first three calls, then 2.
int WhileUnderThree(Proc*) {
  Note("w");
  // Both results are non-zero, but 0x101 repeats the call and 2 ends the loop, so what counts is a
  // low byte of exactly 1.
  return ++gCounter <= 3 ? 0x101 : 2;
}

void StopAfterTwoCalls(Proc* proc) {
  Note("r");
  // Clearing the routine does not resume the script in the same walk: the calls fall in frames 1
  // and 2, and the next command runs in frame 3.
  if (++gCounter == 2) ProcStopRoutine(proc);
}

void TickThenLeaveLoop(Proc* proc) {
  Note("t");
  // The third call moves the proc to label 1 while the call command is still running. The step
  // then goes on from there, so "2:t" and "2:b" share a frame and the yield after the call is
  // skipped.
  if (++gCounter == 3) ProcGotoLabel(proc, 1);
}

// The plain long-lived proc of these tests: it does nothing until something ends it, and then
// leaves "end:H" in the trace.
constexpr ProcCommand kHalt[] = {ProcCmdName("H"), ProcCmdSetOnEnd(NoteEnd), ProcCmdHalt(), ProcCmdEnd()};

constexpr ProcCommand kYield[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdCall(NoteA),
    ProcCmdYield(),   ProcCmdCall(NoteB),       ProcCmdEnd(),
};
constexpr ProcCommand kSleep3[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdCall(NoteA),
    ProcCmdSleep(3),  ProcCmdCall(NoteB),       ProcCmdEnd(),
};
constexpr ProcCommand kRoutine[] = {
    ProcCmdName("P"),
    ProcCmdSetOnEnd(NoteEnd),
    ProcCmdCall(NoteA),
    ProcCmdYield(),
    ProcCmdSetRoutine(StopAfterTwoCalls),
    ProcCmdCall(NoteB),
    ProcCmdEnd(),
};
constexpr ProcCommand kRepeatWhile[] = {
    ProcCmdName("P"),   ProcCmdSetOnEnd(NoteEnd),
    ProcCmdYield(),     ProcCmdRepeatWhile(WhileUnderThree),
    ProcCmdCall(NoteB), ProcCmdEnd(),
};
constexpr ProcCommand kCallOrYieldHighByte[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdCallOrYield(ReturnHighByteOnly), ProcCmdCall(NoteB),
    ProcCmdEnd(),
};
constexpr ProcCommand kCallWithArgument[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdCallArgOrYield(NoteArgument, -2), ProcCmdCall(NoteB),
    ProcCmdEnd(),
};
constexpr ProcCommand kLabelLoop[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdLabel(0), ProcCmdCall(TickThenLeaveLoop),
    ProcCmdYield(),   ProcCmdGoto(0),           ProcCmdLabel(1), ProcCmdCall(NoteB),
    ProcCmdEnd(),
};
// Lets the first script name the second before it is defined; a const array needs extern to be
// declared without its contents.
extern const ProcCommand kJumpTarget[];
// Walk 1 jumps to the other script, which notes b. The goto there finds label 7 in this script, so
// c is noted and the d after the other label 7 is not.
constexpr ProcCommand kJumpStart[] = {
    ProcCmdName("P"),         ProcCmdSetOnEnd(NoteEnd), ProcCmdCall(NoteA), ProcCmdYield(),
    ProcCmdJump(kJumpTarget), ProcCmdLabel(7),          ProcCmdCall(NoteC), ProcCmdEnd(),
};
// Its goto searches the script the proc started with, not this one.
constexpr ProcCommand kJumpTarget[] = {
    ProcCmdCall(NoteB), ProcCmdGoto(7), ProcCmdLabel(7), ProcCmdCall(NoteD), ProcCmdEnd(),
};
constexpr ProcCommand kHaltAfterA[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdCall(NoteA),
    ProcCmdHalt(),    ProcCmdCall(NoteB),       ProcCmdEnd(),
};
constexpr ProcCommand kSleepingChild[] = {
    ProcCmdName("C"), ProcCmdSetOnEnd(NoteEnd), ProcCmdCall(NoteC),
    ProcCmdSleep(2),  ProcCmdCall(NoteD),       ProcCmdEnd(),
};
// In walk 3 the parent is visited first, while still held, and the child ends after it. The
// parent's next command therefore has to wait for walk 4.
constexpr ProcCommand kBlockingParent[] = {
    ProcCmdName("P"),   ProcCmdSetOnEnd(NoteEnd),
    ProcCmdCall(NoteA), ProcCmdStartChildBlocking(kSleepingChild),
    ProcCmdCall(NoteB), ProcCmdEnd(),
};
constexpr ProcCommand kQuickChild[] = {ProcCmdName("C"), ProcCmdSetOnEnd(NoteEnd), ProcCmdEnd()};
// The child ends inside its own start, so no hold remains, but the start command still ends the
// parent's step and b comes in frame 1.
constexpr ProcCommand kQuickBlockingParent[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdStartChildBlocking(kQuickChild), ProcCmdCall(NoteB),
    ProcCmdEnd(),
};
constexpr ProcCommand kSleep3Child[] = {
    ProcCmdName("C"),
    ProcCmdSetOnEnd(NoteEnd),
    ProcCmdSleep(3),
    ProcCmdEnd(),
};
// The child starts in walk 1. A sleep of 3 ends at the fourth walk after the start, so an end in
// frame 4 means that walk 1 already counted as the first.
constexpr ProcCommand kStartsChildInWalk[] = {
    ProcCmdName("P"), ProcCmdYield(), ProcCmdStartChild(kSleep3Child), ProcCmdHalt(), ProcCmdEnd(),
};
constexpr ProcCommand kSleep2Child[] = {
    ProcCmdName("C"),
    ProcCmdSetOnEnd(NoteEnd),
    ProcCmdSleep(2),
    ProcCmdEnd(),
};
// The parent checks before its child is stepped: in walk 3 the child is still alive at the check
// and ends later in that walk, so b follows in walk 4.
constexpr ProcCommand kWaitsForChild[] = {
    ProcCmdName("P"),
    ProcCmdSetOnEnd(NoteEnd),
    ProcCmdStartChild(kSleep2Child),
    ProcCmdWaitWhileRunning(kSleep2Child),
    ProcCmdCall(NoteB),
    ProcCmdEnd(),
};
constexpr ProcCommand kEndsWithChild[] = {
    ProcCmdName("P"), ProcCmdSetOnEnd(NoteEnd), ProcCmdStartChild(kHalt), ProcCmdYield(), ProcCmdEnd(),
};
// The second copy finds the first one alive and ends within its own start, before its call; the
// trace has one "a".
constexpr ProcCommand kEndIfDuplicate[] = {
    ProcCmdName("D"), ProcCmdSetOnEnd(NoteEnd), ProcCmdEndIfDuplicate(), ProcCmdCall(NoteA), ProcCmdHalt(),
    ProcCmdEnd(),
};
// The yield lets both copies exist before either looks for the other. In walk 1 the older copy
// ends the newer, which is gone before its turn comes.
constexpr ProcCommand kEndFirstOther[] = {
    ProcCmdName("F"),       ProcCmdSetOnEnd(NoteEnd), ProcCmdYield(),
    ProcCmdEndFirstOther(), ProcCmdCall(NoteA),       ProcCmdHalt(),
    ProcCmdEnd(),
};
// The array may name itself in its own initializer because only its address is needed. The older
// copy ends both, so the call after the command is not reached.
constexpr ProcCommand kEndAllOfOwnScript[] = {
    ProcCmdName("E"),   ProcCmdSetOnEnd(NoteEnd),
    ProcCmdYield(),     ProcCmdEndAllOfScript(kEndAllOfOwnScript),
    ProcCmdCall(NoteA), ProcCmdEnd(),
};

constexpr ProcCommand kNamedRoutine[] = {ProcCmdSetRoutine(NoteName), ProcCmdEnd()};

// Stores the pointer, not a copy, so the name must outlive the proc; string literals do. The name
// is set before the first walk, which is when the routine first reads it.
Proc* StartNamed(Proc* parent, const char* name) {
  Proc* proc = ProcSpawn(kNamedRoutine, parent);
  proc->name = name;
  return proc;
}

class ProcTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    gProcTrace.clear();
    gFrame = 0;
    gCounter = 0;
  }

  // One walk of tree 3 per frame.
  static void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Counted up before the walk, so whatever a start notes carries frame 0 and the first walk
      // is frame 1.
      ++gFrame;
      ProcRunTree(gProcTreeRoots[3]);
    }
  }

  // Holds for pointers into the pool, since the index is the distance from its first entry.
  static int PoolIndex(const Proc* proc) { return static_cast<int>(proc - gProcPool); }
};

struct TimingCase {
  const char* what;
  const ProcCommand* script;
  int starts;  // copies started in tree 3 at frame 0
  int frames;
  const char* trace;
};

const TimingCase kTimingCases[] = {
    {"yield goes on at the next step", kYield, 1, 3, "0:a 1:b 1:end:P"},
    {"sleep 3 resumes at the fourth walk", kSleep3, 1, 5, "0:a 4:b 4:end:P"},
    {"routine runs in its frame; script resumes the step after it stops", kRoutine, 1, 4,
     "0:a 1:r 2:r 3:b 3:end:P"},
    {"repeat-while calls on consecutive steps, continues after the last", kRepeatWhile, 1, 5,
     "1:w 2:w 3:w 4:w 4:b 4:end:P"},
    {"call-or-yield looks at the low byte only", kCallOrYieldHighByte, 1, 2, "0:h 1:b 1:end:P"},
    {"call with a signed argument continues on non-zero", kCallWithArgument, 1, 1, "0:arg-2 0:b 0:end:P"},
    {"label loop left by ProcGotoLabel", kLabelLoop, 1, 4, "0:t 1:t 2:t 2:b 2:end:P"},
    {"goto after a jump searches the starting script", kJumpStart, 1, 2, "0:a 1:b 1:c 1:end:P"},
    {"halt never leaves its command", kHaltAfterA, 1, 5, "0:a"},
    {"blocking child holds its parent until it ends", kBlockingParent, 1, 5,
     "0:a 0:c 3:d 3:end:C 4:b 4:end:P"},
    {"blocking child that ends at once holds nothing", kQuickBlockingParent, 1, 2, "0:end:C 1:b 1:end:P"},
    {"child started during a walk is stepped in that walk", kStartsChildInWalk, 1, 5, "4:end:C"},
    {"wait-while-running waits for the child", kWaitsForChild, 1, 5, "3:end:C 4:b 4:end:P"},
    {"end takes the subtree with it", kEndsWithChild, 1, 2, "1:end:H 1:end:P"},
    {"end-if-duplicate ends the second copy", kEndIfDuplicate, 2, 2, "0:a 0:end:D"},
    {"end-first-other ends the other copy, which is not stepped", kEndFirstOther, 2, 2, "1:end:F 1:a"},
    {"end-all-of-script ends its own proc too", kEndAllOfOwnScript, 2, 2, "1:end:E 1:end:E"},
};

TEST_F(ProcTest, ScriptTiming) {
  for (const TimingCase& c : kTimingCases) {
    SCOPED_TRACE(c.what);
    // Some cases leave live procs behind, such as the halted ones; clearing the pool keeps them
    // out of the next case's searches and trace.
    ProcSystemInit();
    gProcTrace.clear();
    gFrame = 0;
    gCounter = 0;
    for (int i = 0; i < c.starts; ++i) ProcSpawn(c.script, 3);
    RunFrames(c.frames);
    EXPECT_EQ(gProcTrace, c.trace);
  }
}

// Whether each command lets the next one run in the same step.
struct ContinueCase {
  const char* what;
  ProcCommand command;
  bool continues;
};

void CountCall(Proc*) { ++gCounter; }

// Counts once, as the rest of the test script does, so the jump case can be judged by the same
// check.
constexpr ProcCommand kCountThenHalt[] = {ProcCmdCall(CountCall), ProcCmdHalt(), ProcCmdEnd()};

const ContinueCase kContinueCases[] = {
    {"end", ProcCmdEnd(), false},
    {"name", ProcCmdName("N"), true},
    {"call", ProcCmdCall(ProcDoNothing), true},
    {"set routine", ProcCmdSetRoutine(ProcDoNothing), false},
    {"set on-end", ProcCmdSetOnEnd(ProcDoNothing), true},
    {"start child", ProcCmdStartChild(kHalt), true},
    {"start blocking child", ProcCmdStartChildBlocking(kHalt), false},
    {"start in tree", ProcCmdStartInTree(kHalt), true},
    {"wait while running, none running", ProcCmdWaitWhileRunning(kHalt), true},
    {"wait while running, own script", ProcCmdWaitWhileRunning(nullptr), false},  // patched to own script
    {"end all of script", ProcCmdEndAllOfScript(kHalt), true},
    {"stop all of script", ProcCmdStopAllOfScript(kHalt), true},
    {"label", ProcCmdLabel(4), true},
    {"goto", ProcCmdGoto(9), true},
    {"jump", ProcCmdJump(kCountThenHalt), true},
    {"sleep 0", ProcCmdSleep(0), false},
    {"sleep 2", ProcCmdSleep(2), false},
    {"set tag", ProcCmdSetTag(3), true},
    {"halt", ProcCmdHalt(), false},
    {"end if duplicate, alone", ProcCmdEndIfDuplicate(), true},
    {"mark", ProcCmdMark(), true},
    {"nop 19", ProcCmdOp(PROC_NOP19), true},
    {"repeat while 0", ProcCmdRepeatWhile(ReturnZero), true},
    {"repeat while 1", ProcCmdRepeatWhile(ReturnOne), false},
    {"nop 21", ProcCmdOp(PROC_NOP21), true},
    {"call or yield 1", ProcCmdCallOrYield(ReturnOne), true},
    {"call or yield 0", ProcCmdCallOrYield(ReturnZero), false},
    {"end first other, alone", ProcCmdEndFirstOther(), true},
    {"call with argument", ProcCmdCallArgOrYield(NoteArgument, 5), true},
    {"nop 25", ProcCmdOp(PROC_NOP25), true},
};

TEST_F(ProcTest, EachCommandContinuesOrYields) {
  for (const ContinueCase& c : kContinueCases) {
    SCOPED_TRACE(c.what);
    ProcSystemInit();
    gCounter = 0;
    // The command under test comes first and a count follows it: a command that continues leaves
    // the counter at 1, one that yields or ends leaves it at 0. Label 9 gives the goto a target
    // with its own count and halt, so that way also counts once.
    ProcCommand script[] = {
        c.command,     ProcCmdCall(CountCall), ProcCmdHalt(), ProcCmdLabel(9), ProcCmdCall(CountCall),
        ProcCmdHalt(), ProcCmdEnd(),
    };
    // The script is a local array whose address the table cannot know, so a null there marks the
    // place to fill in. The proc itself then counts as running, which makes the command wait.
    if (c.command.opcode == PROC_WAIT_WHILE_RUNNING && c.command.pointer.script == nullptr) {
      script[0].pointer.script = script;
    }
    // No walk follows: the start alone runs the first step, and that is the step being measured.
    ProcSpawn(script, 3);
    EXPECT_EQ(gCounter == 1, c.continues);
  }
}

// Puts the tree number where the start-in-tree command reads it. Returning 1 keeps the script in
// the same step, so the command runs right after.
int SetTreeFourInSleepCounter(Proc* proc) {
  proc->sleepCounter = 4;
  return 1;
}

constexpr ProcCommand kFieldCommands[] = {
    ProcCmdName("FIELDS"),
    ProcCmdOp(PROC_SET_TAG, 0x1A5),  // the low byte counts
    ProcCmdMark(),
    ProcCmdCallOrYield(SetTreeFourInSleepCounter),
    ProcCmdStartInTree(kHalt),
    ProcCmdSetOnEnd(NoteEnd),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

TEST_F(ProcTest, CommandsSetTheirFields) {
  Proc* proc = ProcSpawn(kFieldCommands, 3);
  EXPECT_STREQ(proc->name, "FIELDS");
  EXPECT_EQ(proc->tag, 0xA5);
  EXPECT_EQ(proc->flags, kProcFlagMarked);
  EXPECT_EQ(proc->onEnd, NoteEnd);
  // The start ran through to the halt at index 6, and the proc stays on that command.
  EXPECT_EQ(proc->currentCommand, &kFieldCommands[6]);
  Proc* inTree = gProcTreeRoots[4];
  ASSERT_NE(inTree, nullptr);
  EXPECT_EQ(inTree->scriptStart, kHalt);
  EXPECT_EQ(inTree->parent, ProcTree(4));
  // A proc started in a tree hangs from the tree's root, not from the proc that started it.
  EXPECT_EQ(proc->newestChild, nullptr);

  // Goto and jump drop an installed routine; a missing label changes nothing.
  ProcSetRoutine(proc, ProcDoNothing);
  // The script has no label 3, so both the routine and the position stay as they are.
  ProcGotoLabel(proc, 3);
  EXPECT_EQ(proc->routine, ProcDoNothing);
  EXPECT_EQ(proc->currentCommand, &kFieldCommands[6]);
  ProcJumpToScript(proc, kCountThenHalt);
  EXPECT_EQ(proc->routine, nullptr);
  // A jump moves the position but keeps the starting script, which is where later gotos look for
  // their labels and what searches by script compare.
  EXPECT_EQ(proc->scriptStart, kFieldCommands);
}

constexpr ProcCommand kGotoNowhere[] = {ProcCmdName("LOST"), ProcCmdGoto(8), ProcCmdCall(NoteB),
                                        ProcCmdHalt(), ProcCmdEnd()};

TEST_F(ProcTest, GotoWithoutItsLabelWarnsAndGoesOn) {
  StderrCapture capture;
  ProcSpawn(kGotoNowhere, 3);
  EXPECT_EQ(capture.Take(), "PROC_GOTO in \"LOST\": no label 8\n");
  EXPECT_EQ(gProcTrace, "0:b");
}

TEST_F(ProcTest, SleepRoutineCountsDownThenClearsItself) {
  Proc* proc = ProcSpawn(kHalt, 3);
  proc->sleepCounter = 2;
  ProcSetRoutine(proc, ProcSleepRoutine);
  // Called directly, without a walk: the first call takes the counter from 2 to 1 and keeps the
  // routine, the second reaches 0 and removes it.
  ProcSleepRoutine(proc);
  EXPECT_EQ(proc->routine, ProcSleepRoutine);
  ProcSleepRoutine(proc);
  EXPECT_EQ(proc->sleepCounter, 0);
  EXPECT_EQ(proc->routine, nullptr);
}

TEST_F(ProcTest, HandsOutTheMostRecentlyEndedEntryFirst) {
  Proc* first = ProcSpawn(kHalt, 3);
  Proc* second = ProcSpawn(kHalt, 3);
  EXPECT_EQ(PoolIndex(first), 0);
  EXPECT_EQ(PoolIndex(second), 1);
  ProcTerminate(first);
  EXPECT_EQ(ProcSpawn(kHalt, 3), &gProcPool[0]);
  ProcTerminate(second);
  ProcTerminate(&gProcPool[0]);
  // Free entries come back last in, first out: entry 0 was ended after entry 1, so it is handed
  // out first, then 1, and then the unused entry 2.
  EXPECT_EQ(ProcSpawn(kHalt, 3), &gProcPool[0]);
  EXPECT_EQ(ProcSpawn(kHalt, 3), &gProcPool[1]);
  EXPECT_EQ(ProcSpawn(kHalt, 3), &gProcPool[2]);
}

TEST_F(ProcTest, AReusedEntryDoesNotKeepTheLastScriptsName) {
  static constexpr ProcCommand kUnnamed[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* named = ProcSpawn(kHalt, 3);
  ASSERT_STREQ(named->name, "H");
  ProcTerminate(named);
  Proc* unnamed = ProcSpawn(kUnnamed, 3);
  // Without the same entry being reused, the name check below would prove nothing.
  ASSERT_EQ(unnamed, named);
  EXPECT_EQ(unnamed->name, nullptr);
}

TEST_F(ProcTest, EndingTwiceHasNoEffect) {
  Proc* parent = ProcSpawn(kHalt, 3);
  // Has a newer sibling, so ending the parent leaves this entry with links that can go stale. It
  // is also the first of the three to be ended, which puts it last in line for reuse.
  Proc* older = ProcSpawn(kHalt, parent);
  ProcSpawn(kHalt, parent);
  ProcTerminate(parent);
  ProcTerminate(parent);
  EXPECT_EQ(gProcTrace, "0:end:H 0:end:H 0:end:H");
  EXPECT_EQ(ProcCountByScript(nullptr), 0);

  // The older child's stale links name entries that are handed out again;
  // ending it again must not touch them.
  Proc* first = StartNamed(ProcTree(3), "N0");
  Proc* second = StartNamed(ProcTree(3), "N1");
  ASSERT_NE(first, older);
  ASSERT_NE(second, older);
  ProcTerminate(older);
  RunFrames(1);
  EXPECT_EQ(gProcTrace, "0:end:H 0:end:H 0:end:H 1:N0 1:N1");
  // An entry freed twice would be handed out twice; two different results show that the second
  // ending did not free it again.
  EXPECT_NE(ProcSpawn(kHalt, 3), ProcSpawn(kHalt, 3));
}

// Ends the script of a proc that is already ending, from inside its own end callback. One "end:H"
// in the trace shows that the callback is not entered a second time.
void EndOwnScriptOnEnd(Proc* proc) {
  Note(std::string("end:") + NameOf(proc));
  EndProcsOfScript(proc->scriptStart);
}

TEST_F(ProcTest, OnEndThatEndsItsOwnProcRunsOnce) {
  Proc* proc = ProcSpawn(kHalt, 3);
  ProcSetOnEnd(proc, EndOwnScriptOnEnd);
  ProcTerminate(proc);
  EXPECT_EQ(gProcTrace, "0:end:H");
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

struct TestLabel {
  char text[4];
};

void NoteLabelOnEnd(Proc* proc) { Note(ProcUserArea<TestLabel>(proc)->text); }

constexpr ProcCommand kLabelled[] = {ProcCmdSetOnEnd(NoteLabelOnEnd), ProcCmdHalt(), ProcCmdEnd()};

Proc* StartLabelled(Proc* parent, const char* text) {
  Proc* proc = ProcSpawn(kLabelled, parent);
  // Copies at most three characters, one less than the field holds, so a longer text cannot run
  // past it.
  std::string(text).copy(ProcUserArea<TestLabel>(proc)->text, sizeof(TestLabel::text) - 1);
  return proc;
}

TEST_F(ProcTest, EndingASubtreeEndsChildrenOldestFirstEachAfterItsOwn) {
  Proc* top = StartLabelled(ProcTree(3), "P");
  Proc* sibling = StartLabelled(ProcTree(3), "S");
  for (const char* child : {"A", "B", "C"}) {
    Proc* proc = StartLabelled(top, child);
    // The temporary string lives to the end of this statement, which is enough because the label
    // is copied. StartNamed would be left with a dangling pointer here.
    StartLabelled(proc, (std::string(child) + "1").c_str());
  }
  ProcTerminate(top);
  // Each child comes right after its own child, and the top proc comes last, so an end callback
  // runs while the proc's parent has not yet had its own.
  EXPECT_EQ(gProcTrace, "0:A1 0:A 0:B1 0:B 0:C1 0:C 0:P");
  EXPECT_EQ(gProcTreeRoots[3], sibling);
  EXPECT_EQ(sibling->olderSibling, nullptr);
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
}

TEST_F(ProcTest, WalkStepsOldestSiblingFirstParentsBeforeChildrenAndHeldProcsChildren) {
  Proc* p1 = StartNamed(ProcTree(3), "P1");
  StartNamed(ProcTree(3), "P2");
  Proc* c1a = StartNamed(p1, "C1a");
  StartNamed(p1, "C1b");
  StartNamed(c1a, "G");
  StartNamed(ProcTree(2), "other");
  RunFrames(1);
  EXPECT_EQ(gProcTrace, "1:P1 1:C1a 1:G 1:C1b 1:P2");

  gProcTrace.clear();
  // Holds P1, but not the procs below it: its children are still stepped. The blocking child
  // writes nothing in a walk, as it just halts.
  ProcSpawnBlocking(kHalt, p1);
  RunFrames(1);
  EXPECT_EQ(gProcTrace, "2:C1a 2:G 2:C1b 2:P2");
  // The newest child is the blocking one started above, and ending it releases P1 for the next
  // walk.
  ProcTerminate(p1->newestChild);
  gProcTrace.clear();
  RunFrames(1);
  EXPECT_EQ(gProcTrace, "3:P1 3:C1a 3:G 3:C1b 3:P2");
}

// Ending from inside a walk: the actor's routine ends the victim at frame 1.
Proc* gActor;
Proc* gVictim;

// Each proc notes its name in each walk, and the chosen actor also ends the victim. The actor is
// cleared before that, so the ending happens once.
void ActOnce(Proc* proc) {
  Note(NameOf(proc));
  if (proc == gActor) {
    gActor = nullptr;
    ProcTerminate(gVictim);
  }
}

constexpr ProcCommand kActor[] = {ProcCmdSetOnEnd(NoteEnd), ProcCmdSetRoutine(ActOnce), ProcCmdEnd()};

TEST_F(ProcTest, EndingProcsFromInsideTheWalk) {
  struct Case {
    const char* actor;
    const char* victim;
    const char* trace;
  };
  // The four cases end the actor itself, its parent, a proc not yet stepped and one already
  // stepped. In the first two the walk still reaches N although the branch it was in is gone, and
  // in the first TC ends without being stepped.
  const Case cases[] = {
      {"T", "T", "1:O 1:T 1:end:TC 1:end:T 1:N 2:O 2:N"},
      {"TC", "T", "1:O 1:T 1:TC 1:end:TC 1:end:T 1:N 2:O 2:N"},
      {"T", "N", "1:O 1:T 1:end:N 1:TC 2:O 2:T 2:TC"},
      {"T", "O", "1:O 1:T 1:end:O 1:TC 1:N 2:T 2:TC 2:N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.actor) + " ends " + c.victim);
    ProcSystemInit();
    gProcTrace.clear();
    gFrame = 0;
    Proc* procs[4];
    procs[0] = ProcSpawn(kActor, 3);
    procs[1] = ProcSpawn(kActor, 3);
    procs[2] = ProcSpawn(kActor, procs[1]);
    procs[3] = ProcSpawn(kActor, 3);
    const char* names[] = {"O", "T", "TC", "N"};
    for (int i = 0; i < 4; ++i) {
      procs[i]->name = names[i];
      if (c.actor == std::string(names[i])) gActor = procs[i];
      if (c.victim == std::string(names[i])) gVictim = procs[i];
    }
    RunFrames(2);
    EXPECT_EQ(gProcTrace, c.trace);
  }
}

constexpr ProcCommand kSuccessor[] = {
    ProcCmdCall(NoteB),
    ProcCmdSetRoutine(NoteName),
    ProcCmdEnd(),
};

// The proc's entry is free once it has ended, so the start right after it gets the same entry. The
// successor notes b during that start, and its routine waits for walk 2 even though walk 1 is
// still going on.
void EndSelfAndStartSuccessor(Proc* proc) {
  Note("replace");
  ProcTerminate(proc);
  ProcSpawn(kSuccessor, 3)->name = "S";
}

TEST_F(ProcTest, ASuccessorStartedByTheEndingProcTakesItsEntryAndStepsNextWalk) {
  StartNamed(ProcTree(3), "O");
  Proc* proc = ProcSpawn(kHalt, 3);
  ProcSetRoutine(proc, EndSelfAndStartSuccessor);
  RunFrames(2);
  EXPECT_EQ(gProcTrace, "1:O 1:replace 1:end:H 1:b 2:O 2:S");
  EXPECT_EQ(gProcTreeRoots[3], proc);
  EXPECT_EQ(proc->scriptStart, kSuccessor);
}

// A step that ends every process of its own script, itself among them, with
// its children: the step returns into the walk, nothing more of the ended
// script runs, its blocked parent is released once and the walk goes on.
void EndOwnScript(Proc* proc) {
  Note("finish");
  ProcTerminateAllByScript(proc->scriptStart);
}

// The yield moves the ending from the start into walk 1, so this script and the routine version
// below share one expected trace.
constexpr ProcCommand kEndsOwnScriptFromACommand[] = {
    ProcCmdName("SELF"), ProcCmdSetOnEnd(NoteEnd),
    ProcCmdYield(),      ProcCmdCall(EndOwnScript),
    ProcCmdCall(NoteA),  ProcCmdHalt(),
    ProcCmdEnd(),
};
constexpr ProcCommand kEndsOwnScriptFromARoutine[] = {
    ProcCmdName("SELF"),
    ProcCmdSetOnEnd(NoteEnd),
    ProcCmdSetRoutine(EndOwnScript),
    ProcCmdCall(NoteA),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

TEST_F(ProcTest, AStepEndingItsOwnProcAndTreeReturnsSafely) {
  struct Case {
    const char* name;
    const ProcCommand* script;
  };
  const Case cases[] = {
      {"from a command", kEndsOwnScriptFromACommand},
      {"from a per-frame routine", kEndsOwnScriptFromARoutine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gProcTrace.clear();
    gFrame = 0;
    Proc* parent = ProcSpawn(kHalt, 3);
    Proc* self = ProcSpawnBlocking(c.script, parent);
    ASSERT_NE(self, nullptr);
    // This child has no end callback, so its ending leaves no word in the trace; the free count
    // below is what shows it. Its name would appear if it were stepped.
    StartNamed(self, "child");
    StartNamed(ProcTree(3), "next");
    // Taken once all procs of the case are started, so the difference later comes from the ended
    // ones alone.
    const int freeBefore = ProcFreeCount();
    RunFrames(3);
    EXPECT_EQ(gProcTrace, "1:finish 1:end:SELF 1:next 2:next 3:next");
    EXPECT_EQ(parent->holdCount, 0) << "released once";
    EXPECT_TRUE(ProcIsLive(parent));
    EXPECT_EQ(ProcCountByScript(c.script), 0);
    EXPECT_EQ(ProcFreeCount(), freeBefore + 2) << "the proc and its child";
  }
}

TEST_F(ProcTest, EndingABlockingChildReleasesItsParent) {
  Proc* parent = ProcSpawn(kHaltAfterA, 3);
  Proc* child = ProcSpawnBlocking(kHalt, parent);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->flags, kProcFlagBlockingChild);
  EXPECT_EQ(parent->holdCount, 1);
  ProcSpawnBlocking(kHalt, parent);
  // The hold count goes up by one for each blocking child, so the parent stays held until both
  // have ended.
  EXPECT_EQ(parent->holdCount, 2);
  EndChildProcs(parent);
  EXPECT_EQ(parent->holdCount, 0);
  EXPECT_TRUE(ProcIsLive(parent));
  // The child ends during its first step, so there is no live proc to return. The hold taken for
  // it is given back too.
  EXPECT_EQ(ProcSpawnBlocking(kQuickChild, parent), nullptr);
  EXPECT_EQ(parent->holdCount, 0);
}

TEST_F(ProcTest, BlockingOrTree3HoldsAGivenParentAndOtherwiseTopsTree3) {
  Proc* parent = ProcSpawn(kHaltAfterA, 3);
  Proc* child = ProcSpawnBlockingOrTree3(kHalt, parent);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->parent, parent);
  EXPECT_EQ(child->flags, kProcFlagBlockingChild);
  EXPECT_EQ(parent->holdCount, 1);

  Proc* top = ProcSpawnBlockingOrTree3(kHalt, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(gProcTreeRoots[3], top);
  // With no parent there is nobody to hold, so the proc is started as an ordinary one at the top
  // of tree 3.
  EXPECT_EQ(top->flags & kProcFlagBlockingChild, 0);
  EXPECT_EQ(parent->holdCount, 1);
}

constexpr ProcCommand kProcOther[] = {ProcCmdHalt(), ProcCmdEnd()};

TEST_F(ProcTest, SearchesGoInPoolOrder) {
  Proc* a0 = ProcSpawn(kHalt, 3);
  Proc* b = ProcSpawn(kProcOther, a0);
  Proc* a2 = ProcSpawn(kHalt, a0);
  ProcTerminate(a0);  // b, a2 and a0 end in this order, so a0 is handed out first
  Proc* n1 = ProcSpawn(kProcOther, 3);
  Proc* n2 = ProcSpawn(kHalt, n1);
  Proc* n3 = ProcSpawn(kHalt, n1);
  // Starts had put a0, b and a2 in entries 0, 1 and 2. Reuse gives n1 entry 0, n2 entry 2 and n3
  // entry 1, so pool order is n1, n3, n2 and differs from the order of starting.
  ASSERT_EQ(n1, a0);
  ASSERT_EQ(n2, a2);
  ASSERT_EQ(n3, b);

  // By pool order, the newest proc of kHalt comes first.
  EXPECT_EQ(ProcFindByScript(kHalt), n3);
  EXPECT_EQ(ProcFindNextByScript(kHalt, n3), n2);
  EXPECT_EQ(ProcFindNextByScript(kHalt, n2), nullptr);
  // A null position starts the search at the beginning of the pool; passing the last result goes
  // on after it.
  EXPECT_EQ(ProcFindNextChildOf(nullptr, n1), n3);
  EXPECT_EQ(ProcFindNextChildOf(n3, n1), n2);
  EXPECT_EQ(ProcFindNextChildOf(n2, n1), nullptr);
  EXPECT_EQ(ProcCountByScript(kHalt), 2);
  EXPECT_EQ(ProcCountByScript(nullptr), 3);
  // Null means every live proc when counting, but no proc when searching.
  EXPECT_EQ(ProcFindByScript(nullptr), nullptr);

  ProcIterator iterator;
  ProcIteratorBegin(&iterator, kHalt);
  EXPECT_EQ(ProcIteratorNext(&iterator), n3);
  EXPECT_EQ(ProcIteratorNext(&iterator), n2);
  EXPECT_EQ(ProcIteratorNext(&iterator), nullptr);
  // A finished iterator may be asked again: it stays at the end of the pool and keeps returning
  // null.
  EXPECT_EQ(ProcIteratorNext(&iterator), nullptr);
  EXPECT_EQ(iterator.index, kMaxProcs);

  // Ending by script in pool order: the newest one ends first.
  EndProcsOfScript(kHalt);
  EXPECT_EQ(gProcTrace, "0:end:H 0:end:H 0:end:H 0:end:H");  // a2 and a0 earlier, then n3 and n2
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
  EXPECT_EQ(n1->newestChild, nullptr);
}

constexpr ProcCommand kTagged[] = {ProcCmdSetTag(5), ProcCmdSetOnEnd(NoteEnd), ProcCmdHalt(), ProcCmdEnd()};

TEST_F(ProcTest, TagAndScriptOperationsTouchLiveProcsOnly) {
  Proc* ended = ProcSpawn(kTagged, 3);
  Proc* live = ProcSpawn(kTagged, 3);
  Proc* untagged = ProcSpawn(kHalt, 3);
  ProcTerminate(ended);
  gProcTrace.clear();
  // An ended entry keeps its tag, so a match on the tag alone would also hit free entries. The
  // checks below depend on this leftover value.
  ASSERT_EQ(ended->tag, 5);

  ProcHoldAllWithTag(5);
  ProcHoldAllWithTag(5);
  EXPECT_EQ(live->holdCount, 2);
  EXPECT_EQ(ended->holdCount, 0);
  EXPECT_EQ(untagged->holdCount, 0);
  ProcReleaseAllWithTag(5);
  ProcReleaseAllWithTag(5);
  // One release more than there were holds: the count stops at 0 instead of going below it.
  ProcReleaseAllWithTag(5);
  EXPECT_EQ(live->holdCount, 0);

  ProcForEachWithTag(5, CountCall);
  EXPECT_EQ(gCounter, 1);
  ProcForEachLive(CountCall);
  // The tag matched one proc, and the two live ones add two more; the script search below adds the
  // last one for a total of 4.
  EXPECT_EQ(gCounter, 3);
  ProcForEachWithScript(kTagged, CountCall);
  EXPECT_EQ(gCounter, 4);

  ProcSetRoutine(live, ProcDoNothing);
  ProcStopRoutineAllByScript(kTagged);
  EXPECT_EQ(live->routine, nullptr);

  ProcTerminateAllWithTag(5);
  // One ending, from the live proc; the name is "?" because this script sets none.
  EXPECT_EQ(gProcTrace, "0:end:?");
  EXPECT_EQ(ProcCountByScript(nullptr), 1);

  // A null script names no proc: the free entries are not ended again.
  EndProcsOfScript(nullptr);
  ProcForEachWithScript(nullptr, CountCall);
  EXPECT_EQ(gCounter, 4);
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
  // The entry ended last is still the first to be handed out, so the calls with a null script left
  // the free entries in order.
  EXPECT_EQ(ProcSpawn(kHalt, 3), live);
}

TEST_F(ProcTest, EndChildProcsKeepsTheParentAndOtherProcs) {
  Proc* parent = ProcSpawn(kHalt, 3);
  Proc* outsider = ProcSpawn(kHalt, 3);
  Proc* first = StartLabelled(parent, "A");
  StartLabelled(first, "A1");
  StartLabelled(parent, "B");
  EndChildProcs(parent);
  EXPECT_EQ(gProcTrace, "0:A1 0:A 0:B");
  EXPECT_TRUE(ProcIsLive(parent));
  EXPECT_TRUE(ProcIsLive(outsider));
  EXPECT_EQ(parent->newestChild, nullptr);
}

TEST_F(ProcTest, ExhaustedPoolIsFatal) {
  for (int i = 0; i < kMaxProcs; ++i) ProcSpawn(kHalt, 3);
  EXPECT_EQ(ProcCountByScript(nullptr), kMaxProcs);
  // The death test runs the failing start in a process of its own, so the test program goes on.
  // The parentheses are escaped because the message is matched as a regular expression.
  EXPECT_DEATH(
      ProcSpawn(kHalt, 3),
      "FATAL: process pool exhausted: all 64 processes are live when starting \"H\" \\(64 of them \"H\"\\)");
}

TEST_F(ProcTest, TrySpawnOnAFullPoolLeavesTheProcOut) {
  // Leaves one entry free: the first try takes it, and the second finds the pool full and returns
  // null instead of stopping the program.
  for (int i = 0; i < kMaxProcs - 1; ++i) ProcSpawn(kHalt, 3);
  Proc* last = ProcTrySpawn(kHalt, 3);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(ProcIsLive(last));
  EXPECT_EQ(ProcTrySpawn(kHalt, last), nullptr);
  EXPECT_EQ(ProcCountByScript(nullptr), kMaxProcs);
  ProcTerminate(last);
  EXPECT_NE(ProcTrySpawn(kHalt, 3), nullptr);
}

TEST_F(ProcTest, InitClearsEverythingButTheUserArea) {
  Proc* proc = StartLabelled(ProcTree(3), "U");
  ProcSpawn(kHalt, proc);
  ProcSystemInit();
  EXPECT_EQ(proc->scriptStart, nullptr);
  EXPECT_EQ(proc->newestChild, nullptr);
  EXPECT_EQ(proc->onEnd, nullptr);
  // The label written before the new setup is still readable, so a script must not count on an
  // empty user area after it.
  EXPECT_STREQ(ProcUserArea<TestLabel>(proc)->text, "U");
  for (Proc* root : gProcTreeRoots) EXPECT_EQ(root, nullptr);
  // The free entries are back in their first order as well, starting from entry 0.
  EXPECT_EQ(ProcSpawn(kHalt, 3), &gProcPool[0]);
}

}  // namespace
