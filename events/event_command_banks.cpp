// The two command banks: bank 1 (opcodes 0x00-0x45) and the world-map bank
// (0x80-0xCF). Anything past either bank is a malformed command.
#include "events/event_interpreter.h"
#include "events/flow_commands.h"

namespace {

constexpr int kBank1Count = 0x46;
constexpr int kBank2First = 0x80;
constexpr int kBank2Count = 80;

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
  if (opcode >= kBank2First && opcode < kBank2First + kBank2Count) return EvNotBuiltYet(proc);
  return kEventBadArgument;
}
