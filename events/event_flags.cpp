/*
 * Keeps the event flags as single bits at fixed console addresses, in one array for the chapter
 * and one that is permanent. Setting, clearing and testing go through one lookup that turns a flag
 * number into a byte and a bit, so numbers without storage read as clear and ignore writes. The
 * event counter is a separate word, read and written whole.
 */
#include "events/event_flags.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "port/core/memory_map.h"
#include "rules/save/game_slots.h"
#include "screens/guide.h"

namespace {

constexpr int kChapterFlagLast = 99;
constexpr int kPermanentFlagFirst = 101;
// 25 bytes of 8 flags give 200 numbers, 101 to 300.
constexpr int kPermanentFlagLast = kPermanentFlagFirst + 8 * kPermanentEventFlagsSize - 1;

// The byte and bit of a flag, null for flags that are never set.
uint8_t* FlagByte(int flag, uint8_t* bit) {
  int index;
  uint8_t* base;
  if (flag >= 1 && flag <= kChapterFlagLast) {
    index = flag - 1;
    base = ChapterEventFlagsBase();
  } else if (flag >= kPermanentFlagFirst && flag <= kPermanentFlagLast) {
    index = flag - kPermanentFlagFirst;
    base = PermanentEventFlagsBase();
  } else {
    return nullptr;
  }
  *bit = static_cast<uint8_t>(1 << (index % 8));
  // Flag 130 has index 29, so it is bit 5 (0x20) of byte 3 in the permanent array.
  return base + index / 8;
}

}  // namespace

uint8_t* PermanentEventFlagsBase() { return ConsoleAddress<uint8_t>(kPermanentEventFlagsAddress); }
uint8_t* ChapterEventFlagsBase() { return ConsoleAddress<uint8_t>(kChapterEventFlagsAddress); }

bool EventFlagIsSet(int flag) {
  uint8_t bit;
  const uint8_t* byte = FlagByte(flag, &bit);
  // The bit is left unset when the lookup fails, so the null test must come first.
  return byte && (*byte & bit);
}

void RaiseEventFlag(int flag) {
  uint8_t bit;
  if (uint8_t* byte = FlagByte(flag, &bit)) *byte |= bit;
}

void LowerEventFlag(int flag) {
  uint8_t bit;
  if (uint8_t* byte = FlagByte(flag, &bit)) *byte &= static_cast<uint8_t>(~bit);
}

bool IsPermanentEventFlagSet(int flag) { return flag >= kPermanentFlagFirst && EventFlagIsSet(flag); }

int ChapterEventFlagsSize() { return kChapterEventFlagsSize; }
int PermanentEventFlagsSize() { return kPermanentEventFlagsSize; }
void SetPermanentFlag130() { RaiseEventFlag(kFlagBattleSound); }
bool IsPermanentFlag130Set() { return EventFlagIsSet(kFlagBattleSound); }

bool IsPermanentFlag135SetInNormalMode() {
  if (IsHardMode() || GetGameOption(OptionField::kDifficulty)) return false;
  return EventFlagIsSet(kFlagNormalModeOnly);
}

void ClearPermanentEventFlags() { std::memset(PermanentEventFlagsBase(), 0, kPermanentEventFlagsSize); }
// Clears five bytes, flags 1 to 40. Flags 41 to 99 lie in the bytes after them and keep their
// values.
void ClearChapterEventFlags() { std::memset(ChapterEventFlagsBase(), 0, kChapterEventFlagsSize); }

bool IsPermanentFlagSetInBuffer(int flag, const uint8_t* buffer) {
  if (flag < kPermanentFlagFirst || flag > kPermanentFlagLast) return false;
  const int index = flag - kPermanentFlagFirst;
  // Must match the layout of FlagByte: flag 135 is index 34, bit 2 of byte 4. The range check
  // above keeps the index within 25 bytes.
  return buffer[index / 8] >> (index % 8) & 1;
}

// The eight nibble counters of the event commands, one word.
uint32_t GetEventCounter() {
  uint32_t value;
  std::memcpy(&value, ConsoleAddress<void>(kEventCounterAddress), sizeof value);
  return value;
}

void SetEventCounter(uint32_t value) {
  std::memcpy(ConsoleAddress<void>(kEventCounterAddress), &value, sizeof value);
}

// A listed flag number without storage counts as clear, and an empty table gives true.
bool AllListedEventFlagsClear() {
  for (const GuideEntry* entry = GuideEntryTable(); entry->group != kGuideTableEnd; ++entry) {
    if (EventFlagIsSet(entry->unlockFlag)) return false;
  }
  return true;
}
