/*
 * Carries out the commands that steer an event script and compute with its slots. Handlers decode
 * operands from the halfwords at event->pc, act on the event or on shared state, and return a code
 * that tells the interpreter how to go on. Values pass between commands through the numbered
 * slots: arithmetic, random numbers, flag checks and state queries leave results there that
 * EvIfGoto can compare. Jumps search the running script from scriptStart, while EvCall and EvEnd
 * push and pop frames on the global gEventCallStack. A wait keeps its progress in the event,
 * because the same command runs again after a yield.
 */
#include "events/commands/flow_commands.h"

#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "rules/convoy.h"
#include "rules/unit_states.h"

namespace {

constexpr int kFlagTargetLocal = 0;
constexpr int kFlagTargetEvent = 1;
constexpr int kVariantSetFlag = 0x8;

uint16_t Word(const EventProc* event) { return ReadEventHalf(event->pc); }
int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
uint16_t UHalf(const EventProc* event, int offset) { return ReadEventHalf(event->pc + offset); }
uint32_t Word32(const EventProc* event, int offset) { return ReadEventWord(event->pc + offset); }
int Variant(const EventProc* event) { return EventVariant(Word(event)); }

// A negative argument stands for slot 2.
int ArgumentOrSlot2(int value) {
  return value < 0 ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : value;
}

// Bit 31 makes the value negative when read as signed, and slot 2 then supplies the address;
// 0x08001000 is used as it stands.
uint32_t AddressOrSlot2(uint32_t value) {
  return static_cast<int32_t>(value) < 0 ? GetEventSlot(kEventSlotArgument) : value;
}

// Moves pc to the label in the script being run; false, after a log line,
// when the search meets a length-0 command or leaves console memory.
bool JumpToLabel(EventProc* event, uint16_t label) {
  // The command halfword 0x0820 fills the low half of the word and the label number the high half,
  // so label 5 is searched for as 0x00050820.
  const uint32_t target = (static_cast<uint32_t>(label) << 16) | 0x0820;
  const uint8_t* at = event->scriptStart;
  for (;;) {
    if (!EventScriptFits(at, 4)) return false;
    const uint32_t word = ReadEventWord(at);
    if (word == target) break;
    // Lengths count halfwords while the pointer counts bytes: a length of 2 moves it by 4. A
    // length of 0 would keep the scan on the same command forever, hence the exit.
    const int length = EventCommandLength(static_cast<uint16_t>(word));
    if (length == 0) return false;
    at += 2 * length;
  }
  // pc stops on the label command itself, whose handler EvLabel does nothing but advance.
  // scriptStart is unchanged, so a later jump can go backwards as well as forwards.
  event->pc = at;
  return true;
}

int Jump(Proc* proc, uint16_t label) {
  if (JumpToLabel(EventOf(proc), label)) return kEventAdvance;
  return EndEventForFault(proc, kEventFaultLabel, "label not found; the event ends", label);
}

bool SlotIndexValid(uint32_t index) {
  if (index < kEventSlotCount) return true;
  NoteEventFault(kEventFaultSlotIndex, "slot index out of range", index);
  return false;
}

}  // namespace

int EvNop(Proc*) { return kEventAdvance; }

