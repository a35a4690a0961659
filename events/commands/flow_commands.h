// Event commands that steer a script and compute with its registers:
// ending and calling, labels and jumps, flags, slots and the value queue,
// random numbers, waiting, counters, the skip mode, key masking, native
// routine calls and state queries (bank 1, opcodes 0x00-0x11 and 0x19).
#pragma once

struct Proc;

int EvNop(Proc* proc);
int EvEnd(Proc* proc);
int EvSetFlag(Proc* proc);
int EvCheckFlag(Proc* proc);
int EvRandom(Proc* proc);
int EvSetSlot(Proc* proc);
int EvSlotArith(Proc* proc);
int EvSlotQueue(Proc* proc);
int EvLabel(Proc* proc);
int EvGoto(Proc* proc);
int EvCall(Proc* proc);
int EvStartEvent(Proc* proc);
int EvIfGoto(Proc* proc);
int EvCallNative(Proc* proc);
int EvSleep(Proc* proc);
int EvCounter(Proc* proc);
int EvSkipMode(Proc* proc);
int EvIgnoreKeys(Proc* proc);
int EvGetState(Proc* proc);
