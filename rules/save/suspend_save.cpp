/*
 * Writes the running game into one of two suspend blocks and brings it back. SaveSuspendedGame
 * fills the block the header's toggle does not name as newer, then writes its table entry, and
 * flips the toggle last. IsSuspendSaveValid picks the block to resume and leaves its number in
 * gSelectedSuspendBlock; LoadSuspendedGame reads from that choice and does nothing without one, so
 * the check must come first. Units travel as 52-byte records whose packing and unpacking share the
 * same byte places and bit tables.
 */
#include "rules/save/suspend_save.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/bit_field.h"
#include "engine/core/ram_layout.h"
#include "engine/ui/menu.h"
#include "events/commands/control_commands.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/extra_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/save/world_map_save.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

// IsSuspendSaveValid clears this on entry and sets it only when it answers true, so a failed check
// also drops an earlier choice.
uint8_t gSelectedSuspendBlock = kNoSuspendBlock;

namespace {

// SuspendUnit byte places.
constexpr int kSuspendCharacterByte = 0;
constexpr int kClassByte = 1;
constexpr int kAi1ScriptByte = 2;
constexpr int kRescueByte = 3;
constexpr int kStateByte = 4;
constexpr int kItemWordsByte = 8;  // items 0..2 with two support-mark bits each
constexpr int kMaxHpByte = 14;
constexpr int kHpByte = 15;
constexpr int kExpByte = 16;
constexpr int kFlagsByte = 17;
constexpr int kSuspendWeaponExpByte = 18;
constexpr int kSuspendSupportsByte = 26;
constexpr int kAiPlacesByte = 33;
// Filled without gaps: level in bits 0-4, x in 5-10, y in 11-16, seven stats of five bits in 17-51
// and twelve status bits in 52-63.
constexpr int kPackedStatsByte = 36;  // a 64-bit field
// Move bonus in the low 4 bits, then items 3 and 4 at 14 bits each: 4 + 14 + 14 = 32.
constexpr int kPackedItemsByte = 44;  // a 32-bit field
constexpr int kBallistaByte = 48;
constexpr int kAiCounterByte = 49;
constexpr int kAiWordByte = 50;

constexpr uint8_t kLow7 = 0x7F;

// One table drives both packing and unpacking, so the two directions cannot drift apart. A
// five-bit field holds 0 to 31 and is read back without a sign.
struct StatField {
  int first;
  int width;
  int8_t MapUnit::*member;
};
constexpr StatField kStatFields[] = {
    {0, 5, &MapUnit::level},  {17, 5, &MapUnit::power},    {22, 5, &MapUnit::skill},
    {27, 5, &MapUnit::speed}, {32, 5, &MapUnit::defense},  {37, 5, &MapUnit::resistance},
    {42, 5, &MapUnit::luck},  {47, 5, &MapUnit::conBonus},
};
constexpr int kXFirst = 5;
constexpr int kYFirst = 11;
constexpr int kCoordinateBits = 6;
// Status word bits 0-2, 4-6, 8-10 and 12-14, three at a time from bit 52;
// bit 3 travels in byte 2.
constexpr int kStatusFirst = 52;
// The groups land at bits 52, 55, 58 and 61. Status bits 7, 11 and 15 have no place in the record
// and come back as 0.
constexpr int kStatusGroups = 4;
constexpr int kStatusBit3 = 3;
constexpr int kMoveBonusBits = 4;

// The strike list a scripted battle reads: 7 entries of 32 bits.
constexpr size_t kStrikeListBytes = 7 * 4;
constexpr uintptr_t kStrikeListAlignment = 4;

uint32_t BlockAddress(int block) { return GetSaveBlockAddress(kSuspendBlockA + block); }

// The header starts zeroed, so a read that fails answers 0. The header's checksum is not looked at
// here.
uint8_t HeaderByte99() {
  SaveHeader header{};
  ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header);
  return header.suspendToggle;
}

