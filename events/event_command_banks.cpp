// The two command banks: bank 1 (opcodes 0x00-0x45) and the world-map bank
// (0x80-0xCF). Anything past either bank is a malformed command.
#include "data/native_functions.h"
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
  if (!EventScriptFits(event->pc, 8)) {
    return EndEventForFault(proc, kEventFaultAddress, "command runs past console memory",
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event->pc)));
  }
  if (NativeRoutine routine = LookupEventRoutine(ReadEventWord(event->pc + 4))) routine(proc);
  return kEventAdvanceYield;
}

namespace {

constexpr int kBank1Count = 0x46;

constexpr EventCommandHandler kBank1[kBank1Count] = {
    EvNop,         EvEnd,         EvSetFlag,     EvCheckFlag,   EvRandom,      EvSetSlot,     EvSlotArith,
    EvSlotQueue,   EvLabel,       EvGoto,        EvCall,        EvStartEvent,  EvIfGoto,      EvCallNative,
    EvSleep,       EvCounter,     EvSkipMode,    EvIgnoreKeys,  EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvGetState,    EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
    EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet, EvNotBuiltYet,
};

}  // namespace

int DispatchEventCommand(Proc* proc, uint16_t word) {
  const int opcode = EventOpcode(word);
  if (opcode < kBank1Count) return kBank1[opcode](proc);
  if (opcode >= kWorldMapCommandFirst && opcode < kWorldMapCommandFirst + kWorldMapCommandCount) {
    const WorldMapCommand& command = kEventCommandBank2[opcode - kWorldMapCommandFirst];
    // The handler reads its arguments whatever length the word gives; they
    // must still lie in console memory.
    const uint8_t* pc = EventOf(proc)->pc;
    if (!EventScriptFits(pc, command.bytes)) {
      return EndEventForFault(proc, kEventFaultAddress, "command runs past console memory",
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pc)));
    }
    return command.handler(proc);
  }
  return kEventBadArgument;
}
