// The process engine: cooperative tasks ("procs") taken from a fixed pool,
// hung in eight root trees and stepped once per frame when their tree is
// walked. A proc executes a script of ProcCommands until a command yields,
// or calls its per-frame routine until the routine clears itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

struct Proc;
struct ProcCommand;

using ProcRoutine = void (*)(Proc* proc);                    // per-frame routine, on-end, opcode 2
using ProcCondition = int (*)(Proc* proc);                   // opcodes 20 and 22: low byte tested
using ProcArgCondition = int (*)(int argument, Proc* proc);  // opcode 24

constexpr int kMaxProcs = 64;
constexpr int kProcTreeCount = 8;
constexpr int kProcUserAreaSize = 328;

// Proc::flags
constexpr uint8_t kProcFlagEnded = 0x01;
constexpr uint8_t kProcFlagBlockingChild = 0x02;  // the parent's hold count was raised for this proc
constexpr uint8_t kProcFlagMarked = 0x04;         // set by PROC_MARK, read nowhere
constexpr uint8_t kProcFlagStarting = 0x08;       // from the start of a spawn until its first run returns

struct Proc {
  const ProcCommand* scriptStart;     // null: the entry is free; base of every label search
  const ProcCommand* currentCommand;  // next command to execute
  ProcRoutine onEnd;                  // called once when the proc ends
  ProcRoutine routine;                // while set, the script does not advance
  const char* name;                   // set by PROC_NAME; never read by the engine
  Proc* parent;                       // the parent proc, or a root tree number 0..7 (see ProcIsTree)
  Proc* newestChild;
  Proc* newerSibling;
  Proc* olderSibling;
  int16_t sleepCounter;
  uint8_t tag;
  uint8_t flags;
  uint8_t holdCount;  // while not 0, walks skip this proc's own step (its children still run)
  // Owned by the routines of the proc's script; the engine never clears or
  // reads it. View it through ProcUserArea<T>.
  alignas(8) unsigned char userArea[kProcUserAreaSize];
};
static_assert(offsetof(Proc, parent) == 40);
static_assert(offsetof(Proc, userArea) == 80);
static_assert(sizeof(Proc) == 408);

enum ProcOpcode : int16_t {
  PROC_END = 0,
  PROC_NAME = 1,
  PROC_CALL = 2,
  PROC_SET_ROUTINE = 3,
  PROC_SET_ON_END = 4,
  PROC_START_CHILD = 5,
  PROC_START_CHILD_BLOCKING = 6,
  PROC_START_IN_TREE = 7,
  PROC_WAIT_WHILE_RUNNING = 8,
  PROC_END_ALL_OF_SCRIPT = 9,
  PROC_STOP_ALL_OF_SCRIPT = 10,
  PROC_LABEL = 11,
  PROC_GOTO = 12,
  PROC_JUMP = 13,
  PROC_SLEEP = 14,
  PROC_SET_TAG = 15,
  PROC_HALT = 16,
  PROC_END_IF_DUPLICATE = 17,
  PROC_MARK = 18,
  PROC_NOP19 = 19,
  PROC_REPEAT_WHILE = 20,
  PROC_NOP21 = 21,
  PROC_CALL_OR_YIELD = 22,
  PROC_END_FIRST_OTHER = 23,
  PROC_CALL_ARG_OR_YIELD = 24,
  PROC_NOP25 = 25,
};
constexpr int kProcOpcodeCount = 26;

// The command's pointer, typed by opcode; the member that the opcode reads is
// the one its builder below sets.
union ProcCommandPointer {
  const void* none;
  const ProcCommand* script;      // opcodes 5-10, 13
  const char* name;               // opcode 1
  ProcRoutine routine;            // opcodes 2-4
  ProcCondition condition;        // opcodes 20, 22
  ProcArgCondition argCondition;  // opcode 24
};

struct ProcCommand {
  int16_t opcode;
  uint16_t argument;  // label, frame count, tag or a signed 16-bit value, by opcode
  uint32_t zero;
  ProcCommandPointer pointer;
};
static_assert(sizeof(ProcCommand) == 16);
static_assert(offsetof(ProcCommand, argument) == 2);
static_assert(offsetof(ProcCommand, pointer) == 8);

