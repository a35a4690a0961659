/*
 * Keeps the statistics of a playthrough in memory and moves them between work RAM and save memory.
 * Map events call small functions that look up a character's record, raise a capped counter and
 * shift a clamped score; a loss is also written straight into the valid save blocks. Cleared
 * chapters fill a list from the front, and the route totals are summed from it. A second group
 * builds a record of the current run, merges it into the best record of the chosen mode and raises
 * event flags. This needs an order: accumulate the map first, then merge, then test the flags. The
 * last part runs the record-mode ending and lets unlocked characters join in the post-game.
 */
#include "rules/save/play_records.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/bit_field.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/sound/music_control.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/game_end_scene.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_rank.h"
#include "rules/save/save_memory.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"

// Entry 0 belongs to no character: its first four bytes hold the save address of the active slot's
// records. Character c uses entry c, hence the extra entry. Loads and saves start at entry 1, so
// character c is saved at index c - 1.
EWRAM_DATA CharacterRecord gCharacterRecords[kCharacterRecordCount + 1];
// Filled from the front with no gaps; an entry whose turn count is 0 is free and ends the list.
EWRAM_DATA uint32_t gChapterClearRecords[kChapterClearRecordCount];

namespace {

// Used as an index limit into gCharacterRecords, so it must not exceed kCharacterRecordCount.
constexpr int kLastRecordedCharacter = 69;
// Unit ids below this count as the player's side when battles, kills and losses are credited.
constexpr int kPlayerIdLimit = 64;

// Caps for the counters below. A counter stops at its cap instead of running out of its bit field,
// so a cap must fit the width of its field.
constexpr uint32_t kMaxSaturated200 = 200;
constexpr uint32_t kMaxDeployments = 60;
constexpr uint32_t kMaxSquares = 1000;
constexpr uint32_t kMaxKills = 1000;
constexpr uint32_t kMaxExp = 4000;
constexpr uint32_t kMaxBattles = 4000;
constexpr uint32_t kMaxStatusViews = 200;

// Score changes per event. A battle that ends in a kill brings 4 + 16 = 20 points; a deployment
// brings 64, a whole level of CharacterRecordScoreLevel, and a loss costs two levels.
constexpr int kScoreSelection = 2;
constexpr int kScoreStatusView = 2;
constexpr int kScoreMove = 2;
constexpr int kScoreBattle = 4;
constexpr int kScoreKill = 16;
constexpr int kScoreDeployment = 64;
constexpr int kScoreDecay = -8;
constexpr int kScoreLoss = -128;
constexpr int kScoreRank = -256;

// Clear records: chapter in bits 0-6, turns 7-15, play time 16-31.
constexpr RecordField kClearChapter = {0, 7};
// Nine bits hold up to 511, so the cap of 500 turns fits; the 16 bits of the time likewise hold
// its cap of 60000.
constexpr RecordField kClearTurns = {7, 9};
constexpr RecordField kClearTime = {16, 16};
constexpr uint32_t kMaxClearTurns = 500;
constexpr uint32_t kMaxClearTime = 60000;
// At 60 frames a second one unit is 3 seconds, so the cap of 60000 units stands for 50 hours in
// one chapter.
constexpr uint32_t kFramesPerClearTimeUnit = 180;

// The loss copies: the first byte into the suspend block, the first three
// into the game slot; both address character c at the saved entry c - 1.
constexpr uint32_t kSuspendLossOffset = 6640;
constexpr uint32_t kSlotLossOffset = 2108;
constexpr int kSlotLossBytes = 3;

// Returns the start of the character records within the slot, not the start of the slot; a caller
// who wants the slot must subtract kSlotCharacterRecordsOffset. The value is copied out because
// the entry is a plain byte array.
uint32_t SlotAddressOfRecords() {
  uint32_t address;
  std::memcpy(&address, gCharacterRecords[0].bytes, sizeof address);
  return address;
}

// Mended: computed signed and clamped to 0..16384; read literally, a score
// that would fall below 0 went to the maximum.
void AddScore(CharacterRecord* record, int delta) {
  // Signed arithmetic lets a penalty pass below zero before the clamp: 100 - 128 gives -28 and is
  // stored as 0.
  int score = static_cast<int>(ReadRecordField(record, kRecordScore)) + delta;
  if (score < 0) score = 0;
  if (score > kRecordScoreMax) score = kRecordScoreMax;
  WriteRecordField(record, kRecordScore, static_cast<uint32_t>(score));
}

// A value already at or above the limit is left untouched, whereas AddUpTo pulls it down to the
// limit.
void CountUpTo(CharacterRecord* record, RecordField field, uint32_t limit) {
  const uint32_t value = ReadRecordField(record, field);
  if (value < limit) WriteRecordField(record, field, value + 1);
}

// Clamps the sum before it is stored: 990 squares plus 30 with a limit of 1000 stores 1000.
void AddUpTo(CharacterRecord* record, RecordField field, uint32_t amount, uint32_t limit) {
  uint32_t value = ReadRecordField(record, field) + amount;
  if (value > limit) value = limit;
  WriteRecordField(record, field, value);
}

// Starts at 1 because entry 0 holds an address, whose bits would otherwise be added as counts.
int RecordTotal(RecordField field) {
  int total = 0;
  for (int character = 1; character <= kCharacterRecordCount; ++character) {
    total += static_cast<int>(ReadRecordField(&gCharacterRecords[character], field));
  }
  return total;
}

// A clear record is a little-endian 32-bit field like the character records.
uint32_t ClearField(const uint32_t& entry, RecordField field) {
  return ReadBitField(reinterpret_cast<const uint8_t*>(&entry), field.first, field.width);
}

// The turn count doubles as the "in use" mark of an entry: 0 means free.
uint32_t ClearTurns(uint32_t entry) { return ClearField(entry, kClearTurns); }

int EntryChapter(uint32_t entry) { return static_cast<int>(ClearField(entry, kClearChapter)); }

// Gates the whole loss record: when this refuses, RecordCharacterLoss changes neither the record
// in memory nor the saved copies.
bool IsLossRecordAllowed() {
  return IsSaveRamPresent() && gMapScreenState.resumed != 1 &&
         !(gPlayState.flags & (kPlayStateSuspendOff | kPlayStateOnExtraMap)) &&
         !(gMapScreenState.flags & (kMapFlagBit5 | kMapFlagLinkArena));
}

// Writes part of a record into a block and rewrites its entry, but only into
// a block that holds a valid save: a fresh checksum over an invalidated block
// would bring a stale save back.
void WriteIntoBlock(int index, uint8_t kind, const void* bytes, uint32_t address, int length) {
  if (!IsSaveBlockValid(index)) return;
  WriteSaveRamVerified(bytes, address, length);
  // The block's entry is written after the bytes, because its checksum has to match the changed
  // contents.
  SaveBlockInfo info{};
  info.magic = kSaveVersion;
  info.kind = kind;
  WriteSaveBlockInfo(&info, index);
}

// On failure the header is zeroed, so a caller that ignores the result sees only free clear marks
// rather than leftover stack data.
bool ReadHeaderOrBlank(SaveHeader* header) {
  if (ReadSaveHeader(header)) return true;
  std::memset(header, 0, sizeof *header);
  return false;
}

}  // namespace

