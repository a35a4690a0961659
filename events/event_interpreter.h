// The event-script interpreter: event processes that run scripts of 16-bit
// command words read in place (ROM or RAM), with the sixteen script slots,
// the value queue, the nibble counters, the call stack, skipping with Start,
// the queue of pending events and parallel events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// Command word: opcode in bits 15-8, length in halfwords in bits 7-4,
// variant in bits 3-0.
inline int EventOpcode(uint16_t word) { return word >> 8; }
inline int EventCommandLength(uint16_t word) { return (word >> 4) & 15; }
inline int EventVariant(uint16_t word) { return word & 15; }

// Handler results.
enum EventResult : int {
  kEventAdvance = 0,       // step over the command, go on this frame
  kEventRepeatNow = 1,     // run the command at pc again now
  kEventAdvanceYield = 2,  // step over the command, stop for this frame
  kEventYield = 3,         // stop for this frame, run the same command next frame
  kEventCallNow = 4,       // as 1, after a Call moved pc
  kEventEnd = 5,           // end the event
  kEventBadArgument = 6,   // malformed command
};

// EventProc::flags
constexpr uint16_t kEventFlagParallel = 0x0001;
constexpr uint16_t kEventFlagRunning = 0x0002;
constexpr uint16_t kEventFlagSkipping = 0x0004;
constexpr uint16_t kEventFlagTextSkipped = 0x0008;
constexpr uint16_t kEventFlagNotSkippable = 0x0010;
constexpr uint16_t kEventFlagTextOptionA = 0x0020;
constexpr uint16_t kEventFlagTextOptionB = 0x0040;
constexpr uint16_t kEventFlagNoSkipFade = 0x0080;
constexpr uint16_t kEventFlagScreenFaded = 0x0100;
constexpr uint16_t kEventFlagCameraFollows = 0x0200;
constexpr uint16_t kEventFlagGameControlPending = 0x0800;
constexpr uint16_t kEventFlagMapHidden = 0x1000;
// An event skipped or behind a faded screen does at once what it would show.
constexpr uint16_t kAtOnceFlags = kEventFlagSkipping | kEventFlagScreenFaded;

// Event kinds.
constexpr int kEventKindWorldMap = 0;
constexpr int kEventKindMap = 1;
constexpr int kEventKindSystem = 2;
constexpr int kEventKindScreen = 3;
constexpr int kEventKindWorldMapEnded = 4;
constexpr int kEventKindEpilogue = 5;

using EventWaitRoutine = void (*)(Proc* proc);

struct EventProc {
  EventWaitRoutine waitRoutine;  // called instead of the commands while set
  const uint8_t* originScript;   // the script the event was started on
  const uint8_t* scriptStart;    // label searches begin here
  const uint8_t* pc;
  uint16_t flags;
  int16_t sleepCounter;
  uint8_t textSpeed;  // always 255
  uint8_t kind;
  uint8_t textType;
  uint8_t chapterAtStart;  // 255: not recorded
  uint16_t unitPaletteStyle;
  const uint8_t* unitList;
  int16_t unitCount;
  uint8_t loadPercentage;
  uint8_t loadFlags;
};
static_assert(sizeof(EventProc) <= kProcUserAreaSize);

inline EventProc* EventOf(Proc* proc) { return ProcUserArea<EventProc>(proc); }

constexpr int kEventSlotCount = 16;
constexpr int kEventSlotArgument = 2;
constexpr int kEventSlotSecondArgument = 3;
constexpr int kEventSlotTile = 11;
constexpr int kEventSlotResult = 12;
constexpr int kEventSlotQueueCount = 13;
constexpr int kEventValueQueueCapacity = 30;  // values below the counter word