// Whether the block holds a suspend the game may resume: its entry valid and
// in place, and, on the extra map, the extra map it was made on still stored
// and sound.
bool IsBlockResumable(int block) {
  if (!IsSaveBlockInPlace(kSuspendBlockA + block, kSaveKindSuspend)) return false;
  PlayState state;
  // The play state lies at the very start of the block, so it can be read without loading the
  // rest.
  if (!ReadSaveRam(BlockAddress(block), &state, sizeof state)) return false;
  if (state.chapter != kExtraMapChapter) return true;
  int id;
  // The id of the stored extra map must equal the one packed in the suspend's play state; another
  // map stored since then makes the suspend useless.
  return ReadValidExtraMapId(&id) &&
         static_cast<uint32_t>(id) ==
             ReadBitField(state.packedWord, kPackedExtraMapIdFirst, kPackedExtraMapIdWidth);
}

// Records past what a suspend block holds, reported once per run.
bool gReportedUnsavedUnits;

// The flag is set only once such a unit is found, so until then every save scans the ranges again.
// Only the first unit found is named, and the save goes on either way.
void ReportUnsavedUnits() {
  if (gReportedUnsavedUnits) return;
  struct Range {
    int first;
    int last;
  };
  constexpr Range kUnsaved[] = {
      {kFirstPlayerId + kSuspendPlayerUnits, 62}, {kFirstOtherId + kSuspendOtherUnits, 84}, {0xC1, 0xC5}};
  for (const Range& range : kUnsaved) {
    for (int id = range.first; id <= range.last; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      if (unit && unit->character) {
        LogWarning("suspend save: unit %d is in use but suspend saves do not keep it", id);
        gReportedUnsavedUnits = true;
        return;
      }
    }
  }
}

// Empty slots take their 52 bytes too, so a unit's place in the block follows from its id alone.
// Every id in the range must have a record, because the result of UnitBySlot is used unchecked.
void PackUnits(int firstId, int count, uint8_t* out) {
  for (int i = 0; i < count; ++i) PackSuspendUnit(UnitBySlot(firstId + i), out + kSuspendUnitBytes * i);
}

void UnpackUnits(const uint8_t* in, int firstId, int count) {
  for (int i = 0; i < count; ++i) UnpackSuspendUnit(in + kSuspendUnitBytes * i, UnitBySlot(firstId + i));
}

// A mounted unit names its ballista by its place in the trap list; the play
// follows that name without a check, so a block whose name points past the
// list or at another kind of entry resumes the unit on foot.
void DismountUnitsWithoutBallista() {
  // Needs both the units and the trap list restored, since it matches one against the other.
  for (int id = 1; id < 256; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit || !(unit->state & kUnitOnBallista)) continue;
    const TrapEntry* entry = GetTrapEntry(unit->ballistaEntry);
    if (entry && entry->kind == kTrapBallista) continue;
    LogWarning("suspend save: unit %d rides trap entry %d, which is no ballista; dismounted", id,
               unit->ballistaEntry);
    unit->state &= ~kUnitOnBallista;
    unit->ballistaEntry = 0;
  }
}