// Expects the address of the character records inside the slot, as ResetPlayRecords passes it.
// Until it is set to a slot's records, a loss finds no matching game slot to write to.
void SetSlotAddressOfRecords(uint32_t address) {
  std::memset(gCharacterRecords[0].bytes, 0, kCharacterRecordBytes);
  std::memcpy(gCharacterRecords[0].bytes, &address, sizeof address);
}

uint32_t ReadRecordField(const CharacterRecord* record, RecordField field) {
  return ReadBitField(record->bytes, field.first, field.width);
}

void WriteRecordField(CharacterRecord* record, RecordField field, uint32_t value) {
  WriteBitField(record->bytes, field.first, field.width, value);
}

// ---- Character records ----

CharacterRecord* GetCharacterRecord(int character) {
  // The range test comes first, which keeps the index within the array and away from entry 0.
  // Characters without a sheet or with affinity 0 keep no record; callers take the null pointer as
  // "nothing to count".
  if (character < 1 || character > kLastRecordedCharacter) return nullptr;
  const CharacterSheet* sheet = CharacterSheetOf(character);
  if (!sheet || sheet->affinity == 0) return nullptr;
  return &gCharacterRecords[character];
}

// A character without a record gets the same score that ClearPlayRecords gives a fresh one.
int CharacterRecordScore(int character) {
  const CharacterRecord* record = GetCharacterRecord(character);
  return record ? static_cast<int>(ReadRecordField(record, kRecordScore)) : kRecordScoreStart;
}

void AddBattleToCharacterRecord(const MapUnit* unit) {
  if (unit->id >= kPlayerIdLimit) return;
  CharacterRecord* record = GetCharacterRecord(UnitCharacterNumber(unit));
  if (!record) return;
  CountUpTo(record, kRecordBattles, kMaxBattles);
  AddScore(record, kScoreBattle);
}

// The target is tested first, so if both sides stood at 0 HP only the target would count as
// fallen. With both alive nothing is recorded.
void RecordBattleDeath(const MapUnit* actor, const MapUnit* target) {
  const MapUnit* fallen;
  const MapUnit* other;
  if (target->hp == 0) {
    fallen = target;
    other = actor;
  } else if (actor->hp == 0) {
    fallen = actor;
    other = target;
  } else {
    return;
  }
  // The survivor gets the kill whether it attacked or defended. The defeat total rises even when
  // the survivor's character keeps no record, since it lies outside the inner test.
  if (other->id < kPlayerIdLimit) {
    if (CharacterRecord* record = GetCharacterRecord(UnitCharacterNumber(other))) {
      CountUpTo(record, kRecordKills, kMaxKills);
      AddScore(record, kScoreKill);
    }
    ++gPlayState.enemiesDefeated;
  }
  // Independent of the kill above: if both units have player ids, one gains a kill and the other a
  // loss.
  if (fallen->id < kPlayerIdLimit) RecordCharacterLoss(UnitCharacterNumber(fallen));
}

