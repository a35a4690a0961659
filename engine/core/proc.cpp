#include "engine/core/proc.h"

#include <array>
#include <cstring>

#include "port/core/log.h"

Proc gProcPool[kMaxProcs];
Proc* gProcTreeRoots[kProcTreeCount];

namespace {

// Free procs, handed out from the top. Ending pushes the proc back, so the
// most recently ended proc is the next one handed out. The last slot stays a
// null sentinel.
Proc* sProcFreeStack[kMaxProcs + 1];
int sProcFreeTop;

int TreeNumber(const Proc* parent) { return static_cast<int>(reinterpret_cast<uintptr_t>(parent)); }

// The head of the sibling list a proc is linked into under the parent.
Proc** ChildListHead(Proc* parent) {
  return ProcIsTree(parent) ? &gProcTreeRoots[TreeNumber(parent)] : &parent->newestChild;
}

bool RunsScript(const Proc* proc, const ProcCommand* script) {
  return ProcIsLive(proc) && proc->scriptStart == script;
}

void Advance(Proc* proc) { ++proc->currentCommand; }

const ProcCommand& Current(const Proc* proc) { return *proc->currentCommand; }

void RunCommands(Proc* proc);

const char* ScriptName(const ProcCommand* script) {
  return script && script->opcode == PROC_NAME && script->pointer.name ? script->pointer.name : "unnamed";
}

// Takes a free proc, links it as the newest under the parent and gives it its
// first run. The proc is returned still marked as starting.
// The script with the most live processes: on a full pool, usually the one
// that is piling up.
const ProcCommand* CommonestScript(int* count) {
  const ProcCommand* commonest = nullptr;
  *count = 0;
  for (const Proc& candidate : gProcPool) {
    int n = 0;
    for (const Proc& other : gProcPool) n += other.scriptStart == candidate.scriptStart;
    if (n > *count) {
      *count = n;
      commonest = candidate.scriptStart;
    }
  }
  return commonest;
}

Proc* StartProc(const ProcCommand* script, Proc* parent) {
  Proc* proc = sProcFreeStack[sProcFreeTop];
  if (proc == nullptr) {
    int count = 0;
    const ProcCommand* commonest = CommonestScript(&count);
    LogFatal("process pool exhausted: all %d processes are live when starting \"%s\" (%d of them \"%s\")",
             kMaxProcs, ScriptName(script), count, ScriptName(commonest));
  }
  ++sProcFreeTop;

  proc->scriptStart = script;
  proc->currentCommand = script;
  proc->name = nullptr;  // a script without a name command must not show the last one
  proc->onEnd = nullptr;
  proc->routine = nullptr;
  proc->parent = parent;
  proc->newestChild = nullptr;
  proc->newerSibling = nullptr;
  proc->olderSibling = nullptr;
  proc->sleepCounter = 0;
  proc->tag = 0;
  proc->holdCount = 0;
  proc->flags = kProcFlagStarting;

  Proc** head = ChildListHead(parent);
  if (*head != nullptr) {
    (*head)->newerSibling = proc;
    proc->olderSibling = *head;
  }
  *head = proc;

  if (script != nullptr) RunCommands(proc);
  return proc;
}

void Unlink(Proc* proc) {
  if (proc->newerSibling) proc->newerSibling->olderSibling = proc->olderSibling;
  if (proc->olderSibling) proc->olderSibling->newerSibling = proc->newerSibling;
  Proc** head = ChildListHead(proc->parent);
  if (*head == proc) *head = proc->olderSibling;
  proc->newerSibling = nullptr;
  proc->olderSibling = nullptr;
}

void EndOne(Proc* proc) {
  if (proc->flags & kProcFlagEnded) return;
  // Marked before the callback so that an on-end callback which ends its own
  // proc again (directly or through a search by script) finds it ended
  // instead of recursing without end.
  proc->flags |= kProcFlagEnded;
  if (proc->onEnd) proc->onEnd(proc);
  sProcFreeStack[--sProcFreeTop] = proc;
  proc->scriptStart = nullptr;
  proc->routine = nullptr;
  if (proc->flags & kProcFlagBlockingChild) --proc->parent->holdCount;
}

// Ends the sibling list from proc towards the oldest, oldest first, each
// after its own children.
void EndSiblingList(Proc* proc) {
  if (proc->olderSibling) EndSiblingList(proc->olderSibling);
  if (proc->newestChild) EndSiblingList(proc->newestChild);
  EndOne(proc);
}

const ProcCommand* FindLabel(const ProcCommand* script, int label) {
  if (script == nullptr) return nullptr;
  for (const ProcCommand* command = script; command->opcode != PROC_END; ++command) {
    if (command->opcode == PROC_LABEL && command->argument == label) return command;
  }
  return nullptr;
}

// Command handlers: true lets the next command run in the same step.

bool CmdEnd(Proc* proc) {
  ProcTerminate(proc);
  return false;
}

bool CmdName(Proc* proc) {
  proc->name = Current(proc).pointer.name;
  Advance(proc);
  return true;
}

bool CmdCall(Proc* proc) {
  const ProcRoutine function = Current(proc).pointer.routine;
  Advance(proc);
  function(proc);
  return true;
}

bool CmdSetRoutine(Proc* proc) {
  proc->routine = Current(proc).pointer.routine;
  Advance(proc);
  return false;
}

bool CmdSetOnEnd(Proc* proc) {
  proc->onEnd = Current(proc).pointer.routine;
  Advance(proc);
  return true;
}

bool CmdStartChild(Proc* proc) {
  ProcSpawn(Current(proc).pointer.script, proc);
  Advance(proc);
  return true;
}

bool CmdStartChildBlocking(Proc* proc) {
  ProcSpawnBlocking(Current(proc).pointer.script, proc);
  Advance(proc);
  return false;
}

// Occurs in no script: the tree comes from the sleep counter.
bool CmdStartInTree(Proc* proc) {
  const int tree = proc->sleepCounter;
  if (tree < 0 || tree >= kProcTreeCount) {
    LogFatal("PROC_START_IN_TREE in \"%s\": %d is not a tree number", ScriptName(proc->scriptStart), tree);
  }
  ProcSpawn(Current(proc).pointer.script, tree);
  Advance(proc);
  return true;
}

bool CmdWaitWhileRunning(Proc* proc) {
  if (ProcFindByScript(Current(proc).pointer.script) != nullptr) return false;
  Advance(proc);
  return true;
}

bool CmdEndAllOfScript(Proc* proc) {
  ProcTerminateAllByScript(Current(proc).pointer.script);
  Advance(proc);
  return true;
}

bool CmdStopAllOfScript(Proc* proc) {
  ProcStopRoutineAllByScript(Current(proc).pointer.script);
  Advance(proc);
  return true;
}

bool CmdAdvance(Proc* proc) {
  Advance(proc);
  return true;
}

bool CmdGoto(Proc* proc) {
  const ProcCommand* label = FindLabel(proc->scriptStart, Current(proc).argument);
  if (label == nullptr) {
    // Staying on the goto would loop for ever within this step.
    LogWarning("PROC_GOTO in \"%s\": no label %u", ScriptName(proc->scriptStart), Current(proc).argument);
    Advance(proc);
    return true;
  }
  proc->currentCommand = label;
  proc->routine = nullptr;
  return true;
}

bool CmdJump(Proc* proc) {
  ProcJumpToScript(proc, Current(proc).pointer.script);
  return true;
}

bool CmdSleep(Proc* proc) {
  const uint16_t frames = Current(proc).argument;
  if (frames != 0) {
    proc->sleepCounter = static_cast<int16_t>(frames);
    proc->routine = ProcSleepRoutine;
  }
  Advance(proc);
  return false;
}

bool CmdSetTag(Proc* proc) {
  proc->tag = static_cast<uint8_t>(Current(proc).argument);
  Advance(proc);
  return true;
}

bool CmdHalt(Proc*) { return false; }

bool CmdEndIfDuplicate(Proc* proc) {
  if (ProcCountByScript(proc->scriptStart) >= 2) {
    ProcTerminate(proc);
    return false;
  }
  Advance(proc);
  return true;
}

bool CmdMark(Proc* proc) {
  proc->flags |= kProcFlagMarked;
  Advance(proc);
  return true;
}

bool CmdRepeatWhile(Proc* proc) {
  const ProcCondition function = Current(proc).pointer.condition;
  Advance(proc);
  if (static_cast<uint8_t>(function(proc)) == 1) {
    --proc->currentCommand;
    return false;
  }
  return true;
}

bool CmdCallOrYield(Proc* proc) {
  const ProcCondition function = Current(proc).pointer.condition;
  Advance(proc);
  return static_cast<uint8_t>(function(proc)) != 0;
}

bool CmdEndFirstOther(Proc* proc) {
  for (Proc& other : gProcPool) {
    if (&other != proc && RunsScript(&other, proc->scriptStart)) {
      ProcTerminate(&other);
      break;
    }
  }
  Advance(proc);
  return true;
}

bool CmdCallArgOrYield(Proc* proc) {
  const ProcArgCondition function = Current(proc).pointer.argCondition;
  const int argument = static_cast<int16_t>(Current(proc).argument);
  Advance(proc);
  return static_cast<uint8_t>(function(argument, proc)) != 0;
}

using CommandHandler = bool (*)(Proc* proc);

constexpr CommandHandler kCommandHandlers[] = {
    CmdEnd,                 // 0 PROC_END
    CmdName,                // 1 PROC_NAME
    CmdCall,                // 2 PROC_CALL
    CmdSetRoutine,          // 3 PROC_SET_ROUTINE
    CmdSetOnEnd,            // 4 PROC_SET_ON_END
    CmdStartChild,          // 5 PROC_START_CHILD
    CmdStartChildBlocking,  // 6 PROC_START_CHILD_BLOCKING
    CmdStartInTree,         // 7 PROC_START_IN_TREE
    CmdWaitWhileRunning,    // 8 PROC_WAIT_WHILE_RUNNING
    CmdEndAllOfScript,      // 9 PROC_END_ALL_OF_SCRIPT
    CmdStopAllOfScript,     // 10 PROC_STOP_ALL_OF_SCRIPT
    CmdAdvance,             // 11 PROC_LABEL
    CmdGoto,                // 12 PROC_GOTO
    CmdJump,                // 13 PROC_JUMP
    CmdSleep,               // 14 PROC_SLEEP
    CmdSetTag,              // 15 PROC_SET_TAG
    CmdHalt,                // 16 PROC_HALT
    CmdEndIfDuplicate,      // 17 PROC_END_IF_DUPLICATE
    CmdMark,                // 18 PROC_MARK
    CmdAdvance,             // 19 PROC_NOP19
    CmdRepeatWhile,         // 20 PROC_REPEAT_WHILE
    CmdAdvance,             // 21 PROC_NOP21
    CmdCallOrYield,         // 22 PROC_CALL_OR_YIELD
    CmdEndFirstOther,       // 23 PROC_END_FIRST_OTHER
    CmdCallArgOrYield,      // 24 PROC_CALL_ARG_OR_YIELD
    CmdAdvance,             // 25 PROC_NOP25
};
static_assert(std::size(kCommandHandlers) == kProcOpcodeCount);

// Executes commands while each one continues and the proc stays live.
void RunCommands(Proc* proc) {
  while (ProcIsLive(proc)) {
    const int opcode = Current(proc).opcode;
    if (opcode < 0 || opcode >= kProcOpcodeCount) {
      LogFatal("script \"%s\": unknown process opcode %d", ScriptName(proc->scriptStart), opcode);
    }
    if (!kCommandHandlers[opcode](proc)) return;
  }
}

void StepProc(Proc* proc) {
  if (proc->holdCount != 0 || (proc->flags & kProcFlagStarting)) return;
  if (proc->routine) {
    // A routine that clears itself lets the script go on only at the next step.
    proc->routine(proc);
    return;
  }
  if (!ProcIsLive(proc)) return;
  RunCommands(proc);
  // A routine installed by the commands runs in the same frame.
  if (proc->routine) proc->routine(proc);
}

// Siblings oldest first, every proc before its children, depth first.
void RunSiblingList(Proc* proc) {
  if (proc->olderSibling) RunSiblingList(proc->olderSibling);
  StepProc(proc);
  if (proc->flags & kProcFlagEnded) return;
  if (proc->newestChild) RunSiblingList(proc->newestChild);
}

}  // namespace