// Ends the script in one of three ways: back to the caller when a call frame is stored, on to the
// epilogue script for a map event, or a real end. Variant 1 clears the call stack first, so it
// skips the return to any caller.
int EvEnd(Proc* proc) {
  EventProc* event = EventOf(proc);
  // The call stack is global, so a parallel event leaves before it could pop a frame that another
  // event pushed.
  if (event->flags & kEventFlagParallel) return kEventEnd;
  if (Variant(event) == 1) {
    std::memset(gEventCallStack, 0, sizeof gEventCallStack);
  } else if (gEventCallStack[0].scriptStart) {
    event->scriptStart = gEventCallStack[0].scriptStart;
    // The saved pc still points at the call command, so the advance below carries on with the
    // command after it.
    event->pc = gEventCallStack[0].pc;
    std::memmove(&gEventCallStack[0], &gEventCallStack[1],
                 sizeof gEventCallStack[0] * (kEventCallStackDepth - 1));
    gEventCallStack[kEventCallStackDepth - 1] = EventCallFrame{};
    return kEventAdvance;
  }
  if (event->kind == kEventKindMap) {
    // The epilogue runs in the same event and cannot be skipped. Changing the kind is what lets
    // the epilogue's own end command fall through to kEventEnd instead of starting the epilogue
    // again.
    event->flags = static_cast<uint16_t>((event->flags & ~kEventFlagSkipping) | kEventFlagNotSkippable);
    event->kind = kEventKindEpilogue;
    event->scriptStart = event->pc = ConsoleAddress<const uint8_t>(kEventEpilogueScript);
    return kEventRepeatNow;
  }
  if (event->kind == kEventKindWorldMap) event->kind = kEventKindWorldMapEnded;
  return kEventEnd;
}

// The low three variant bits choose the target and bit 3 chooses set or clear: variant 9 (8 + 1)
// raises an event flag, variant 1 lowers it.
int EvSetFlag(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  const int flag = ArgumentOrSlot2(Half(event, 2));
  const bool set = variant & kVariantSetFlag;
  switch (variant & 7) {
    case kFlagTargetLocal: {
      // The flag number wraps at 32, but the result is cut to 16 bits, so local flags 16 to 31
      // change nothing.
      const uint32_t bit = 1u << (static_cast<uint32_t>(flag) & 31);
      if (set)
        event->flags = static_cast<uint16_t>(event->flags | bit);
      else
        event->flags = static_cast<uint16_t>(event->flags & ~bit);
      break;
    }
    case kFlagTargetEvent:
      if (set)
        RaiseEventFlag(flag);
      else
        LowerEventFlag(flag);
      break;
    default: break;
  }
  return kEventAdvance;
}

int EvCheckFlag(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int flag = ArgumentOrSlot2(Half(event, 2));
  switch (Variant(event)) {
    case kFlagTargetLocal:
      SetEventResultSlot((static_cast<uint32_t>(event->flags) >> (static_cast<uint32_t>(flag) & 31)) & 1);
      break;
    case kFlagTargetEvent: SetEventResultSlot(static_cast<uint32_t>(EventCheckFlag(flag))); break;
    default: break;
  }
  return kEventAdvance;
}

// The operand is the highest possible result, not the number of results: 3 gives 0 to 3. An
// operand of 0 gives 0 without drawing a random number.
int EvRandom(Proc* proc) {
  const uint16_t n = UHalf(EventOf(proc), 2);
  SetEventResultSlot(n == 0 ? 0 : static_cast<uint32_t>(RandomBelow(n + 1)));
  return kEventAdvance;
}

int EvSetSlot(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint16_t index = UHalf(event, 2);
  if (!SlotIndexValid(index)) return kEventBadArgument;
  SetEventSlot(index, Word32(event, 4));
  return kEventAdvance;
}

int EvSlotArith(Proc* proc) {
  EventProc* event = EventOf(proc);
  // Three slot numbers share the halfword as nibbles: the destination lowest, then a, then b.
  // 0x0321 combines slots 2 and 3 into slot 1. Both operands are read before the write, so the
  // destination may be one of them.
  const uint16_t operands = UHalf(event, 2);
  const uint32_t a = GetEventSlot((operands >> 4) & 15);
  const uint32_t b = GetEventSlot((operands >> 8) & 15);
  uint32_t value;
  switch (Variant(event)) {
    case 0: value = a + b; break;
    // The arithmetic is unsigned and wraps: 3 - 5 stores 0xFFFFFFFE, which EvIfGoto reads as -2.
    // Division and right shift treat that value as a large positive number.
    case 1: value = a - b; break;
    case 2: value = a * b; break;
    case 3: value = b ? a / b : 0; break;  // a zero divisor gives 0
    case 4: value = b ? a % b : 0; break;
    case 5: value = a & b; break;
    case 6: value = a | b; break;
    case 7: value = a ^ b; break;
    case 8: value = a << (b & 31); break;
    case 9: value = a >> (b & 31); break;
    default: return kEventBadArgument;
  }
  SetEventSlot(operands & 15, value);
  return kEventAdvance;
}