// Counts the loss in memory first, then copies the leading bytes of the updated record into the
// current suspend block and the active game slot, so the loss reaches them without a full save.
void RecordCharacterLoss(int character) {
  if (!IsLossRecordAllowed()) return;
  CharacterRecord* record = GetCharacterRecord(character);
  if (!record) return;
  CountUpTo(record, kRecordLosses, kMaxSaturated200);
  AddScore(record, kScoreLoss);

  SaveHeader header;
  ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header);
  // Two suspend blocks exist and the header's toggle tells which one is current; a value other
  // than 1 selects block A.
  const int suspend = header.suspendToggle == 1 ? kSuspendBlockB : kSuspendBlockA;
  // Records are 16 bytes apart, and both loss offsets point one entry before the first saved one.
  // Character 1 thus lands at 6640 + 16 = 6656 in the suspend block.
  const uint32_t at = static_cast<uint32_t>(16 * character);
  WriteIntoBlock(suspend, kSaveKindSuspend, record->bytes,
                 GetSaveBlockAddress(suspend) + kSuspendLossOffset + at, 1);

  // Takes the records' offset off again to get the start of the slot, which is then matched
  // against the three game slots. If none matches, no slot is written.
  const uint32_t slotAddress = SlotAddressOfRecords() - kSlotCharacterRecordsOffset;
  for (int slot = 0; slot < 3; ++slot) {
    if (GetSaveBlockAddress(slot) != slotAddress) continue;
    WriteIntoBlock(slot, kSaveKindGameSlot, record->bytes, slotAddress + kSlotLossOffset + at,
                   kSlotLossBytes);
  }
}

// Overwrites the defeat details, so just the latest defeat is kept. The loss counter and score are
// not touched here; RecordCharacterLoss handles those.
void AddDefeatToCharacterRecord(int character, int opponent, int cause) {
  CharacterRecord* record = GetCharacterRecord(character);
  if (!record) return;
  const bool skirmish = GetChapterNodeKind() == kSkirmishNode;
  // In a skirmish the record keeps the node the first world-map unit stands on.
  const uint32_t chapter = skirmish ? GetWorldMapState().units[0].node : gPlayState.chapter;
  WriteRecordField(record, kRecordDefeatChapter, chapter);
  // Tells a reader of the record whether the chapter field holds a world-map node or a chapter
  // number.
  WriteRecordField(record, kRecordDefeatInSkirmish, skirmish ? 1 : 0);
  WriteRecordField(record, kRecordDefeatTurn, gPlayState.turn);
  WriteRecordField(record, kRecordDefeatOpponent, static_cast<uint32_t>(opponent));
  WriteRecordField(record, kRecordDefeatCause, static_cast<uint32_t>(cause));
}

// Raises the selection counter, up to 200, and adds 2 points.
void AddTurnToCharacterRecord(int character) {
  if (CharacterRecord* record = GetCharacterRecord(character)) {
    CountUpTo(record, kRecordSelections, kMaxSaturated200);
    AddScore(record, kScoreSelection);
  }
}

// Counts in the status-view field, up to 200, and adds 2 points, the same effect as
// BumpCharacterRecordCounters.
void AddWinToCharacterRecord(int character) {
  if (CharacterRecord* record = GetCharacterRecord(character)) {
    CountUpTo(record, kRecordStatusViews, kMaxSaturated200);
    AddScore(record, kScoreSelection);
  }
}

// The cap of 60 stops only the counter; the score still gains 64 with each further deployment
// until it reaches its own maximum.
void AddDeploymentToCharacterRecord(int character) {
  if (CharacterRecord* record = GetCharacterRecord(character)) {
    CountUpTo(record, kRecordDeployments, kMaxDeployments);
    AddScore(record, kScoreDeployment);
  }
}

void BumpCharacterRecordCounters(int character) {
  if (CharacterRecord* record = GetCharacterRecord(character)) {
    CountUpTo(record, kRecordStatusViews, kMaxStatusViews);
    AddScore(record, kScoreStatusView);
  }
}

// A negative distance counts as 0 squares, but the 2 points are added whatever the distance.
void AddMoveToCharacterRecord(int character, int squares) {
  if (CharacterRecord* record = GetCharacterRecord(character)) {
    AddUpTo(record, kRecordSquaresMoved, static_cast<uint32_t>(squares < 0 ? 0 : squares), kMaxSquares);
    AddScore(record, kScoreMove);
  }
}

// The experience total ignores a negative amount, while the score takes the amount as it is: 30
// raises both by 30, -30 lowers only the score.
void AddExpToCharacterRecord(int character, int amount) {
  if (CharacterRecord* record = GetCharacterRecord(character)) {
    AddUpTo(record, kRecordExp, static_cast<uint32_t>(amount < 0 ? 0 : amount), kMaxExp);
    AddScore(record, amount);
  }
}

// Costs 8 points, an eighth of a score level; the score stops at 0.
void DecayCharacterRecordScore(int character) {
  if (CharacterRecord* record = GetCharacterRecord(character)) AddScore(record, kScoreDecay);
}

// Costs 256 points, four score levels.
void UpdateCharacterRecordRank(int character) {
  if (CharacterRecord* record = GetCharacterRecord(character)) AddScore(record, kScoreRank);
}

// Rounds down to whole levels of 64 points: a score of 127 is level 1, and the maximum of 16384 is
// level 256.
int CharacterRecordScoreLevel(int character) { return CharacterRecordScore(character) / 64; }