// The map-event epilogue script and the fixed scripts.
constexpr uint32_t kEventEpilogueScript = 0x087A3130;
constexpr uint32_t kFixedEventTextScript = 0x087A2FA4;
constexpr uint32_t kFixedEventMapChangeScript = 0x087A2FB8;
constexpr uint32_t kFixedEventChestScript = 0x087A2FC4;
constexpr uint32_t kFixedEventSupportScript = 0x087A300C;
constexpr uint32_t kFixedEventSupportViewerScript = 0x087A304C;
constexpr uint32_t kFixedEventChapterScript = 0x087A3074;
constexpr uint32_t kFixedEventPlainScript = 0x087A30D4;
constexpr uint32_t kFixedEventDirectScript = 0x087A3120;

constexpr int kEventCallStackDepth = 8;
struct EventCallFrame {
  const uint8_t* scriptStart;
  const uint8_t* pc;
};
extern EventCallFrame gEventCallStack[kEventCallStackDepth];  // entry 0 newest

constexpr int kPendingEventCount = 16;
struct PendingEvent {
  const uint8_t* script;
  uint8_t kind;
  uint8_t used;
};
extern PendingEvent gPendingEvents[kPendingEventCount];  // entry 0 oldest

// Most commands one event runs in one frame; a jump or call loop within a
// frame ends the event rather than hang the game.
constexpr int kEventCommandBudget = 65536;
// Processes left free before each command: one command starts a few at most,
// so a script that keeps starting them (a loop of cursors or dialogues) is
// ended before the pool runs out, as the command budget ends a loop.
constexpr int kEventProcessReserve = 8;

extern const ProcCommand kMainEventProcScript[];
extern const ProcCommand kParallelEventProcScript[];

// Slots and the value queue.
uint32_t GetEventSlot(int index);
void SetEventSlot(int index, uint32_t value);
void PushEventQueueValue(uint32_t value);  // dropped when the queue is full
uint32_t PopEventQueueValue();             // 0 when empty
void SetEventResultSlot(uint32_t value);

void StartEvent(const uint8_t* script, int kind);
void StartParallelEvent(const uint8_t* script);
bool IsEventRunning();
bool IsParallelEventRunning();
void EndAllEvents();  // the pending queue is emptied first
void SetEventSkipFlag();
int EventCheckFlag(int flag);
Proc* FindMainEventProc();
MapUnit* GetEventTargetUnit(int16_t argument);

// The fixed scripts with their arguments.
void StartFixedEventSlot2(int value);
void StartFixedParallelEventSlot2(int value);
void StartFixedEventQueueArg(int value);
void StartFixedEventQueueArgSlot3(int value, int second);
void StartFixedEventSlots23(int song, int text);
void StartFixedEventMode3Slot2(int text);
void StartFixedEventChapterSlot2();
void StartFixedEventPlain();
void QueueFixedEventScript();

// The interpreter's per-frame routine and the skip it starts.
void RunEventScript(Proc* proc);
void BeginEventSkip(Proc* proc);
void EndEventScript(Proc* proc);

// For handlers: a script address usable for a command of `bytes` bytes, and
// the end of an event for a script fault (logged once per cause).
bool EventScriptFits(const uint8_t* at, size_t bytes);

// A row of a command bank: the handler and the bytes of the command it reads,
// word included, which must lie in console memory before it runs.
struct EventCommand {
  int (*handler)(Proc* proc);
  size_t bytes;
};
int EndEventForFault(Proc* proc, int cause, const char* what, uint32_t value);
uint16_t ReadEventHalf(const uint8_t* at);
uint32_t ReadEventWord(const uint8_t* at);

// Causes of EndEventForFault (each logged once).
enum EventFaultCause : int {
  kEventFaultBadCommand,
  kEventFaultBudget,
  kEventFaultAddress,
  kEventFaultLabel,
  kEventFaultQueueFull,
  kEventFaultSlotIndex,
  kEventFaultProcessPool,
  kEventFaultCauseCount,
};
void NoteEventFault(int cause, const char* what, uint32_t value);  // log once, go on

// One command through the banks (the interpreter's dispatch).
int DispatchEventCommand(Proc* proc, uint16_t word);