void ProcSystemInit() {
  for (Proc& proc : gProcPool) std::memset(&proc, 0, offsetof(Proc, userArea));
  for (int i = 0; i < kMaxProcs; ++i) sProcFreeStack[i] = &gProcPool[i];
  sProcFreeStack[kMaxProcs] = nullptr;
  sProcFreeTop = 0;
  for (Proc*& root : gProcTreeRoots) root = nullptr;
}

Proc* ProcSpawn(const ProcCommand* script, Proc* parent) {
  Proc* proc = StartProc(script, parent);
  proc->flags &= ~kProcFlagStarting;
  return proc;
}

Proc* ProcSpawn(const ProcCommand* script, int tree) { return ProcSpawn(script, ProcTree(tree)); }

Proc* ProcSpawnBlocking(const ProcCommand* script, Proc* parent) {
  Proc* proc = StartProc(script, parent);
  proc->flags &= ~kProcFlagStarting;
  if (!ProcIsLive(proc)) return nullptr;
  // Takes effect at the parent's next step; the parent's current step goes on.
  proc->flags |= kProcFlagBlockingChild;
  ++parent->holdCount;
  return proc;
}

int ProcFreeCount() { return kMaxProcs - sProcFreeTop; }

// For what the game can do without (sparkles, flashes, sparks): a full pool
// leaves the effect out instead of stopping the program. Logged once, since a
// full pool tends to stay full for many frames.
Proc* ProcTrySpawn(const ProcCommand* script, Proc* parent) {
  if (ProcFreeCount() > 0) return ProcSpawn(script, parent);
  static bool logged;
  if (!logged) {
    LogWarning("\"%s\" not started: all %d processes are live (further cases are not logged)",
               ScriptName(script), kMaxProcs);
    logged = true;
  }
  return nullptr;
}