int TotalRecordBattles() { return RecordTotal(kRecordBattles); }
int TotalRecordKills() { return RecordTotal(kRecordKills); }
int TotalRecordExp() { return RecordTotal(kRecordExp); }

// ---- Chapter clear records ----

// Mended: a full list is left as it is.
void AppendChapterClearRecord() {
  // Takes the first free entry and returns at once, which keeps the list free of gaps. The turn
  // number must be at least 1, since an entry stored with 0 turns still reads as free.
  for (uint32_t& entry : gChapterClearRecords) {
    if (ClearTurns(entry) != 0) continue;
    uint32_t turns = gPlayState.turn;
    if (turns > kMaxClearTurns) turns = kMaxClearTurns;
    // Time since the chapter began, rounded down to units of 180 frames: 36000 frames, or ten
    // minutes, give 200.
    uint32_t time = (ReadPlayFrameCounter() - gPlayState.chapterStartPlayFrames) / kFramesPerClearTimeUnit;
    if (time > kMaxClearTime) time = kMaxClearTime;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&entry);
    WriteBitField(bytes, kClearChapter.first, kClearChapter.width, gPlayState.chapter);
    WriteBitField(bytes, kClearTurns.first, kClearTurns.width, turns);
    WriteBitField(bytes, kClearTime.first, kClearTime.width, time);
    return;
  }
}

// Returns a pointer into the live list, so a write through it changes the record. Within the range
// it may also point to a free entry.
uint32_t* GetChapterClearRecordPtr(int n) {
  if (n < 0 || n >= kChapterClearRecordCount) return nullptr;
  return &gChapterClearRecords[n];
}

// Counts up to the first free entry; this works because AppendChapterClearRecord leaves no gaps.
// The bound is tested first so that a full list is not read past its end.
int CountChapterClearRecords() {
  int count = 0;
  while (count < kChapterClearRecordCount && ClearTurns(gChapterClearRecords[count]) != 0) ++count;
  return count;
}

int TotalTurnsOfRecords() {
  int turns = 0;
  for (int i = 0; i < CountChapterClearRecords(); ++i)
    turns += static_cast<int>(ClearTurns(gChapterClearRecords[i]));
  return turns;
}

// The routes cover chapters 0-9, 10-21 and 23-34. Chapter 22 belongs to none of them, and any
// other route value matches no chapter, so the route totals are then 0.
bool IsChapterOfRoute(int chapter) {
  switch (gPlayState.route) {
    case 1: return chapter >= 0 && chapter <= 9;
    case 2: return chapter >= 10 && chapter <= 21;
    case 3: return chapter >= 23 && chapter <= 34;
    default: return false;
  }
}

int CountRouteClearRecords() {
  int count = 0;
  for (int i = 0; i < CountChapterClearRecords(); ++i)
    count += IsChapterOfRoute(EntryChapter(gChapterClearRecords[i]));
  return count;
}

// Like TotalTurnsOfRecords, but limited to chapters of the route now being played.
int RouteTurnsOfRecords() {
  int turns = 0;
  for (int i = 0; i < CountChapterClearRecords(); ++i) {
    const uint32_t entry = gChapterClearRecords[i];
    if (IsChapterOfRoute(EntryChapter(entry))) turns += static_cast<int>(ClearTurns(entry));
  }
  return turns;
}

// Adds the stored units and turns the sum back into frames, so 200 units give 36000. Rounding at
// storage loses up to 179 frames per chapter, and time beyond the cap is not recovered.
uint32_t RoutePlayTimeOfRecords() {
  uint32_t time = 0;
  for (int i = 0; i < CountChapterClearRecords(); ++i) {
    const uint32_t entry = gChapterClearRecords[i];
    if (IsChapterOfRoute(EntryChapter(entry))) time += ClearField(entry, kClearTime);
  }
  return time * kFramesPerClearTimeUnit;
}

// ---- Load, save and reset ----

void ClearPlayRecords() {
  // Entry 0 is skipped, so the slot address survives the clearing.
  for (int character = 1; character <= kCharacterRecordCount; ++character) {
    std::memset(gCharacterRecords[character].bytes, 0, kCharacterRecordBytes);
    // Has to follow the memset, which would wipe the starting score.
    WriteRecordField(&gCharacterRecords[character], kRecordScore, kRecordScoreStart);
  }
  std::memset(gChapterClearRecords, 0, sizeof gChapterClearRecords);
}

// Takes the start of the slot. The records are cleared before they are saved, so the slot receives
// the fresh state; the address is then remembered so that later losses find this slot.
void ResetPlayRecords(uint32_t slotAddress) {
  ClearPlayRecords();
  SaveCharacterRecords(slotAddress + kSlotCharacterRecordsOffset);
  SaveChapterClearRecords(slotAddress + kSlotChapterRecordsOffset);
  SetSlotAddressOfRecords(slotAddress + kSlotCharacterRecordsOffset);
}

