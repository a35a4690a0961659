// The two command banks: bank 1 (opcodes 0x00-0x45) and the world-map bank
// (0x80-0xCF). Anything past either bank is a malformed command.
#include "data/native_functions.h"
#include "events/commands/control_commands.h"
#include "events/commands/flow_commands.h"
#include "events/commands/map_commands.h"
#include "events/commands/scene_commands.h"
#include "events/commands/text_commands.h"
#include "events/commands/unit_commands.h"
#include "events/commands/world_map_commands.h"
#include "events/event_interpreter.h"

// Calls a routine of the program by its console address. Only routines that
// take the event process or nothing are called; a miss, or a routine that
// takes something else, is passed over after a log line.
int EvCallNative(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (EventVariant(ReadEventHalf(event->pc)) == 1 && (event->flags & kEventFlagSkipping))
    return kEventAdvance;
  if (NativeRoutine routine = LookupEventRoutine(ReadEventWord(event->pc + 4))) routine(proc);
  return kEventAdvanceYield;
}

namespace {

constexpr int kBank1Count = 0x46;

// One row per opcode.
constexpr EventCommand kBank1[kBank1Count] = {
    {EvNop, 2},              // 0x00
    {EvEnd, 2},              // 0x01
    {EvSetFlag, 4},          // 0x02
    {EvCheckFlag, 4},        // 0x03
    {EvRandom, 4},           // 0x04
    {EvSetSlot, 8},          // 0x05
    {EvSlotArith, 4},        // 0x06
    {EvSlotQueue, 4},        // 0x07
    {EvLabel, 4},            // 0x08
    {EvGoto, 4},             // 0x09
    {EvCall, 8},             // 0x0A
    {EvStartEvent, 8},       // 0x0B
    {EvIfGoto, 8},           // 0x0C
    {EvCallNative, 8},       // 0x0D
    {EvSleep, 4},            // 0x0E
    {EvCounter, 4},          // 0x0F
    {EvSkipMode, 4},         // 0x10
    {EvIgnoreKeys, 4},       // 0x11
    {EvMusic, 4},            // 0x12
    {EvMusicFade, 4},        // 0x13
    {EvMusicPush, 4},        // 0x14
    {EvMusicVolume, 2},      // 0x15
    {EvSound, 4},            // 0x16
    {EvFade, 4},             // 0x17
    {EvPaletteBlend, 12},    // 0x18
    {EvGetState, 2},         // 0x19
    {EvTextMode, 2},         // 0x1A
    {EvText, 4},             // 0x1B
    {EvTextContinue, 2},     // 0x1C
    {EvTextWait, 2},         // 0x1D
    {EvFace, 4},             // 0x1E
    {EvFaceMove, 4},         // 0x1F
    {EvClearDialogue, 2},    // 0x20
    {EvBackground, 8},       // 0x21
    {EvClearBackground, 2},  // 0x22
    {EvHideMap, 2},          // 0x23
    {EvShowMap, 2},          // 0x24
    {EvLoadMap, 4},          // 0x25
    {EvCamera, 4},           // 0x26
    {EvMapChange, 4},        // 0x27
    {EvWeather, 4},          // 0x28
    {EvFogVision, 4},        // 0x29
    {EvGameControl, 4},      // 0x2A
    {EvLoadUnitsParams, 4},  // 0x2B
    {EvLoadUnits, 8},        // 0x2C
    {EvUnitPalette, 4},      // 0x2D
    {EvUnitAt, 4},           // 0x2E
    {EvMoveUnit, 8},         // 0x2F
    {EvWaitMove, 2},         // 0x30
    {EvShowRanges, 4},       // 0x31
    {EvLoadOneUnit, 6},      // 0x32
    {EvUnitQuery, 4},        // 0x33
    {EvUnitState, 4},        // 0x34
    {EvChangeClass, 8},      // 0x35
    {EvUnitInArea, 8},       // 0x36
    {EvGive, 4},             // 0x37
    {EvSelectUnit, 4},       // 0x38
    {EvChangeAi, 4},         // 0x39
    {EvNotice, 8},           // 0x3A
    {EvCursor, 4},           // 0x3B
    {EvCursorPos, 4},        // 0x3C
    {EvMenuOverrides, 4},    // 0x3D
    {EvPreparations, 2},     // 0x3E
    {EvBattle, 8},           // 0x3F
    {EvBattleFixed, 8},      // 0x40
    {EvTileFlash, 4},        // 0x41
    {EvShake, 4},            // 0x42
    {EvUnitEffect, 4},       // 0x43
    {EvUnitSparkle, 4},      // 0x44
    {EvUnitWarp, 4},         // 0x45
};

}  // namespace

int DispatchEventCommand(Proc* proc, uint16_t word) {
  const int opcode = EventOpcode(word);
  const EventCommand* command = nullptr;
  if (opcode < kBank1Count) {
    command = &kBank1[opcode];
  } else if (opcode >= kWorldMapCommandFirst && opcode < kWorldMapCommandFirst + kWorldMapCommandCount) {
    command = &kEventCommandBank2[opcode - kWorldMapCommandFirst];
  } else {
    return kEventBadArgument;
  }
  // The handler reads its arguments whatever length the word gives; they
  // must still lie in console memory.
  const uint8_t* pc = EventOf(proc)->pc;
  if (!EventScriptFits(pc, command->bytes)) {
    return EndEventForFault(proc, kEventFaultAddress, "command runs past console memory",
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pc)));
  }
  return command->handler(proc);
}