Proc* ProcTrySpawn(const ProcCommand* script, int tree) { return ProcTrySpawn(script, ProcTree(tree)); }

Proc* ProcSpawnBlockingOrTree3(const ProcCommand* script, Proc* parent) {
  return parent ? ProcSpawnBlocking(script, parent) : ProcSpawn(script, 3);
}

void ProcTerminate(Proc* proc) {
  // Ending an ended proc has no effect at all: its sibling links may be stale.
  if (proc == nullptr || (proc->flags & kProcFlagEnded)) return;
  Unlink(proc);
  EndSiblingList(proc);
}

void ProcRunTree(Proc* root) {
  if (root) RunSiblingList(root);
}

void ProcSleepRoutine(Proc* proc) {
  proc->sleepCounter = static_cast<int16_t>(proc->sleepCounter - 1);
  if (proc->sleepCounter == 0) proc->routine = nullptr;
}

void ProcStopRoutine(Proc* proc) { proc->routine = nullptr; }

void ProcSetRoutine(Proc* proc, ProcRoutine routine) { proc->routine = routine; }

void ProcSetOnEnd(Proc* proc, ProcRoutine onEnd) { proc->onEnd = onEnd; }

void ProcSetTag(Proc* proc, uint8_t tag) { proc->tag = tag; }