// The play-rank history: the 32-bit worth at +0x30 and the 64-bit word of
// counters after it at +0x34, whose low 60 bits are the three counters.
// Mended: these were placed 4 bytes too far on, where the counters would
// have run into the last chapter ranks at +0x3C.
void ResetChapterRecordsAndHistory() {
  // Unlike ClearPlayRecords this leaves the scores at 0 and does not touch the chapter clear list.
  for (int character = 1; character <= kCharacterRecordCount; ++character) {
    std::memset(gCharacterRecords[character].bytes, 0, kCharacterRecordBytes);
  }
  uint8_t* history = gPlayState.playRankHistory;
  // Clears the 64-bit word in two parts: 32 + 28 = 60 bits, exactly the three 20-bit counters. The
  // top four bits keep their value.
  WriteBitField(history + kHistoryCountersByte, 0, 32, 0);
  WriteBitField(history + kHistoryCountersByte + 4, 0, 28, 0);
  // The worth is set to the army's present value instead of 0, so the history reads as if an
  // evaluation had just taken place.
  const uint32_t worth = static_cast<uint32_t>(TotalArmyWorth());
  std::memcpy(history + kHistoryWorthByte, &worth, sizeof worth);
}

// Fills entries from 1 on. The slot address in entry 0 is not part of the saved data and has to be
// set through SetSlotAddressOfRecords.
void LoadCharacterRecords(uint32_t address) {
  ReadSaveRam(address, gCharacterRecords[1].bytes, kCharacterRecordCount * kCharacterRecordBytes);
}

void LoadChapterClearRecords(uint32_t address) {
  ReadSaveRam(address, gChapterClearRecords, sizeof gChapterClearRecords);
}

// Writes from entry 1 on, matching LoadCharacterRecords, so the slot address never enters the
// save.
void SaveCharacterRecords(uint32_t address) {
  WriteSaveRamVerified(gCharacterRecords[1].bytes, address, kCharacterRecordCount * kCharacterRecordBytes);
}

void SaveChapterClearRecords(uint32_t address) {
  WriteSaveRamVerified(gChapterClearRecords, address, sizeof gChapterClearRecords);
}

// ---- The header's clear marks ----

int CountHeaderClearMarks() {
  SaveHeader header;
  if (!ReadSaveHeader(&header)) return 0;
  int count = 0;
  for (uint8_t mark : header.clearMarks) count += mark != 0;
  return count;
}

// Not a pure test: a new id is stored in the first free mark of the given header, and the caller
// must write the header back. Returns false if the id is already there or no mark is free.
bool IsNewClearMark(SaveHeader* header, int id) {
  for (uint8_t mark : header->clearMarks) {
    if (mark == id) return false;
  }
  // Runs only after the whole list was searched, as the id might stand behind a free mark.
  for (uint8_t& mark : header->clearMarks) {
    if (mark == 0) {
      mark = static_cast<uint8_t>(id);
      return true;
    }
  }
  return false;
}

// An id is taken if a finished game left it among the clear marks or if one of the three game
// slots still holds a playthrough with it.
bool IsPlayThroughIdFree(int id) {
  SaveHeader header;
  ReadHeaderOrBlank(&header);
  for (uint8_t mark : header.clearMarks) {
    if (mark == id) return false;
  }
  for (int slot = 0; slot < 3; ++slot) {
    PlayState state;
    // The order of the tests matters: the state is compared only after a valid block was read into
    // it.
    if (IsSaveBlockValid(slot) && ReadSaveRam(GetSaveBlockData(slot), &state, sizeof state) &&
        state.playThroughId == id) {
      return false;
    }
  }
  return true;
}

// Starts at 1 because 0 means a free clear mark, and ends at 255 because marks are single bytes. A
// result of 0 means that no id is left.
int NewPlayThroughId() {
  for (int id = 1; id <= 255; ++id) {
    if (IsPlayThroughIdFree(id)) return id;
  }
  return 0;
}

void RecordGameClearInHeader() {
  SaveHeader header;
  // An unreadable header leads to the save memory being formatted; the header is then read again,
  // or taken as blank if that fails too.
  if (!ReadSaveHeader(&header)) {
    FormatSaveRam();
    ReadHeaderOrBlank(&header);
  }
  // The result is not needed: the completion marks below are set even if this playthrough was
  // marked before.
  IsNewClearMark(&header, gPlayState.playThroughId);
  header.completionMarks |= 1;
  const bool difficult = GetGameOption(OptionField::kDifficulty) != 0;
  const bool hard = gPlayState.flags & kPlayStateHard;
  // Level 0 without the difficulty option, 1 with it, 2 with the hard flag as well. Route 2 uses
  // bits 2-4 and route 3 bits 5-7, so route 3 at level 2 sets bit 5 + 2 = 7. Earlier marks stay,
  // since bits are only added.
  const int level = !difficult ? 0 : hard ? 2 : 1;
  if (gPlayState.route == 2) header.completionMarks |= static_cast<uint8_t>(1 << (2 + level));
  if (gPlayState.route == 3) header.completionMarks |= static_cast<uint8_t>(1 << (5 + level));
  WriteSaveHeader(&header);
}

// Reads bit 0 of endingAndLanguage, which SetHeaderCompletionBit sets; the completionMarks written
// by RecordGameClearInHeader are a separate byte.
bool HasCompletedGameMark() {
  SaveHeader header;
  return ReadSaveHeader(&header) && (header.endingAndLanguage & 1);
}

