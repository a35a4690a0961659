// The two command banks: bank 1 (opcodes 0x00-0x45) and the world-map bank
// (0x80-0xCF). Anything past either bank is a malformed command.
#include "data/native_functions.h"
#include "events/control_commands.h"
#include "events/event_interpreter.h"
#include "events/flow_commands.h"
#include "events/world_map_commands.h"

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
    {EvNop, 2},            // 0x00
    {EvEnd, 2},            // 0x01
    {EvSetFlag, 4},        // 0x02
    {EvCheckFlag, 4},      // 0x03
    {EvRandom, 4},         // 0x04
    {EvSetSlot, 8},        // 0x05
    {EvSlotArith, 4},      // 0x06
    {EvSlotQueue, 4},      // 0x07
    {EvLabel, 4},          // 0x08
    {EvGoto, 4},           // 0x09
    {EvCall, 8},           // 0x0A
    {EvStartEvent, 8},     // 0x0B
    {EvIfGoto, 8},         // 0x0C
    {EvCallNative, 8},     // 0x0D
    {EvSleep, 4},          // 0x0E
    {EvCounter, 4},        // 0x0F
    {EvSkipMode, 4},       // 0x10
    {EvIgnoreKeys, 4},     // 0x11
    {EvNotBuiltYet, 2},    // 0x12
    {EvNotBuiltYet, 2},    // 0x13
    {EvNotBuiltYet, 2},    // 0x14
    {EvNotBuiltYet, 2},    // 0x15
    {EvNotBuiltYet, 2},    // 0x16
    {EvNotBuiltYet, 2},    // 0x17
    {EvNotBuiltYet, 2},    // 0x18
    {EvGetState, 2},       // 0x19
    {EvNotBuiltYet, 2},    // 0x1A
    {EvNotBuiltYet, 2},    // 0x1B
    {EvNotBuiltYet, 2},    // 0x1C
    {EvNotBuiltYet, 2},    // 0x1D
    {EvNotBuiltYet, 2},    // 0x1E
    {EvNotBuiltYet, 2},    // 0x1F
    {EvNotBuiltYet, 2},    // 0x20
    {EvNotBuiltYet, 2},    // 0x21
    {EvNotBuiltYet, 2},    // 0x22
    {EvNotBuiltYet, 2},    // 0x23
    {EvNotBuiltYet, 2},    // 0x24
    {EvNotBuiltYet, 2},    // 0x25
    {EvNotBuiltYet, 2},    // 0x26
    {EvNotBuiltYet, 2},    // 0x27
    {EvNotBuiltYet, 2},    // 0x28
    {EvNotBuiltYet, 2},    // 0x29
    {EvGameControl, 4},    // 0x2A
    {EvNotBuiltYet, 2},    // 0x2B
    {EvNotBuiltYet, 2},    // 0x2C
    {EvNotBuiltYet, 2},    // 0x2D
    {EvNotBuiltYet, 2},    // 0x2E
    {EvNotBuiltYet, 2},    // 0x2F
    {EvNotBuiltYet, 2},    // 0x30
    {EvNotBuiltYet, 2},    // 0x31
    {EvNotBuiltYet, 2},    // 0x32
    {EvNotBuiltYet, 2},    // 0x33
    {EvNotBuiltYet, 2},    // 0x34
    {EvNotBuiltYet, 2},    // 0x35
    {EvNotBuiltYet, 2},    // 0x36
    {EvGive, 4},           // 0x37
    {EvNotBuiltYet, 2},    // 0x38
    {EvNotBuiltYet, 2},    // 0x39
    {EvNotice, 8},         // 0x3A
    {EvCursor, 4},         // 0x3B
    {EvCursorPos, 4},      // 0x3C
    {EvMenuOverrides, 4},  // 0x3D
    {EvPreparations, 2},   // 0x3E
    {EvBattle, 8},         // 0x3F
    {EvBattleFixed, 8},    // 0x40
    {EvTileFlash, 4},      // 0x41
    {EvShake, 4},          // 0x42
    {EvUnitEffect, 4},     // 0x43
    {EvUnitSparkle, 4},    // 0x44
    {EvUnitWarp, 4},       // 0x45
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
