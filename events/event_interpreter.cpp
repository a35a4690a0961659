/*
 * Runs event scripts as processes that read commands from console memory and pass each to its
 * handler. One main event normally runs at a time: later requests wait in a short queue, and the
 * end routine of the running event starts the next. Parallel events run beside it and leave that
 * queue alone. Scripts, handlers and the game's C++ code pass values through shared slots and a
 * value queue whose count is itself a slot. A faulty script is logged once per cause and ended
 * through the normal end path, so that locks and menus are released.
 */
#include "events/event_interpreter.h"

#include <cstring>

#include "battleanim/battle_anim.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/commands/flow_commands.h"
#include "events/event_flags.h"
#include "events/event_presentation.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "flow/world_map_routes.h"
#include "mapplay/map_fade.h"
#include "mapplay/windows/forecast_window.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "screens/unit_list.h"

EWRAM_DATA EventCallFrame gEventCallStack[kEventCallStackDepth];
// First in, first out, with the oldest request at index 0. Used entries stay packed at the front,
// since StartEvent fills the first free one and EndEventScript shifts the rest down.
EWRAM_DATA PendingEvent gPendingEvents[kPendingEventCount];

namespace {

// The dialogue-box engine's processes carry this tag; a skip holds them.
constexpr uint8_t kDialogueProcTag = 5;
constexpr uint8_t kEventProcTag = 6;
constexpr int kSkipFadeSpeed = 64;
constexpr int kFullBrightnessLevel = 16;

// One bit per fault cause. Bits are set and never cleared, so each cause is logged once in a run
// of the program.
uint32_t gFaultsLogged;

void FreezeMenuStep(Proc*) { FreezeMenu(); }

uint8_t* QueueBase() { return reinterpret_cast<uint8_t*>(EventValueQueue()); }

}  // namespace

// The end routine is set before the first yield, so its clean-up also covers an event terminated
// before its first command. That yield also gives the caller time to fill the slots after
// StartEvent returns. When RunEventScript stops itself, the script goes on to its end. Unlike the
// parallel script, this one freezes the menu.
const ProcCommand kMainEventProcScript[] = {
    ProcCmdSetTag(kEventProcTag),
    ProcCmdSetOnEnd(EndEventScript),
    ProcCmdYield(),
    ProcCmdCall(FreezeMenuStep),
    ProcCmdSetRoutine(RunEventScript),
    ProcCmdYield(),
    ProcCmdEnd(),
};