// A script is a constant array of commands ending with ProcCmdEnd(), e.g.
//   constexpr ProcCommand kFadeScript[] = {
//       ProcCmdName("FADE"), ProcCmdCall(FadeInit), ProcCmdSetRoutine(FadeStep), ProcCmdEnd(),
//   };
constexpr ProcCommand ProcCmdOp(ProcOpcode op, uint16_t argument = 0) { return {op, argument, 0, {}}; }
constexpr ProcCommand ProcCmdScript(ProcOpcode op, const ProcCommand* script) {
  return {op, 0, 0, {.script = script}};
}
constexpr ProcCommand ProcCmdRoutine(ProcOpcode op, ProcRoutine routine) {
  return {op, 0, 0, {.routine = routine}};
}
constexpr ProcCommand ProcCmdEnd() { return ProcCmdOp(PROC_END); }
constexpr ProcCommand ProcCmdName(const char* name) { return {PROC_NAME, 0, 0, {.name = name}}; }
constexpr ProcCommand ProcCmdCall(ProcRoutine f) { return ProcCmdRoutine(PROC_CALL, f); }
constexpr ProcCommand ProcCmdSetRoutine(ProcRoutine f) { return ProcCmdRoutine(PROC_SET_ROUTINE, f); }
constexpr ProcCommand ProcCmdSetOnEnd(ProcRoutine f) { return ProcCmdRoutine(PROC_SET_ON_END, f); }
constexpr ProcCommand ProcCmdStartChild(const ProcCommand* s) { return ProcCmdScript(PROC_START_CHILD, s); }
constexpr ProcCommand ProcCmdStartChildBlocking(const ProcCommand* s) {
  return ProcCmdScript(PROC_START_CHILD_BLOCKING, s);
}
constexpr ProcCommand ProcCmdStartInTree(const ProcCommand* s) {
  return ProcCmdScript(PROC_START_IN_TREE, s);
}
constexpr ProcCommand ProcCmdWaitWhileRunning(const ProcCommand* s) {
  return ProcCmdScript(PROC_WAIT_WHILE_RUNNING, s);
}
constexpr ProcCommand ProcCmdEndAllOfScript(const ProcCommand* s) {
  return ProcCmdScript(PROC_END_ALL_OF_SCRIPT, s);
}
constexpr ProcCommand ProcCmdStopAllOfScript(const ProcCommand* s) {
  return ProcCmdScript(PROC_STOP_ALL_OF_SCRIPT, s);
}
constexpr ProcCommand ProcCmdLabel(uint16_t label) { return ProcCmdOp(PROC_LABEL, label); }
constexpr ProcCommand ProcCmdGoto(uint16_t label) { return ProcCmdOp(PROC_GOTO, label); }
constexpr ProcCommand ProcCmdJump(const ProcCommand* target) { return ProcCmdScript(PROC_JUMP, target); }
constexpr ProcCommand ProcCmdSleep(uint16_t frames) { return ProcCmdOp(PROC_SLEEP, frames); }
constexpr ProcCommand ProcCmdYield() { return ProcCmdSleep(0); }
constexpr ProcCommand ProcCmdSetTag(uint8_t tag) { return ProcCmdOp(PROC_SET_TAG, tag); }
constexpr ProcCommand ProcCmdHalt() { return ProcCmdOp(PROC_HALT); }
constexpr ProcCommand ProcCmdEndIfDuplicate() { return ProcCmdOp(PROC_END_IF_DUPLICATE); }
constexpr ProcCommand ProcCmdMark() { return ProcCmdOp(PROC_MARK); }
constexpr ProcCommand ProcCmdRepeatWhile(ProcCondition f) {
  return {PROC_REPEAT_WHILE, 0, 0, {.condition = f}};
}
constexpr ProcCommand ProcCmdCallOrYield(ProcCondition f) {
  return {PROC_CALL_OR_YIELD, 0, 0, {.condition = f}};
}
constexpr ProcCommand ProcCmdEndFirstOther() { return ProcCmdOp(PROC_END_FIRST_OTHER); }
constexpr ProcCommand ProcCmdCallArgOrYield(ProcArgCondition f, int16_t argument) {
  return {PROC_CALL_ARG_OR_YIELD, static_cast<uint16_t>(argument), 0, {.argCondition = f}};
}

// The pool (searched in entry order 0..63) and the eight root-tree heads,
// each the newest proc at the top of its tree, or null.
extern Proc gProcPool[kMaxProcs];
extern Proc* gProcTreeRoots[kProcTreeCount];