void SetHeaderCompletionBit() {
  SaveHeader header;
  if (!ReadSaveHeader(&header)) return;
  // The byte is shared with other data, so the bit is added and the rest kept.
  header.endingAndLanguage |= 1;
  WriteSaveHeader(&header);
}

// ---- Play records of a run ----

EWRAM_DATA PlayRecord gCurrentPlayRecord;
EWRAM_DATA PlayRecord gBestPlayRecords[kPlayRecordModes];
// Selects the best record and is added to the flag numbers. It lives outside gCurrentPlayRecord
// and is copied into it only for the suspend save.
EWRAM_DATA uint8_t gPlayRecordMode;

namespace {

constexpr uint32_t kFramesPerSecondOfRecord = 60;
// The post-game defeat flag reads the count through this mask (so 200..207
// count as 200 and 199 does not), as the game always has.
constexpr uint32_t kPostGameDefeatMask = 0x3F8;
constexpr uint32_t kPostGameDefeatFlagAt = 200;
constexpr uint32_t kPostGameClearFlagAt = 3;
// Bits of the current record that a reset clears: points, units fielded,
// turns and seconds, defeated and clears, post-game defeated and clears.
constexpr RecordField kResetFields[] = {{0, 24}, {32, 27}, {64, 23}, {96, 14}};
static_assert(sizeof kResetFields / sizeof kResetFields[0] == 4);

// Frame count held by SavePlayRecordClock, so that values read one after another for display share
// the same moment.
EWRAM_DATA uint32_t gPlayRecordClock;

bool IsPostGame() { return (gPlayState.flags & kPlayStatePostGame) != 0; }

// Works in signed 64 bits so that a negative amount can lower the value without wrapping; the
// result stays within 0..cap.
uint32_t AddCapped(uint32_t value, int64_t amount, uint32_t cap) {
  int64_t sum = int64_t{value} + amount;
  if (sum < 0) sum = 0;
  return sum > cap ? cap : static_cast<uint32_t>(sum);
}

void AddToField(PlayRecord* record, RecordField field, int64_t amount, uint32_t cap) {
  WritePlayRecordField(record, field, AddCapped(ReadPlayRecordField(record, field), amount, cap));
}

// Counts player slots with a character who is neither dead, undeployed nor gone.
int CountFieldedUnits() {
  int count = 0;
  for (int slot = kFirstPlayerId; slot <= kLastPlayerId; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    if (unit && unit->character && !(unit->state & (kUnitDead | kUnitUndeployed | kUnitGone))) ++count;
  }
  return count;
}

// Reads the current run's total, so the map must already have been accumulated. Each mode has its
// own flag, the base number plus the mode.
void RaiseDefeatFlags() {
  if (!IsPostGame()) return;
  const uint32_t defeated = ReadPlayRecordField(&gCurrentPlayRecord, kPlayPostGameDefeated);
  if ((defeated & kPostGameDefeatMask) >= kPostGameDefeatFlagAt)
    RaiseEventFlag(kFlagPostGameDefeats + gPlayRecordMode);
}

// Reads the clear count of the best record, so it must run after MergeBestPlayRecord to see the
// clear just made.
void RaiseClearFlags() {
  if (!IsPostGame()) return;
  if (ReadPlayRecordField(BestPlayRecordOfMode(), kPlayPostGameClears) >= kPostGameClearFlagAt)
    RaiseEventFlag(kFlagPostGameClears + gPlayRecordMode);
}

uint32_t ValueOfKind(const PlayRecord* record, int kind) {
  switch (kind) {
    case 0: return ReadPlayRecordField(record, kPlayDefeated);
    case 1: return ReadPlayRecordField(record, kPlayPoints);
    case 2: return ReadPlayRecordField(record, kPlayUnitsFielded);
    case 3: return ReadPlayRecordField(record, kPlayTurns);
    case 4: return ReadPlayRecordField(record, kPlaySeconds);
    default: return 0;
  }
}

// A mode from a save that is neither 0 nor 1 has no best record: mode 0.
uint8_t CheckedMode(uint32_t mode) {
  // A negative mode passed to ResetPlayRecordForMode arrives here as a large unsigned number and
  // is caught by the same test.
  if (mode < kPlayRecordModes) return static_cast<uint8_t>(mode);
  LogWarning("play record: mode %u is not 0 or 1; mode 0 is used", static_cast<unsigned>(mode));
  return 0;
}

}  // namespace

uint32_t ReadPlayRecordField(const PlayRecord* record, RecordField field) {
  return ReadBitField(record->bytes, field.first, field.width);
}

void WritePlayRecordField(PlayRecord* record, RecordField field, uint32_t value) {
  WriteBitField(record->bytes, field.first, field.width, value);
}

PlayRecord* BestPlayRecordOfMode() {
  return &gBestPlayRecords[gPlayRecordMode < kPlayRecordModes ? gPlayRecordMode : 0];
}

// Starts a new run in the given mode; the best records stay as they are, and so do the bits of the
// current record outside kResetFields.
void ResetPlayRecordForMode(int mode) {
  gPlayRecordMode = CheckedMode(static_cast<uint32_t>(mode));
  for (RecordField field : kResetFields) WritePlayRecordField(&gCurrentPlayRecord, field, 0);
}

