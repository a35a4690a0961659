/*
 * Searches fixed ROM tables for conversations tied to characters and starts the text or script an
 * entry names. Each table lookup walks fixed-size entries until the end mark or the end of the ROM
 * and returns the entry's console address, or 0, which the callers then read by byte offset.
 * Battle and character quotes are spent through event flags: an entry whose flag is set is passed
 * over, and running a quote raises its flag. Support conversations have a table of their own
 * without flags, and only the in-game start records them as viewed.
 */
#include "events/event_quotes.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/sound/music_control.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/world_map.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSupportLevels = 3;
// Three codes of five bits fill bits 0 to 14 of one half, level 1 lowest.
constexpr int kSongCodeBits = 5;
// Songs of the song codes 1..4.
constexpr int kSupportSongs[] = {0x27, 0x4C, 0x6A, 0x6A};
constexpr int kSupportSongCodes = sizeof kSupportSongs / sizeof kSupportSongs[0];

// Characters at +0 and +2, chapter at +4, flag at +6, text at +8, script word at +12.
constexpr int kBattleQuoteBytes = 16;
// Character at +0, route and chapter bytes at +2 and +3, flag at +4, text at +6, script word at
// +8.
constexpr int kCharacterQuoteBytes = 12;
constexpr int kForcedEntryBytes = 4;
constexpr int kAnyChapter = 255;
constexpr int kAnyRoute = 255;
// A condition in place of a chapter number: BattleQuoteChapterFits looks at the strike list
// instead of the current chapter.
constexpr int kChapterAfterFirstStrikeSkill = 254;
constexpr int kActionAttack = 2;
constexpr int kDefeatQuoteRoute = 1;

// The address is used as a pointer without a check, so callers test the entry with IsRomRange
// first. The copy also avoids any demand on alignment.
uint16_t RomHalf(uint32_t address) {
  uint16_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof value);
  return value;
}
uint8_t RomByte(uint32_t address) {
  return *reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}
uint32_t RomWord(uint32_t address) {
  uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof value);
  return value;
}

bool BattleQuoteChapterFits(int chapter) {
  if (chapter == kAnyChapter) return true;
  // The first strike's skill bit (the skill flag routine reports it as
  // 0x400 with other bits above, never as 1).
  if (chapter == kChapterAfterFirstStrikeSkill) return (gStrikeList.entries[0] & kStrikePincer) != 0;
  return chapter == gPlayState.chapter;
}

// A full pair matches in either order, but a half-empty entry is tied to its side: {5, 0} fits
// a=5, b=9 and not a=9, b=5. An entry with both characters 0 never fits.
bool BattleQuoteCharactersFit(int entryA, int entryB, int a, int b) {
  if (entryA && entryB) return (entryA == a && entryB == b) || (entryA == b && entryB == a);
  if (entryA) return entryA == a;
  if (entryB) return entryB == b;
  return false;
}

// The first battle quote that applies, 0 when none or not in an attack.
uint32_t FindBattleQuote(int a, int b) {
  if (GetChapterNodeKind() == kSkirmishNode || gActionData.actionId != kActionAttack) return 0;
  for (uint32_t at = kBattleQuoteTable; IsRomRange(at, kBattleQuoteBytes); at += kBattleQuoteBytes) {
    const int entryA = RomHalf(at);
    if (entryA == kQuoteTableEnd) break;
    // A spent entry is skipped rather than ending the search, so a later entry for the same pair
    // can take its place.
    if (!BattleQuoteChapterFits(RomHalf(at + 4)) || EventFlagIsSet(RomHalf(at + 6))) continue;
    if (BattleQuoteCharactersFit(entryA, RomHalf(at + 2), a, b)) return at;
  }
  return 0;
}

// The first character quote of the route and chapter, 0 when none.
uint32_t FindCharacterQuote(int character) {
  for (uint32_t at = kCharacterQuoteTable; IsRomRange(at, kCharacterQuoteBytes); at += kCharacterQuoteBytes) {
    const int who = RomHalf(at);
    if (who == kQuoteTableEnd) break;
    const int route = RomByte(at + 2);
    const int chapter = RomByte(at + 3);
    if (route != kAnyRoute && route != gPlayState.route) continue;
    if (chapter != kAnyChapter && chapter != gPlayState.chapter) continue;
    // As with battle quotes, a set flag lets a later entry for this character come up.
    if (EventFlagIsSet(RomHalf(at + 4)) || who != character) continue;
    return at;
  }
  return 0;
}

// Flag 101 is the defeat: a lord's own quote away from a story node must
// not end the game.
void RaiseCharacterQuoteFlag(int flag, int character) {
  if (flag == kFlagGameLost && GetChapterNodeKind() != kStoryNode &&
      GetChapterInfo(gPlayState.chapter)->goalBytes[0] == character)
    return;
  RaiseEventFlag(flag);
}