Proc* ProcFindByScript(const ProcCommand* script) { return ProcFindNextByScript(script, nullptr); }

Proc* ProcFindNextByScript(const ProcCommand* script, Proc* previous) {
  for (int i = previous ? static_cast<int>(previous - gProcPool) + 1 : 0; i < kMaxProcs; ++i) {
    if (RunsScript(&gProcPool[i], script)) return &gProcPool[i];
  }
  return nullptr;
}

Proc* ProcFindNextChildOf(Proc* previous, Proc* parent) {
  for (int i = previous ? static_cast<int>(previous - gProcPool) + 1 : 0; i < kMaxProcs; ++i) {
    if (ProcIsLive(&gProcPool[i]) && gProcPool[i].parent == parent) return &gProcPool[i];
  }
  return nullptr;
}

void ProcGotoLabel(Proc* proc, int16_t label) {
  const ProcCommand* command = FindLabel(proc->scriptStart, label);
  if (command == nullptr) return;
  proc->currentCommand = command;
  proc->routine = nullptr;
}

void ProcJumpToScript(Proc* proc, const ProcCommand* target) {
  proc->currentCommand = target;
  proc->routine = nullptr;
}

void ProcForEachLive(ProcRoutine function) {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc)) function(&proc);
  }
}

void ProcForEachWithScript(const ProcCommand* script, ProcRoutine function) {
  for (Proc& proc : gProcPool) {
    if (RunsScript(&proc, script)) function(&proc);
  }
}

void ProcForEachWithTag(uint8_t tag, ProcRoutine function) {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.tag == tag) function(&proc);
  }
}

void ProcHoldAllWithTag(uint8_t tag) {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.tag == tag) ++proc.holdCount;
  }
}

void ProcReleaseAllWithTag(uint8_t tag) {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.tag == tag && proc.holdCount != 0) --proc.holdCount;
  }
}

void ProcTerminateAllWithTag(uint8_t tag) {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.tag == tag) ProcTerminate(&proc);
  }
}

void ProcTerminateAllByScript(const ProcCommand* script) {
  for (Proc& proc : gProcPool) {
    if (RunsScript(&proc, script)) ProcTerminate(&proc);
  }
}

void ProcStopRoutineAllByScript(const ProcCommand* script) {
  for (Proc& proc : gProcPool) {
    if (RunsScript(&proc, script)) proc.routine = nullptr;
  }
}

int ProcCountByScript(const ProcCommand* script) {
  int count = 0;
  for (const Proc& proc : gProcPool) {
    if (script == nullptr ? ProcIsLive(&proc) : RunsScript(&proc, script)) ++count;
  }
  return count;
}

void ProcIteratorBegin(ProcIterator* iterator, const ProcCommand* script) {
  iterator->position = gProcPool;
  iterator->script = script;
  iterator->index = 0;
}

Proc* ProcIteratorNext(ProcIterator* iterator) {
  while (iterator->index < kMaxProcs) {
    Proc* proc = iterator->position;
    ++iterator->position;
    ++iterator->index;
    if (RunsScript(proc, iterator->script)) return proc;
  }
  return nullptr;
}

void EndProcsOfScript(const ProcCommand* script) { ProcTerminateAllByScript(script); }

void EndChildProcs(Proc* proc) {
  for (Proc& child : gProcPool) {
    if (ProcIsLive(&child) && child.parent == proc) ProcTerminate(&child);
  }
}

void DoNothing() {}