// Adds the present map to the given record. Calling it twice on one record for the same map counts
// that map twice. Points are the experience gained since the last evaluation: a total of 1500 with
// 1200 in the history adds 300.
void AccumulatePlayRecordAt(PlayRecord* record, uint32_t clock) {
  AddToField(record, kPlayPoints,
             int64_t{TotalRecordExp()} - ReadBitField(gPlayState.playRankHistory + kHistoryCountersByte,
                                                      kHistoryPointsFirst, kHistoryCounterWidth),
             kPlayPointsMax);
  // This count is kept modulo 256, where the other fields stop at a cap: 250 + 10 is stored as 4.
  WritePlayRecordField(
      record, kPlayUnitsFielded,
      (ReadPlayRecordField(record, kPlayUnitsFielded) + static_cast<uint32_t>(CountFieldedUnits())) & 0xFF);
  AddToField(record, kPlayTurns, gPlayState.turn, kPlayTurnsMax);
  // Whole seconds since the chapter began, up to the given clock: the live counter at the end of a
  // map, the held one for display.
  AddToField(record, kPlaySeconds, (clock - gPlayState.chapterStartPlayFrames) / kFramesPerSecondOfRecord,
             kPlaySecondsMax);
  AddToField(record, kPlayDefeated, gPlayState.enemiesDefeated, kPlayDefeatedMax);
  if (IsPostGame())
    AddToField(record, kPlayPostGameDefeated, gPlayState.enemiesDefeated, kPlayPostGameDefeatedMax);
}

void AccumulatePlayRecord(PlayRecord* record) { AccumulatePlayRecordAt(record, ReadPlayFrameCounter()); }

void MergeBestPlayRecord() {
  PlayRecord* best = BestPlayRecordOfMode();
  const PlayRecord* current = &gCurrentPlayRecord;
  // With an earlier clear in the best record each value competes by itself: higher points win,
  // fewer units, turns and seconds win. The best record can therefore mix values from different
  // runs.
  if (ReadPlayRecordField(best, kPlayClears) >= 1) {
    const uint32_t points = ReadPlayRecordField(current, kPlayPoints);
    if (points > ReadPlayRecordField(best, kPlayPoints)) WritePlayRecordField(best, kPlayPoints, points);
    for (RecordField field : {kPlayUnitsFielded, kPlayTurns, kPlaySeconds}) {
      const uint32_t value = ReadPlayRecordField(current, field);
      if (value < ReadPlayRecordField(best, field)) WritePlayRecordField(best, field, value);
    }
  } else {
    // A first clear is copied without comparing, because the zeros of an empty record would beat
    // any turn count or time. The three bytes are the 24 bits of the first range in kResetFields.
    std::memcpy(best->bytes, current->bytes, 3);
    WritePlayRecordField(best, kPlayTurns, ReadPlayRecordField(current, kPlayTurns));
    WritePlayRecordField(best, kPlaySeconds, ReadPlayRecordField(current, kPlaySeconds));
  }
  AddToField(best, kPlayDefeated, ReadPlayRecordField(current, kPlayDefeated), kPlayDefeatedMax);
  // Must come after the branch above, which uses the clear count to recognise the first clear.
  AddToField(best, kPlayClears, 1, kPlayClearsMax);
  if (IsPostGame()) AddToField(best, kPlayPostGameClears, 1, kPlayPostGameClearsMax);
}

// Call this before GetCurrentPlayRecordValue or IsNewPlayRecord, which measure the running map's
// time up to this clock.
void SavePlayRecordClock() { gPlayRecordClock = ReadPlayFrameCounter(); }

uint32_t GetCurrentPlayRecordValue(int kind) {
  // Works on a copy, so showing a value does not add the running map to the real record.
  PlayRecord running = gCurrentPlayRecord;
  AccumulatePlayRecordAt(&running, gPlayRecordClock);
  return ValueOfKind(&running, kind);
}

// Judged on the value the records screen shows: the running map included.
bool IsNewPlayRecord(int kind) {
  const PlayRecord* best = BestPlayRecordOfMode();
  const uint32_t current = GetCurrentPlayRecordValue(kind);
  switch (kind) {
    case 0: return true;
    case 1: return current > ValueOfKind(best, kind);
    // Fewer is better for units, turns and seconds. Before the first clear there is no result to
    // beat, so the value counts as new.
    case 2:
    case 3:
    case 4: return ReadPlayRecordField(best, kPlayClears) == 0 || current < ValueOfKind(best, kind);
    default: return false;
  }
}

// The mode is put into the record just before the copy, since it is otherwise kept apart.
void SavePlayRecordToSuspend(uint8_t out[kPlayRecordBytes]) {
  WritePlayRecordField(&gCurrentPlayRecord, kPlayMode, gPlayRecordMode);
  std::memcpy(out, gCurrentPlayRecord.bytes, kPlayRecordBytes);
}

void LoadPlayRecordFromSuspend(const uint8_t record[kPlayRecordBytes]) {
  std::memcpy(gCurrentPlayRecord.bytes, record, kPlayRecordBytes);
  // Read after the copy, from the restored record, and checked because it comes from a save.
  gPlayRecordMode = CheckedMode(ReadPlayRecordField(&gCurrentPlayRecord, kPlayMode));
}