// A quote's text through the fixed parallel script, else its script.
void StartQuote(int text, uint32_t script) {
  if (text) {
    StartFixedParallelEventSlot2(text);
  } else if (script) {
    StartParallelEvent(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(script)));
  }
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

// Must hold before the two readers below: level 0 would read the partner's number as a text and
// shift by a negative count.
bool ValidLevel(int level) { return level >= 1 && level <= kSupportLevels; }

// Levels 1, 2 and 3 read the halves at +4, +6 and +8.
int TextOfLevel(uint32_t entry, int level) { return RomHalf(entry + 2 + 2 * static_cast<uint32_t>(level)); }

int SongOfLevel(uint32_t entry, int level) {
  // A half of 0x0443 holds codes 3, 2 and 1 for levels 1 to 3, giving songs 0x6A, 0x4C and 0x27.
  // Code 0 or one above 4 gives 0, no song.
  const int code = RomHalf(entry + 12) >> (kSongCodeBits * (level - 1)) & ((1 << kSongCodeBits) - 1);
  return code >= 1 && code <= kSupportSongCodes ? kSupportSongs[code - 1] : 0;
}

}  // namespace

uint32_t SupportConversationTable() { return kSupportConversationTable; }

void StartSupportConversation(int characterA, int characterB, int level) {
  const uint32_t entry = FindSupportEntry(characterA, characterB);
  // An unknown pair or level starts nothing and leaves the viewed record as it was.
  if (!entry || !ValidLevel(level)) return;
  StartFixedEventSlots23(SongOfLevel(entry, level), TextOfLevel(entry, level));
  RecordSupportViewed(characterA, characterB, level);
}

// Passes no song and records nothing, so replaying a conversation here does not alter which ones
// count as viewed.
void StartSupportViewerConversation(int characterA, int characterB, int level) {
  const uint32_t entry = FindSupportEntry(characterA, characterB);
  if (entry && ValidLevel(level)) StartFixedEventMode3Slot2(TextOfLevel(entry, level));
}

int SupportConversationSong(int characterA, int characterB, int level) {
  const uint32_t entry = FindSupportEntry(characterA, characterB);
  return entry && ValidLevel(level) ? SongOfLevel(entry, level) : 0;
}

bool HasBattleQuote(int characterA, int characterB) { return FindBattleQuote(characterA, characterB) != 0; }

void RunBattleQuote(int characterA, int characterB) {
  const uint32_t entry = FindBattleQuote(characterA, characterB);
  if (!entry) return;
  StartQuote(RomHalf(entry + 8), RomWord(entry + 12));
  // Raising the flag spends the entry; the next search for this pair goes past it.
  RaiseEventFlag(RomHalf(entry + 6));
}

// Not a pure query: an entry with neither text nor script has nothing to run, so its flag is
// raised here and the answer is false. A second call may then find a later entry.
bool HasCharacterTableEvent(int character) {
  const uint32_t entry = FindCharacterQuote(character);
  if (!entry) return false;
  if (RomHalf(entry + 6) || RomWord(entry + 8)) return true;
  RaiseCharacterQuoteFlag(RomHalf(entry + 4), character);
  return false;
}

void RunCharacterTableEvent(int character) {
  const uint32_t entry = FindCharacterQuote(character);
  if (!entry) return;
  const int flag = RomHalf(entry + 4);
  if (RomByte(entry + 2) == kDefeatQuoteRoute && flag == kFlagGameLost) {
    ChangeMusic(kDefeatSong, nullptr);
    SetGameOption(OptionField::kMusicOff, 1);  // the defeat song stays
  } else if (const MapUnit* unit = FindUnitByCharacter(character); unit && unit->id <= kLastPlayerId) {
    // Reached only when the defeat branch was not taken, so a player unit's quote cannot replace
    // the defeat song.
    ChangeMusic(kPlayerQuoteSong, nullptr);
  }
  StartQuote(RomHalf(entry + 6), RomWord(entry + 8));
  RaiseCharacterQuoteFlag(flag, character);
}

bool IsCharacterForcedForChapter(int character) {
  for (uint32_t at = kForcedCharacterList; IsRomRange(at, kForcedEntryBytes); at += kForcedEntryBytes) {
    const int who = RomHalf(at);
    if (who == kQuoteTableEnd) break;
    const int route = RomByte(at + 2);
    const int chapter = RomByte(at + 3);
    // A row for another route or chapter does not end the search, since one character may have
    // several rows.
    if (who == character && (route == kAnyRoute || route == gPlayState.route) &&
        (chapter == kAnyChapter || chapter == gPlayState.chapter))
      return true;
  }
  return false;
}

bool IsCharacterInLoadList(int character) {
  for (uint32_t at = kLoadCharacterList; IsRomRange(at, 1); ++at) {
    const int who = RomByte(at);
    // The end mark is also the number 0, so character 0 is never found.
    if (who == 0) break;
    if (who == character) return true;
  }
  return false;
}