int EvSlotQueue(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint16_t index = UHalf(event, 2);
  switch (Variant(event)) {
    case 0:
      if (!SlotIndexValid(index)) return kEventBadArgument;
      PushEventQueueValue(GetEventSlot(index));
      break;
    case 1: PushEventQueueValue(GetEventSlot(1)); break;
    case 2:
      // The index is checked before the pop, so a bad one does not cost the queue a value.
      if (!SlotIndexValid(index)) return kEventBadArgument;
      SetEventSlot(index, PopEventQueueValue());
      break;
    default: break;
  }
  return kEventAdvance;
}

int EvLabel(Proc*) { return kEventAdvance; }

int EvGoto(Proc* proc) { return Jump(proc, UHalf(EventOf(proc), 2)); }

// The address is checked before the stack is touched, so a refused call leaves the saved frames as
// they were.
int EvCall(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint32_t address = AddressOrSlot2(Word32(event, 4));
  const uint8_t* script = ConsoleAddress<const uint8_t>(address);
  if (!EventScriptFits(script, 2))
    return EndEventForFault(proc, kEventFaultAddress, "called script outside console memory", address);
  // Frame 0 is the newest. Shifting the frames up by one drops the oldest when the stack is full.
  std::memmove(&gEventCallStack[1], &gEventCallStack[0],
               sizeof gEventCallStack[0] * (kEventCallStackDepth - 1));
  gEventCallStack[0] = EventCallFrame{event->scriptStart, event->pc};
  event->scriptStart = event->pc = script;
  return kEventCallNow;
}

int EvStartEvent(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint32_t address = AddressOrSlot2(Word32(event, 4));
  // A zero address, given directly or through slot 2, means there is no event to start.
  if (address == 0) return kEventAdvance;
  const uint8_t* script = ConsoleAddress<const uint8_t>(address);
  switch (Variant(event)) {
    case 0: StartEvent(script, event->kind); break;
    case 1: ArmScriptedEvent(script, UHalf(event, 2) & 0xFF); break;
    default: break;
  }
  return kEventAdvance;
}

int EvIfGoto(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint16_t indexA = UHalf(event, 4);
  const uint16_t indexB = UHalf(event, 6);
  if (!SlotIndexValid(indexA) || !SlotIndexValid(indexB)) return kEventBadArgument;
  // Comparisons are signed, so a slot holding 0xFFFFFFFF counts as -1 and is less than 0.
  const int32_t a = static_cast<int32_t>(GetEventSlot(indexA));
  const int32_t b = static_cast<int32_t>(GetEventSlot(indexB));
  bool holds;
  switch (Variant(event)) {
    case 0: holds = a == b; break;
    case 1: holds = a != b; break;
    case 2: holds = a >= b; break;
    case 3: holds = a > b; break;
    case 4: holds = a <= b; break;
    case 5: holds = a < b; break;
    default: return kEventBadArgument;
  }
  return holds ? Jump(proc, UHalf(event, 2)) : kEventAdvance;
}

// Runs once per visit until the count is used up, with sleepCounter 0 meaning that no wait has
// begun. Variant bit 0 lets B end the wait and bit 1 allows the faster countdown. Each way out
// leaves the counter at 0 so that the next sleep starts afresh.
int EvSleep(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  if (event->flags & kEventFlagSkipping) {
    event->sleepCounter = 0;
    return kEventAdvance;
  }
  if ((variant & 1) && ((event->flags & kEventFlagTextSkipped) || (gKeyState->newPresses & kKeyB))) {
    event->sleepCounter = 0;
    return kEventAdvance;
  }
  const int16_t frames = Half(event, 2);
  if (frames <= 0) return (variant & 1) ? kEventYield : kEventAdvance;  // no count: only B ends a B-wait
  // The first visit only loads the counter. With 8 frames, eight more visits at step -1 finish the
  // wait, or two at step -4 (8, 4, 0).
  if (event->sleepCounter <= 0) {
    event->sleepCounter = frames;
    return kEventYield;
  }
  int step = -1;
  if (!(event->flags & kEventFlagTextOptionB) && (variant & 2) &&
      (GetGameOption(OptionField::kFastSpeed) || (gKeyState->held & kKeyA)))
    step = -4;
  const int counter = event->sleepCounter + step;
  if (counter <= 0) {
    event->sleepCounter = 0;
    return kEventAdvance;
  }
  event->sleepCounter = static_cast<int16_t>(counter);
  return kEventYield;
}