// A root tree number in the form a parent argument takes.
inline Proc* ProcTree(int tree) { return reinterpret_cast<Proc*>(static_cast<uintptr_t>(tree)); }
// True when a parent value is a root tree number rather than a proc.
inline bool ProcIsTree(const Proc* parent) { return reinterpret_cast<uintptr_t>(parent) < kProcTreeCount; }
// Live: started and not ended.
inline bool ProcIsLive(const Proc* proc) { return proc->scriptStart != nullptr; }

// A proc's user area viewed as the record its script's routines lay out
// there, e.g. FadeState* fade = ProcUserArea<FadeState>(proc). A start does
// not clear it: the script's first routine sets the fields it reads.
template <typename T>
T* ProcUserArea(Proc* proc) {
  static_assert(sizeof(T) <= kProcUserAreaSize, "record does not fit a proc's user area");
  static_assert(alignof(T) <= 8, "user area is 8-byte aligned");
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "user records are plain data");
  return std::launder(reinterpret_cast<T*>(proc->userArea));
}

struct ProcIterator {
  Proc* position;  // next pool entry to look at
  const ProcCommand* script;
  int index;  // pool index of position
};

void ProcSystemInit();                                                    // empty pool, trees and free stack
Proc* ProcSpawn(const ProcCommand* script, Proc* parent);                 // start under a proc or ProcTree(n)
Proc* ProcSpawn(const ProcCommand* script, int tree);                     // start at the top of tree 0..7
Proc* ProcSpawnBlocking(const ProcCommand* script, Proc* parent);         // blocking child; null if it ended
Proc* ProcSpawnBlockingOrTree3(const ProcCommand* script, Proc* parent);  // no parent: top of tree 3
Proc* ProcTrySpawn(const ProcCommand* script, Proc* parent);              // ProcSpawn; null when none is free
Proc* ProcTrySpawn(const ProcCommand* script, int tree);                  // the same at the top of tree 0..7
int ProcFreeCount();                                                      // processes that can still start
void ProcTerminate(Proc* proc);                        // end the proc and its subtree (null ignored)
void ProcRunTree(Proc* root);                          // one walk of the tree with that head
void ProcSleepRoutine(Proc* proc);                     // PROC_SLEEP's routine
void ProcStopRoutine(Proc* proc);                      // routine = null
void ProcSetRoutine(Proc* proc, ProcRoutine routine);  // routine = routine
void ProcSetOnEnd(Proc* proc, ProcRoutine onEnd);      // onEnd = onEnd
void ProcSetTag(Proc* proc, uint8_t tag);              // tag = tag
Proc* ProcFindByScript(const ProcCommand* script);     // first live proc of the script
Proc* ProcFindNextByScript(const ProcCommand* script, Proc* previous);  // next one after previous
Proc* ProcFindNextChildOf(Proc* previous, Proc* parent);                // next live child after previous
void ProcGotoLabel(Proc* proc, int16_t label);                 // as PROC_GOTO; missing label: no change
void ProcJumpToScript(Proc* proc, const ProcCommand* target);  // as PROC_JUMP
void ProcForEachLive(ProcRoutine function);                    // every live proc, pool order
void ProcForEachWithScript(const ProcCommand* script, ProcRoutine function);  // every proc of the script
void ProcForEachWithTag(uint8_t tag, ProcRoutine function);                   // every live proc with the tag
void ProcHoldAllWithTag(uint8_t tag);                                         // holdCount + 1 for the tag
void ProcReleaseAllWithTag(uint8_t tag);                                      // holdCount - 1 where not 0
void ProcTerminateAllWithTag(uint8_t tag);                                    // end every proc with the tag
void ProcTerminateAllByScript(const ProcCommand* script);                     // end every proc of the script
void ProcStopRoutineAllByScript(const ProcCommand* script);  // clear routines of the script's procs
int ProcCountByScript(const ProcCommand* script);            // procs of the script; null: all live
void ProcIteratorBegin(ProcIterator* iterator, const ProcCommand* script);  // position at entry 0
Proc* ProcIteratorNext(ProcIterator* iterator);                             // next proc of the script or null
void EndProcsOfScript(const ProcCommand* script);                           // end every proc of the script
void EndChildProcs(Proc* proc);  // end every child of proc, pool order

void DoNothing();  // an empty routine for tables that need one