void SaveBestPlayRecords(uint8_t out[kBestPlayRecordsBytes]) {
  std::memcpy(out, gBestPlayRecords, kBestPlayRecordsBytes);
}

void LoadBestPlayRecords(const uint8_t records[kBestPlayRecordsBytes]) {
  std::memcpy(gBestPlayRecords, records, kBestPlayRecordsBytes);
}

// The order matters: the defeat flag is judged on the total that includes this map.
void RecordMapEnd(Proc*) {
  AccumulatePlayRecord(&gCurrentPlayRecord);
  RaiseDefeatFlags();
}

// Merging before the clear flag test lets the third post-game clear raise its flag on the same
// map.
void RecordMapClear(Proc* proc) {
  RecordMapEnd(proc);
  MergeBestPlayRecord();
  RaiseClearFlags();
}

// A lost map passes only defeat counts to the best record; points, turns and time are not compared
// and no clear is counted.
void RecordMapLoss(Proc* proc) {
  RecordMapEnd(proc);
  PlayRecord* best = BestPlayRecordOfMode();
  AddToField(best, kPlayDefeated, ReadPlayRecordField(&gCurrentPlayRecord, kPlayDefeated), kPlayDefeatedMax);
  if (IsPostGame()) {
    AddToField(best, kPlayPostGameDefeated, ReadPlayRecordField(&gCurrentPlayRecord, kPlayPostGameDefeated),
               kPlayPostGameDefeatedMax);
  }
}

// ---- The record-mode ending ----

namespace {

constexpr int kEndingMusicFadeSpeed = 4;
constexpr int kGameCtrlActionAfterRecordMode = 0;

// Fades the music if the music option is on; with the suspend-off flag set it fades whatever the
// option says.
void FadeOutMusicForEnding(Proc*) {
  if ((gPlayState.flags & kPlayStateSuspendOff) || !GetGameOption(OptionField::kMusicOff))
    FadeOutMusic(kEndingMusicFadeSpeed);
}

void FadeToBlackForEnding(Proc*) { StartSlowFadeToBlack(); }

// The game-end scene holds the ending: the step that starts it yields, and
// the blocking scene keeps this process waiting until it has faded out.
int StartEndingScene(Proc* proc) {
  // Done before the test below, so moving units are ended even when the scene is skipped.
  // Returning 1 lets the script go on at once.
  MoveUnitEndAll();
  if (gPlayState.flags & (kPlayStateSuspendOff | kPlayStateOnExtraMap)) return 1;
  StartGameEndScene(proc);
  return 0;
}

// Hands the game back to the controller; ending every event also ends the
// event that started this.
void HandBackAfterEnding(Proc*) {
  // The next action is set before the wait ends, so the controller finds it when it goes on. The
  // events come last because that step ends this process's own starter.
  SetGameCtrlNextAction(kGameCtrlActionAfterRecordMode);
  EndGameCtrlWait();
  EndAllEvents();
}

constexpr ProcCommand kRecordModeEndingScript[] = {
    ProcCmdName("RecordModeEnding"),
    ProcCmdSleep(30),
    ProcCmdCall(FadeOutMusicForEnding),
    ProcCmdSleep(10),
    ProcCmdCall(FadeToBlackForEnding),
    ProcCmdSleep(80),
    ProcCmdCallOrYield(StartEndingScene),
    ProcCmdCall(HandBackAfterEnding),
    ProcCmdEnd(),
};

// Ten 40-byte entries, each starting with the unit definition of a
// character who joins in the post-game once flag 103 + k is raised.
constexpr uint32_t kPostGameJoinDefinitions = 0x08FCE060;
// The step from entry to entry is the full 40 bytes, though only the definition at its start is
// read: k = 3 lies 120 bytes after the first and belongs to flag 106.
constexpr uint32_t kPostGameJoinStride = 40;
constexpr int kPostGameJoinCount = 10;
constexpr int kFlagPostGameJoin = 103;

}  // namespace

// Blocks the parent until the script has ended.
void StartRecordModeEnding(Proc* parent) { ProcSpawnBlocking(kRecordModeEndingScript, parent); }

// Brings in at most one character per call and returns 1 with a notice popup started, so repeated
// calls handle several unlocked characters one by one. A result of 0 means that nobody joined.
int JoinPostGameCharacters(Proc* proc) {
  if (!IsPostGame()) return 0;
  for (int k = 0; k < kPostGameJoinCount; ++k) {
    if (!EventFlagIsSet(kFlagPostGameJoin + k)) continue;
    const uint32_t address = kPostGameJoinDefinitions + kPostGameJoinStride * static_cast<uint32_t>(k);
    if (!IsRomRange(address, sizeof(UnitDefinition))) return 0;
    const UnitDefinition* definition = ConsoleAddress<const UnitDefinition>(address);
    // Passes over a character already found among the units, which is what lets the next call move
    // on to a later entry.
    if (FindNextUnitByCharacter(definition->character, 0)) continue;
    // If the unit cannot be loaded the search stops with 0, and no popup announces the character.
    if (!LoadUnitDefinition(definition)) return 0;
    StartCharacterNoticePopup(proc, definition->character);
    return 1;
  }
  return 0;
}