// Eight 4-bit counters share one 32-bit word. Steps up and down stop at 15 and 0, since a wrap or
// carry would spoil the value or its neighbour.
int EvCounter(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int shift = 4 * (event->pc[2] & 7);
  const uint32_t value = event->pc[3] & 15u;
  uint32_t word = GetEventCounter();
  const uint32_t counter = (word >> shift) & 15;
  uint32_t updated = counter;
  switch (Variant(event)) {
    case 0: SetEventResultSlot(counter); return kEventAdvance;
    case 1: updated = value; break;
    case 2: updated = counter < 15 ? counter + 1 : 15; break;
    case 3: updated = counter > 0 ? counter - 1 : 0; break;
    default: return kEventAdvance;
  }
  // Only the chosen nibble is replaced: setting counter 2 to 5 uses shift 8 and turns 0x00000F30
  // into 0x00000530.
  word = (word & ~(15u << shift)) | (updated << shift);
  SetEventCounter(word);
  return kEventAdvance;
}

int EvSkipMode(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint16_t mode = UHalf(event, 2);
  // Choosing any mode but 0 ends a skip in progress and records the screen as faded.
  if ((event->flags & kEventFlagSkipping) && mode != 0)
    event->flags = static_cast<uint16_t>((event->flags & ~kEventFlagSkipping) | kEventFlagScreenFaded);
  // Each mode rewrites bits 4 to 6 as a group. Modes 1 and 2 include bit 6, which the map commands
  // read as the fixed movement speed.
  constexpr uint16_t kModeBits[] = {0x00, 0x70, 0x40, 0x10, 0x30};
  if (mode >= sizeof kModeBits / sizeof kModeBits[0]) return kEventBadArgument;
  event->flags = static_cast<uint16_t>((event->flags & ~0x70) | kModeBits[mode]);
  return kEventAdvance;
}

int EvIgnoreKeys(Proc* proc) {
  EventProc* event = EventOf(proc);
  if (Variant(event) == 0) SetIgnoredKeys(UHalf(event, 2));
  return kEventAdvance;
}

// Puts one piece of game state into the result slot for a later comparison. An unknown variant
// leaves the slot's earlier value in place.
int EvGetState(Proc* proc) {
  EventProc* event = EventOf(proc);
  uint32_t value;
  switch (Variant(event)) {
    case 0: value = gPlayState.route; break;
    case 1: value = event->chapterAtStart; break;
    case 2: value = (gPlayState.flags & kPlayStateHard) ? 1 : 0; break;
    case 3: value = gPlayState.turn; break;
    case 4: value = static_cast<uint32_t>(CountLivingEnemyUnits()); break;
    case 5: value = static_cast<uint32_t>(CountLivingOtherUnits()); break;
    case 6: value = static_cast<uint32_t>(GetChapterNodeKind()); break;
    case 7:
      // Gives 1 only when both the difficulty option and the hard flag are clear.
      value = !GetGameOption(OptionField::kDifficulty) && !(gPlayState.flags & kPlayStateHard) ? 1 : 0;
      break;
    case 8: value = static_cast<uint32_t>(GetPartyGold()); break;
    case 9: value = static_cast<uint32_t>(GetRunListFlag(event->originScript)); break;
    case 10: value = (gPlayState.flags & kPlayStateCompleted) ? 1 : 0; break;
    default: return kEventAdvance;
  }
  SetEventResultSlot(value);
  return kEventAdvance;
}