// Built from single bytes, low byte first, so the address need not be even.
uint16_t Load16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
void Store16(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// ---- The 52-byte unit ----

void PackSuspendUnit(const MapUnit* unit, uint8_t destination[kSuspendUnitBytes]) {
  // An empty slot stays all zero, and the zero character byte is what UnpackSuspendUnit takes as
  // empty.
  std::memset(destination, 0, kSuspendUnitBytes);
  if (!unit->character) return;
  destination[kSuspendCharacterByte] = static_cast<uint8_t>(unit->character->number);
  destination[kClassByte] = static_cast<uint8_t>(UnitClassNumber(unit));
  // The script needs only seven bits, which leaves the top one for status bit 3: script 5 with
  // that bit set gives 0x85.
  destination[kAi1ScriptByte] =
      static_cast<uint8_t>((unit->status >> kStatusBit3 & 1) << 7 | (unit->ai1Script & kLow7));
  destination[kRescueByte] = unit->rescue;
  std::memcpy(destination + kStateByte, &unit->state, sizeof unit->state);
  for (int i = 0; i < 3; ++i) {
    // Mark bits 1-2, 3-4 and 5-6 ride above the 14-bit items 0, 1 and 2, and bit 0 goes into the
    // ballista byte. Marks of 0x5B give 1, 3 and 2 for the three items and 1 for the ballista
    // byte.
    const uint32_t marks = unit->supportMarks >> (1 + 2 * i) & 3;
    Store16(destination + kItemWordsByte + 2 * i, (unit->items[i] & 0x3FFFu) | marks << kPackedItemBits);
  }
  destination[kMaxHpByte] = static_cast<uint8_t>(unit->maxHp);
  destination[kHpByte] = static_cast<uint8_t>(unit->hp);
  // Seven bits all set, 127, stand for kUnpackedNone, which unpacking puts back.
  destination[kExpByte] = static_cast<uint8_t>(unit->exp & kLow7);
  destination[kFlagsByte] = unit->aiFlags;
  std::memcpy(destination + kSuspendWeaponExpByte, unit->weaponExp, kWeaponTypeCount);
  std::memcpy(destination + kSuspendSupportsByte, unit->supports, kSupportSlots);
  destination[kAiPlacesByte] = unit->ai1Position;
  destination[kAiPlacesByte + 1] = unit->ai2Script;
  destination[kAiPlacesByte + 2] = unit->ai2Position;

  uint8_t* stats = destination + kPackedStatsByte;
  for (const StatField& field : kStatFields) {
    WriteBitField(stats, field.first, field.width, static_cast<uint32_t>(unit->*field.member));
  }
  WriteBitField(stats, kXFirst, kCoordinateBits, unit->x);
  WriteBitField(stats, kYFirst, kCoordinateBits, unit->y);
  for (int group = 0; group < kStatusGroups; ++group) {
    WriteBitField(stats, kStatusFirst + 3 * group, 3, unit->status >> (4 * group) & 7);
  }
  uint8_t* items = destination + kPackedItemsByte;
  // These two items fill the field to its last bit, which is why the support marks ride only with
  // items 0 to 2.
  WriteBitField(items, 0, kMoveBonusBits, static_cast<uint32_t>(unit->moveBonus));
  WriteBitField(items, kMoveBonusBits, kPackedItemBits, unit->items[3]);
  WriteBitField(items, kMoveBonusBits + kPackedItemBits, kPackedItemBits, unit->items[4]);

  destination[kBallistaByte] =
      static_cast<uint8_t>((unit->supportMarks & 1) << 7 | (unit->ballistaEntry & kLow7));
  destination[kAiCounterByte] = unit->aiCounter;
  Store16(destination + kAiWordByte, unit->aiWord);
}

void UnpackSuspendUnit(const uint8_t source[kSuspendUnitBytes], MapUnit* unit) {
  // Wiping first leaves an empty slot clean and clears whatever the 52 bytes do not carry.
  WipeUnitRecord(unit);
  if (source[kSuspendCharacterByte] == 0) return;
  // The record holds numbers, not pointers, so the character and class sheets are looked up again.
  unit->character = CharacterSheetOf(source[kSuspendCharacterByte]);
  unit->unitClass = ClassSheetOf(source[kClassByte]);
  unit->ai1Script = source[kAi1ScriptByte] & kLow7;
  // Status is gathered in a local: bit 3 from here, the four groups from the packed stats further
  // down, then stored once.
  uint16_t status = static_cast<uint16_t>((source[kAi1ScriptByte] >> 7) << kStatusBit3);
  unit->rescue = source[kRescueByte];
  std::memcpy(&unit->state, source + kStateByte, sizeof unit->state);
  uint8_t marks = static_cast<uint8_t>(source[kBallistaByte] >> 7);
  for (int i = 0; i < 3; ++i) {
    const uint16_t word = Load16(source + kItemWordsByte + 2 * i);
    unit->items[i] = word & 0x3FFF;
    // Undoes the split made in packing: pairs 1, 3 and 2 with bit 0 set give 1 + 2 + 24 + 64 =
    // 0x5B.
    marks = static_cast<uint8_t>(marks | (word >> kPackedItemBits) << (1 + 2 * i));
  }
  unit->supportMarks = marks;
  unit->maxHp = static_cast<int8_t>(source[kMaxHpByte]);
  unit->hp = static_cast<int8_t>(source[kHpByte]);
  unit->exp = source[kExpByte] == kLow7 ? kUnpackedNone : source[kExpByte];
  unit->aiFlags = source[kFlagsByte];
  std::memcpy(unit->weaponExp, source + kSuspendWeaponExpByte, kWeaponTypeCount);
  std::memcpy(unit->supports, source + kSuspendSupportsByte, kSupportSlots);
  unit->ai1Position = source[kAiPlacesByte];
  unit->ai2Script = source[kAiPlacesByte + 1];
  unit->ai2Position = source[kAiPlacesByte + 2];

  const uint8_t* stats = source + kPackedStatsByte;
  for (const StatField& field : kStatFields) {
    unit->*field.member = static_cast<int8_t>(ReadBitField(stats, field.first, field.width));
  }
  const uint32_t x = ReadBitField(stats, kXFirst, kCoordinateBits);
  const uint32_t y = ReadBitField(stats, kYFirst, kCoordinateBits);
  // One of the 64 values six bits can hold is given up to mean no place on the map, so it must be
  // widened again here.
  unit->x = x == kPackedNoCoordinate ? kUnpackedNone : static_cast<uint8_t>(x);
  unit->y = y == kPackedNoCoordinate ? kUnpackedNone : static_cast<uint8_t>(y);
  for (int group = 0; group < kStatusGroups; ++group) {
    status = static_cast<uint16_t>(status | ReadBitField(stats, kStatusFirst + 3 * group, 3) << (4 * group));
  }
  unit->status = status;
  const uint8_t* items = source + kPackedItemsByte;
  unit->moveBonus = static_cast<int8_t>(ReadBitField(items, 0, kMoveBonusBits));
  unit->items[3] = static_cast<uint16_t>(ReadBitField(items, kMoveBonusBits, kPackedItemBits));
  unit->items[4] =
      static_cast<uint16_t>(ReadBitField(items, kMoveBonusBits + kPackedItemBits, kPackedItemBits));
  unit->ballistaEntry = source[kBallistaByte] & kLow7;
  unit->aiCounter = source[kAiCounterByte];
  unit->aiWord = Load16(source + kAiWordByte);
}

// ---- Saving and resuming ----

bool IsNewerSuspendInBlockB() { return IsSaveRamPresent() && HeaderByte99() == 1; }

// Does nothing while kPlayStateSuspendOff is set, for an entry other than 3 or without save
// memory.
void SaveSuspendedGame(int entry) {
  if (entry != kSuspendBlockA || (gPlayState.flags & kPlayStateSuspendOff) || !IsSaveRamPresent()) return;
  SaveHeader header{};
  ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header);
  // Toggle 1 names block B as newer, so block A is written; toggle 0 sends the save to block B.
  // The newer suspend is not touched.
  const int block = header.suspendToggle == 1 ? 0 : 1;  // the older one
  const uint32_t base = BlockAddress(block);

  // The frame counter lives outside the play state, so it must be copied in before the play state
  // is written.
  gPlayState.savedPlayFrames = PlayFrameCounter();
  WriteSaveRamVerified(&gPlayState, base, sizeof gPlayState);
  // Has to run before gActionData is written, so that the captured random state goes out with it.
  CaptureActionRandomState();
  WriteSaveRamVerified(&gActionData, base + kSuspendActionOffset, sizeof gActionData);

  ReportUnsavedUnits();
  uint8_t* buffer = SharedWorkBuffer();
  static_assert(kSuspendUnitBytes * (kSuspendEnemyUnits + kSuspendOtherUnits) <= kSharedWorkBufferSize);
  // The work buffer serves twice, so the player units must reach save memory before the enemy
  // units are packed over them.
  PackUnits(kFirstPlayerId, kSuspendPlayerUnits, buffer);
  WriteSaveRam(buffer, base + kSuspendPlayerUnitsOffset, kSuspendUnitBytes * kSuspendPlayerUnits);
  PackUnits(kFirstEnemyId, kSuspendEnemyUnits, buffer);
  // The other units follow the enemies directly, and both go out in one write: 60 units of 52
  // bytes are 3120, which ends exactly at the traps, 2848 + 3120 = 5968.
  PackUnits(kFirstOtherId, kSuspendOtherUnits, buffer + kSuspendUnitBytes * kSuspendEnemyUnits);
  WriteSaveRam(buffer, base + kSuspendArmyUnitsOffset,
               kSuspendUnitBytes * (kSuspendEnemyUnits + kSuspendOtherUnits));

  WriteSaveRamVerified(PermanentEventFlagsBase(), base + kSuspendPermanentFlagsOffset,
                       kPermanentEventFlagsSize);
  WriteSaveRamVerified(ChapterEventFlagsBase(), base + kSuspendChapterFlagsOffset, kChapterEventFlagsSize);
  uint8_t convoy[kPackedConvoyBytes];
  PackConvoy(convoy);
  WriteSaveRamVerified(convoy, base + kSuspendConvoyOffset, sizeof convoy);
  SaveCharacterRecords(base + kSuspendCharacterRecordsOffset);
  SaveChapterClearRecords(base + kSuspendChapterRecordsOffset);
  WriteSaveRamVerified(gTrapList, base + kSuspendTrapsOffset, sizeof gTrapList);
  uint8_t hidden[16];
  SaveHiddenMenuItems(hidden);
  WriteSaveRamVerified(hidden, base + kSuspendHiddenMenuOffset, sizeof hidden);
  WriteWorldMapSaveBlock(base + kSuspendWorldMapOffset, &GetWorldMapState());
  uint8_t best[kBestPlayRecordsBytes];
  SaveBestPlayRecords(best);
  WriteSaveRamVerified(best, base + kSuspendBestPlayRecordsOffset, sizeof best);
  uint8_t record[kPlayRecordBytes];
  SavePlayRecordToSuspend(record);
  WriteSaveRamVerified(record, base + kSuspendPlayRecordOffset, sizeof record);
  const uint32_t counter = GetEventCounter();
  WriteSaveRamVerified(&counter, base + kSuspendEventCounterOffset, sizeof counter);

  SaveBlockInfo info{};
  info.magic = kSaveVersion;
  info.kind = kSaveKindSuspend;
  // The entry carries the checksum of the block, so it may be written only after all the contents.
  // Until then the old entry stands, and its checksum does not fit a half-written block.
  WriteSaveBlockInfo(&info, kSuspendBlockA + block);

  gMapScreenState.resumed = 0;
  // Flipped only when the block and its entry are complete; a save cut short before this leaves
  // the header still naming the previous suspend as newer.
  header.suspendToggle = !header.suspendToggle;
  // The plain writer will do because only byte 99 changed, which the header checksum does not
  // cover.
  WriteSaveHeaderPlain(&header);
}