const ProcCommand kParallelEventProcScript[] = {
    ProcCmdSetTag(kEventProcTag),
    ProcCmdSetOnEnd(EndEventScript),
    ProcCmdYield(),
    ProcCmdSetRoutine(RunEventScript),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// Copied byte by byte because a script pointer need not be aligned for the type; ReadEventWord
// does the same.
uint16_t ReadEventHalf(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint32_t ReadEventWord(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A null pointer never fits. The bytes must lie within one memory region, as the count stops at
// that region's end.
bool EventScriptFits(const uint8_t* at, size_t bytes) { return at && ConsoleBytesToRegionEnd(at) >= bytes; }

namespace {
bool FirstFault(int cause) {
  const uint32_t bit = 1u << cause;
  if (gFaultsLogged & bit) return false;
  gFaultsLogged |= bit;
  return true;
}
}  // namespace

// Only the first fault of a cause reaches the log; a script that repeats it each frame would
// otherwise flood it.
void NoteEventFault(int cause, const char* what, uint32_t value) {
  if (!FirstFault(cause)) return;
  LogWarning("event script: %s (0x%X); further cases are not logged", what, static_cast<unsigned>(value));
}

// Returns kEventEnd so that a handler can pass the result straight back to RunEventScript. Callers
// inside that loop ignore it and stop the routine themselves.
int EndEventForFault(Proc* proc, int cause, const char* what, uint32_t value) {
  NoteEventFault(cause, what, value);
  EventProc* event = EventOf(proc);
  // A map event ends as its epilogue would, so the logic lock it took is
  // released by the end routine.
  if (event->kind == kEventKindMap) event->kind = kEventKindEpilogue;
  // The same for the world map: the kind changes to its ended form, which RunEventScript treats
  // alike for the display layers.
  if (event->kind == kEventKindWorldMap) event->kind = kEventKindWorldMapEnded;
  return kEventEnd;
}

// The mask keeps an index from a script within the 16 slots: 17 reads slot 1.
uint32_t GetEventSlot(int index) { return EventSlots()[index & 15]; }
void SetEventSlot(int index, uint32_t value) { EventSlots()[index & 15] = value; }
void SetEventResultSlot(uint32_t value) { EventSlots()[kEventSlotResult] = value; }

// The count lives in a slot that scripts can overwrite, so it is checked against the capacity at
// each push. A value that finds no room is dropped and the count stays.
void PushEventQueueValue(uint32_t value) {
  const uint32_t count = EventSlots()[kEventSlotQueueCount];
  if (count >= static_cast<uint32_t>(kEventValueQueueCapacity)) {
    NoteEventFault(kEventFaultQueueFull, "value queue full, value dropped", value);
    return;
  }
  std::memcpy(QueueBase() + 4 * count, &value, sizeof value);
  EventSlots()[kEventSlotQueueCount] = count + 1;
}

// Takes the oldest value and moves the others down: with three queued, 8 bytes move and the count
// becomes 2. An empty queue gives 0, which the caller cannot tell from a queued 0.
uint32_t PopEventQueueValue() {
  uint32_t count = EventSlots()[kEventSlotQueueCount];
  if (count == 0) return 0;
  // A script may have set the count past the capacity; without this limit the move below would
  // read beyond the queue.
  if (count > static_cast<uint32_t>(kEventValueQueueCapacity)) count = kEventValueQueueCapacity;
  uint32_t value;
  std::memcpy(&value, QueueBase(), sizeof value);
  std::memmove(QueueBase(), QueueBase() + 4, 4 * (count - 1));
  EventSlots()[kEventSlotQueueCount] = count - 1;
  return value;
}

int EventCheckFlag(int flag) { return EventFlagIsSet(flag) ? 1 : 0; }

Proc* FindMainEventProc() { return ProcFindByScript(kMainEventProcScript); }
bool IsEventRunning() { return FindMainEventProc() != nullptr; }
bool IsParallelEventRunning() { return ProcFindByScript(kParallelEventProcScript) != nullptr; }

namespace {

// A running main event hides a parallel one from the callers of this lookup.
Proc* FindAnyEventProc() {
  Proc* proc = FindMainEventProc();
  return proc ? proc : ProcFindByScript(kParallelEventProcScript);
}

// The clear also leaves no wait routine, so the first run goes straight to the commands. The kind
// and start chapter are set here to defaults that SpawnMainEvent may refine.
void InitEventFields(EventProc* event, const uint8_t* script, int kind, uint16_t flags) {
  std::memset(event, 0, sizeof *event);
  event->originScript = event->scriptStart = event->pc = script;
  event->flags = flags;
  event->textSpeed = 255;
  event->kind = static_cast<uint8_t>(kind);
  event->chapterAtStart = 255;
}

// An event cannot start without a free process (hostile scripts can fill the
// pool); it is left out, logged, and the game goes on without it.
void SpawnMainEvent(const uint8_t* script, int kind) {
  Proc* proc = ProcTrySpawn(kMainEventProcScript, 3);
  if (!proc) return;
  EventProc* event = EventOf(proc);
  // When the screen is already at full fade as the event starts, the flag tells a later skip not
  // to fade again.
  const uint16_t flags =
      gDisplayRegisterShadow.blendBrightness == kFullBrightnessLevel ? kEventFlagScreenFaded : 0;
  InitEventFields(event, script, kind, flags);
  // This lock is released in EndEventScript, which does so for system and epilogue kinds. A map
  // event must therefore change its kind to epilogue before it ends.
  if (kind == kEventKindMap || kind == kEventKindSystem) {
    event->chapterAtStart = gPlayState.chapter;
    PauseLogicProcs();
  }
}

const uint8_t* RomScript(uint32_t address) { return ConsoleAddress<const uint8_t>(address); }

void ClearSkipFade() {
  ClearScreenFade();
  EndDialogueBoxOpening();
}

}  // namespace

// While a main event runs, the request goes to the first free entry and runs after those before
// it. The script pointer is kept, not the script, so the data must remain valid until then.
void StartEvent(const uint8_t* script, int kind) {
  if (IsEventRunning()) {
    for (PendingEvent& entry : gPendingEvents) {
      if (entry.used) continue;
      entry.script = script;
      entry.kind = static_cast<uint8_t>(kind);
      entry.used = 1;
      return;
    }
    return;  // a full queue drops the request, as the game always did
  }
  SpawnMainEvent(script, kind);
}

// Uses the screen kind, so it neither pauses the game logic nor closes dialogue when it ends. It
// is never queued; without a free process the request is dropped.
void StartParallelEvent(const uint8_t* script) {
  Proc* proc = ProcTrySpawn(kParallelEventProcScript, 3);
  if (!proc) return;
  InitEventFields(EventOf(proc), script, kEventKindScreen, kEventFlagParallel);
}

void EndAllEvents() {
  // Emptied first: otherwise the end routine of the main event would start
  // the next queued one.
  std::memset(gPendingEvents, 0, sizeof gPendingEvents);
  ProcTerminateAllByScript(kMainEventProcScript);
  ProcTerminateAllByScript(kParallelEventProcScript);
}

// If a main event exists, its text type alone decides; a parallel event is looked at only when
// there is none.
bool IsRunningEventFlagged() {
  Proc* proc = FindAnyEventProc();
  if (!proc) return false;
  const int type = EventOf(proc)->textType;
  return type == 1 || type == 2;
}

void SetEventSkipFlag() {
  if (Proc* proc = FindAnyEventProc()) EventOf(proc)->flags |= kEventFlagTextSkipped;
}

// Negative arguments choose a source: -1 the active unit, -2 the tile in a slot, -3 the character
// number in a slot. Zero is the party leader and positive values are character numbers. Null means
// no such unit, so callers must check.
MapUnit* GetEventTargetUnit(int16_t argument) {
  if (argument < -3) return nullptr;
  switch (argument) {
    case -3: return FindUnitByCharacter(static_cast<uint16_t>(GetEventSlot(kEventSlotArgument)));
    case -2: {
      // The tile packs x in the low half and y in the high half: 0x00040006 is x = 6, y = 4. The
      // signed casts turn 0xFFFF into -1, which the bounds test refuses before the grid is read.
      const uint32_t tile = GetEventSlot(kEventSlotTile);
      const int x = static_cast<int16_t>(tile & 0xFFFF);
      const int y = static_cast<int16_t>(tile >> 16);
      if (x < 0 || y < 0 || x >= gBattleMapGrids.width || y >= gBattleMapGrids.height ||
          !gBattleMapGrids.UnitMap)
        return nullptr;
      const int id = gBattleMapGrids.UnitMap[y][x];
      return id ? UnitBySlot(id) : nullptr;
    }
    case -1: return ActiveUnit();
    case 0: return FindUnitByCharacter(GetPartyLeaderCharacter());
    default: return FindUnitByCharacter(argument);
  }
}

// The fixed scripts.
void StartFixedEventSlot2(int value) {
  StartEvent(RomScript(kFixedEventTextScript), kEventKindSystem);
  SetEventSlot(kEventSlotArgument, static_cast<uint32_t>(value));
}

void StartFixedParallelEventSlot2(int value) {
  StartParallelEvent(RomScript(kFixedEventTextScript));
  SetEventSlot(kEventSlotArgument, static_cast<uint32_t>(value));
}

namespace {
// Emptying the count first makes the value the sole entry and ensures that the push finds room.
void SetQueueToOne(int value) {
  SetEventSlot(kEventSlotQueueCount, 0);
  PushEventQueueValue(static_cast<uint32_t>(value));
}
}  // namespace

void StartFixedEventQueueArg(int value) {
  StartEvent(RomScript(kFixedEventMapChangeScript), kEventKindSystem);
  SetQueueToOne(value);
}

void StartFixedEventQueueArgSlot3(int value, int second) {
  StartEvent(RomScript(kFixedEventChestScript), kEventKindSystem);
  SetQueueToOne(value);
  SetEventSlot(kEventSlotSecondArgument, static_cast<uint32_t>(second));
}

void StartFixedEventSlots23(int song, int text) {
  StartEvent(RomScript(kFixedEventSupportScript), kEventKindMap);
  SetEventSlot(kEventSlotArgument, static_cast<uint32_t>(song));
  SetEventSlot(kEventSlotSecondArgument, static_cast<uint32_t>(text));
}

void StartFixedEventMode3Slot2(int text) {
  StartEvent(RomScript(kFixedEventSupportViewerScript), kEventKindScreen);
  SetEventSlot(kEventSlotArgument, static_cast<uint32_t>(text));
}

void StartFixedEventChapterSlot2() {
  StartEvent(RomScript(kFixedEventChapterScript), kEventKindMap);
  // The cast through int8_t keeps the sign: a chapter byte of 0xFF reaches the slot as 0xFFFFFFFF,
  // or -1.
  SetEventSlot(kEventSlotArgument, static_cast<uint32_t>(static_cast<int8_t>(gPlayState.chapter)));
}

void StartFixedEventPlain() { StartEvent(RomScript(kFixedEventPlainScript), kEventKindMap); }
void QueueFixedEventScript() { StartFixedEventPlain(); }

// Goes past the check in StartEvent, so it starts at once even while another main event runs.
void StartFixedEventDirect() { SpawnMainEvent(RomScript(kFixedEventDirectScript), kEventKindSystem); }

// Sets the skipping state and hides the screen. The script is not cut short: its commands still
// run, and handlers can test the flag to leave out what need not be shown.
void BeginEventSkip(Proc* proc) {
  EventProc* event = EventOf(proc);
  event->flags |= kEventFlagSkipping;
  if (IsWorldMapMainActive()) {
    ClearSkipFade();
  } else if (!(event->flags & kEventFlagNoSkipFade)) {
    // A screen that is already dark needs no second fade; only the leftover fade and a box still
    // opening are cleared.
    if (event->flags & kEventFlagScreenFaded) {
      ClearSkipFade();
    } else {
      StartChildFadeToBlack(kSkipFadeSpeed, proc);
    }
    event->flags |= kEventFlagScreenFaded;
  }
  if (event->kind == kEventKindWorldMap) RedrawWorldMapRoutes();
  // Holds the dialogue processes, so that they do not go on typing or reading keys while the
  // script runs ahead.
  ProcHoldAllWithTag(kDialogueProcTag);
}

// Runs however the event process ends. Fonts and window graphics are restored for each kind, the
// rest according to the kind, and last the next queued event is started unless this one was
// parallel.
void EndEventScript(Proc* proc) {
  EventProc* event = EventOf(proc);
  SelectFont(nullptr);
  ReloadFontPalette();
  LoadWindowSkinSecondary();
  if (event->kind == kEventKindEpilogue) {
    ResetMapUiGraphicsAlt();
    ApplyChapterMapPalette();
    LoadEventUnitPalettes(event->unitPaletteStyle);
    if (event->flags & kEventFlagGameControlPending) {
      MoveUnitEndAll();
      EndGameCtrlWait();
      // Drops the waiting events before the queue is read further down, so none starts between
      // this event and the change of game control it asked for.
      std::memset(gPendingEvents, 0, sizeof gPendingEvents);
    }
  }
  // The counterpart of the pause in SpawnMainEvent. Without it the game logic would stay paused
  // after the event.
  if (event->kind == kEventKindSystem || event->kind == kEventKindEpilogue) {
    ResumeLogicProcs();
    UnfreezeMenu();
    LoadForecastWindowPalettes();
    ResetFlaggedUnits();
  }
  if (event->kind != kEventKindScreen) {
    CloseDialogue();
    EndBubbleText();
    EndTalk();
    if (event->kind == kEventKindMap) LoadEventUnitPalettes(event->unitPaletteStyle);
    ClearEventFaces(proc);
  }
  // The queue belongs to the main event; a parallel one ending must not start or remove an entry.
  if (event->flags & kEventFlagParallel) return;
  // Reads the front entry before the shift below overwrites it, then removes it even if no process
  // was free, so a failed start is not tried again.
  if (gPendingEvents[0].used) SpawnMainEvent(gPendingEvents[0].script, gPendingEvents[0].kind);
  std::memmove(&gPendingEvents[0], &gPendingEvents[1], sizeof gPendingEvents[0] * (kPendingEventCount - 1));
  gPendingEvents[kPendingEventCount - 1] = PendingEvent{};
}

// Runs once per frame for each event. It waits out a map fade, handles the skip key, gives the
// frame to a wait routine if one is set, and otherwise runs commands until one yields, ends or
// fails.
void RunEventScript(Proc* proc) {
  EventProc* event = EventOf(proc);
  if (IsMapFadeActive()) return;
  // The masked comparison asks for three things at once: running set, skipping clear,
  // not-skippable clear. Running is first set further down, so Start cannot skip an event in its
  // first frame. The test stands before the wait routine, so a wait can be skipped too.
  if ((event->flags & (kEventFlagRunning | kEventFlagSkipping | kEventFlagNotSkippable)) ==
          kEventFlagRunning &&
      !IsBattleAnimActive() && !IsMoveUnitDeathFadeActive() && (gKeyState->newPresses & kKeyStart)) {
    BeginEventSkip(proc);
    return;
  }
  if (event->kind != kEventKindWorldMap && event->kind != kEventKindWorldMapEnded)
    gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  // While a routine is set, no command is read.
  if (event->waitRoutine) {
    event->waitRoutine(proc);
    return;
  }
  event->flags |= kEventFlagRunning;
  // A script that jumps in a circle without yielding would freeze the game; after this many
  // commands in one frame the event is ended.
  for (int budget = 0; budget < kEventCommandBudget; ++budget) {
    // Reset before each command, so slot 0 reads as zero whatever an earlier command stored in it.
    SetEventSlot(0, 0);
    // Checked before each command because handlers can start processes; the reserve keeps some
    // free for the rest of the game.
    if (ProcFreeCount() < kEventProcessReserve) {
      EndEventForFault(proc, kEventFaultProcessPool, "the process pool is nearly full; the event ends",
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event->pc)));
      ProcStopRoutine(proc);
      return;
    }
    if (!EventScriptFits(event->pc, 2)) {
      EndEventForFault(proc, kEventFaultAddress, "pc outside console memory",
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event->pc)));
      ProcStopRoutine(proc);
      return;
    }
    const uint16_t word = ReadEventHalf(event->pc);
    // The length in the word counts halfwords, so a length of 4 is 8 bytes. DispatchEventCommand
    // makes its own check of the bytes its handler reads, which may differ from this length.
    const size_t bytes = 2u * static_cast<size_t>(EventCommandLength(word));
    if (!EventScriptFits(event->pc, bytes)) {
      EndEventForFault(proc, kEventFaultAddress, "command runs past console memory",
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event->pc)));
      ProcStopRoutine(proc);
      return;
    }
    int result = DispatchEventCommand(proc, word);
    switch (result) {
      case kEventAdvance:
      case kEventAdvanceYield:
        // The length is re-read where pc now points: after a jump the label
        // found there is stepped over.
        if (!EventScriptFits(event->pc, 2)) {
          EndEventForFault(proc, kEventFaultAddress, "pc outside console memory",
                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event->pc)));
          ProcStopRoutine(proc);
          return;
        }
        event->pc += 2 * EventCommandLength(ReadEventHalf(event->pc));
        if (result == kEventAdvanceYield) return;
        break;
      // The handler has already set pc, or left it to repeat the command, so the loop goes on in
      // the same frame without stepping forward.
      case kEventRepeatNow:
      case kEventCallNow: break;
      // The pc is not moved on, so a handler that left it alone gets the same command again next
      // frame. This is how a command can wait.
      case kEventYield: return;
      case kEventEnd: ProcStopRoutine(proc); return;
      default:
        // Marks the cause as logged, so the call below with its empty text stays silent and just
        // adjusts the kind.
        if (FirstFault(kEventFaultBadCommand))
          LogWarning(
              "event script: opcode 0x%02X at 0x%08X is malformed, the event ends; further cases are not "
              "logged",
              EventOpcode(word), static_cast<unsigned>(reinterpret_cast<uintptr_t>(event->pc)));
        EndEventForFault(proc, kEventFaultBadCommand, "", 0);
        ProcStopRoutine(proc);
        return;
    }
  }
  // Reached only when the budget is used up, since the other ways out of the loop return.
  EndEventForFault(proc, kEventFaultBudget, "too many commands in one frame; the event ends",
                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event->pc)));
  ProcStopRoutine(proc);
}
