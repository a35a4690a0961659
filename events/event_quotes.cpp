#include "events/event_quotes.h"

#include <cstring>

#include "events/event_interpreter.h"
#include "rules/chapter_data.h"
#include "rules/save_memory.h"

namespace {

constexpr int kSupportEntryBytes = 16;
constexpr int kSupportLevels = 3;
constexpr int kSongCodeBits = 5;
// Songs of the song codes 1..4.
constexpr int kSupportSongs[] = {0x27, 0x4C, 0x6A, 0x6A};
constexpr int kSupportSongCodes = sizeof kSupportSongs / sizeof kSupportSongs[0];

uint16_t RomHalf(uint32_t address) {
  uint16_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof value);
  return value;
}

// The pair's entry in either order, 0 when absent.
uint32_t FindSupportEntry(int characterA, int characterB) {
  for (uint32_t at = SupportConversationTable(); IsRomRange(at, kSupportEntryBytes);
       at += kSupportEntryBytes) {
    const int a = RomHalf(at);
    if (a == kQuoteTableEnd) break;
    const int b = RomHalf(at + 2);
    if ((a == characterA && b == characterB) || (a == characterB && b == characterA)) return at;
  }
  return 0;
}

bool ValidLevel(int level) { return level >= 1 && level <= kSupportLevels; }

int TextOfLevel(uint32_t entry, int level) { return RomHalf(entry + 2 + 2 * static_cast<uint32_t>(level)); }

int SongOfLevel(uint32_t entry, int level) {
  const int code = RomHalf(entry + 12) >> (kSongCodeBits * (level - 1)) & ((1 << kSongCodeBits) - 1);
  return code >= 1 && code <= kSupportSongCodes ? kSupportSongs[code - 1] : 0;
}

}  // namespace

uint32_t SupportConversationTable() { return kSupportConversationTable; }

void StartSupportConversation(int characterA, int characterB, int level) {
  const uint32_t entry = FindSupportEntry(characterA, characterB);
  if (!entry || !ValidLevel(level)) return;
  StartFixedEventSlots23(SongOfLevel(entry, level), TextOfLevel(entry, level));
  RecordSupportViewed(characterA, characterB, level);
}

void StartSupportViewerConversation(int characterA, int characterB, int level) {
  const uint32_t entry = FindSupportEntry(characterA, characterB);
  if (entry && ValidLevel(level)) StartFixedEventMode3Slot2(TextOfLevel(entry, level));
}

int SupportConversationSong(int characterA, int characterB, int level) {
  const uint32_t entry = FindSupportEntry(characterA, characterB);
  return entry && ValidLevel(level) ? SongOfLevel(entry, level) : 0;
}