bool IsSuspendSaveValid(int entry) {
  gSelectedSuspendBlock = kNoSuspendBlock;
  if (entry != kSuspendBlockA || !IsSaveRamPresent()) return false;
  const int newer = HeaderByte99() == 1 ? 1 : 0;
  // Only the newest sound block counts: a newer one made on an extra map
  // that is gone means no suspend at all, not the older one.
  for (int block : {newer, 1 - newer}) {
    // A newer block that is torn or invalid is passed over here, and the loop goes on to the older
    // one.
    if (!IsSaveBlockInPlace(kSuspendBlockA + block, kSaveKindSuspend)) continue;
    if (!IsBlockResumable(block)) return false;
    gSelectedSuspendBlock = static_cast<uint8_t>(block);
    return true;
  }
  return false;
}

// Also selects the block, as a side effect of the check; when the check fails, out is left as it
// was.
bool ReadSuspendPlayState(int entry, PlayState* out) {
  if (!IsSuspendSaveValid(entry)) return false;
  return ReadSaveRam(BlockAddress(gSelectedSuspendBlock), out, sizeof *out);
}

bool IsScriptedStrikeListTrusted(const void* list) {
  // Null means there is no list to follow, so it is accepted.
  if (!list) return true;
  const uintptr_t at = reinterpret_cast<uintptr_t>(list);
  if (at % kStrikeListAlignment != 0) return false;
  // An event's own records, or a list in the ROM.
  const uintptr_t recordsStart = reinterpret_cast<uintptr_t>(gScriptedStrikeRecords);
  const uintptr_t recordsEnd = recordsStart + sizeof gScriptedStrikeRecords;
  // An address inside the records is settled here and does not reach the ROM test. Comparing the
  // room left, rather than adding 28 to the address, cannot wrap: a list starting 24 bytes before
  // the end is refused.
  if (at >= recordsStart && at < recordsEnd) return recordsEnd - at >= kStrikeListBytes;
  const uintptr_t romEnd = kRomBase + InstalledRomSize();
  return at >= kRomBase && at < romEnd && romEnd - at >= kStrikeListBytes;
}

void LoadSuspendedGame(int entry) {
  // The no-block value 127 fails the second test. The block's checksum is not tested again, so the
  // selection must be fresh.
  if (entry != kSuspendBlockA || gSelectedSuspendBlock > 1) return;
  const uint32_t base = BlockAddress(gSelectedSuspendBlock);
  // A failed read returns before the units, flags and records of the running game are replaced.
  if (!ReadSaveRam(base, &gPlayState, sizeof gPlayState)) return;
  PlayFrameCounter() = gPlayState.savedPlayFrames;
  ReadSaveRam(base + kSuspendActionOffset, &gActionData, sizeof gActionData);
  // The pointer comes back as raw bytes from save memory, so it is checked before anything can
  // follow it.
  if (!IsScriptedStrikeListTrusted(gActionData.scriptedStrikes)) {
    LogWarning("suspend save: strike list pointer %p is not in the ROM; cleared",
               static_cast<const void*>(gActionData.scriptedStrikes));
    gActionData.scriptedStrikes = nullptr;
  }
  // Takes back what CaptureActionRandomState put away, so gActionData must be loaded by now.
  RestoreActionRandomState();

  // Slots the block does not keep would otherwise hold units of the game that was running.
  WipeAllUnitRecords();
  uint8_t* buffer = SharedWorkBuffer();
  ReadSaveRam(base + kSuspendPlayerUnitsOffset, buffer, kSuspendUnitBytes * kSuspendPlayerUnits);
  UnpackUnits(buffer, kFirstPlayerId, kSuspendPlayerUnits);
  ReadSaveRam(base + kSuspendArmyUnitsOffset, buffer,
              kSuspendUnitBytes * (kSuspendEnemyUnits + kSuspendOtherUnits));
  UnpackUnits(buffer, kFirstEnemyId, kSuspendEnemyUnits);
  // The split must match the one used in saving: the other units start after 50 enemies, at byte
  // 2600 of the buffer.
  UnpackUnits(buffer + kSuspendUnitBytes * kSuspendEnemyUnits, kFirstOtherId, kSuspendOtherUnits);

  LoadCharacterRecords(base + kSuspendCharacterRecordsOffset);
  LoadChapterClearRecords(base + kSuspendChapterRecordsOffset);
  uint8_t convoy[kPackedConvoyBytes];
  // The convoy is unpacked only after a successful read, as the local buffer holds nothing
  // meaningful otherwise; the same goes for the other local copies below.
  if (ReadSaveRam(base + kSuspendConvoyOffset, convoy, sizeof convoy)) UnpackConvoy(convoy);
  ReadSaveRam(base + kSuspendPermanentFlagsOffset, PermanentEventFlagsBase(), kPermanentEventFlagsSize);
  ReadSaveRam(base + kSuspendChapterFlagsOffset, ChapterEventFlagsBase(), kChapterEventFlagsSize);
  ReadSaveRam(base + kSuspendTrapsOffset, gTrapList, sizeof gTrapList);
  // Must follow both the units and the trap list; run earlier, it would judge mounted units by the
  // old traps.
  DismountUnitsWithoutBallista();
  uint8_t hidden[16];
  if (ReadSaveRam(base + kSuspendHiddenMenuOffset, hidden, sizeof hidden)) LoadHiddenMenuItems(hidden);
  UnpackWorldMapState(base + kSuspendWorldMapOffset, &GetWorldMapState());
  uint8_t best[kBestPlayRecordsBytes];
  if (ReadSaveRam(base + kSuspendBestPlayRecordsOffset, best, sizeof best)) LoadBestPlayRecords(best);
  uint8_t record[kPlayRecordBytes];
  if (ReadSaveRam(base + kSuspendPlayRecordOffset, record, sizeof record)) LoadPlayRecordFromSuspend(record);
  uint32_t counter;
  if (ReadSaveRam(base + kSuspendEventCounterOffset, &counter, sizeof counter)) SetEventCounter(counter);

  uint32_t bonus = 0;
  // The bonus word and the records address come from the game slot the play belongs to, not from
  // the suspend block. A slot number out of range skips both, and the bonus word is then set to 0.
  if (gPlayState.slot < kGameSlotCount) {
    const uint32_t slot = GetSaveBlockAddress(gPlayState.slot);
    ReadSaveRam(slot + kSlotBonusWordOffset, &bonus, sizeof bonus);
    SetSlotAddressOfRecords(slot + kSlotCharacterRecordsOffset);
  }
  SetSaveExtraWord(bonus);
}
