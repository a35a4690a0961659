/*
 * Saves, loads, starts, copies and drops the game slots in save memory, and packs units and the
 * convoy into the bit fields they use. A slot is a set of parts at fixed offsets from its base, on
 * which SaveGame, LoadGameKeepingSuspend and InitNewGameSave must agree. The directory entry is
 * written after the parts. The functions that read a slot for display first ask
 * IsSaveBlockInPlace, which checks the entry and every unit record; the load functions do not
 * repeat that check, so it belongs before the call.
 */
#include "rules/save/game_slots.h"

#include <cstring>

#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "events/event_flags.h"
#include "flow/new_game.h"
#include "flow/world_map.h"
#include "port/core/log.h"
#include "rules/convoy.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/save/world_map_save.h"
#include "rules/unit_table.h"

namespace {

struct SavedField {
  int first;
  int width;
};

// These positions are the stored format, so moving one makes existing saves read wrongly. Class to
// y fill bits 0 to 30, the eight state bits follow at 31 to 38, and the stats fill bits 50 to 89,
// right up to the items.
constexpr SavedField kClass = {0, 7};
constexpr SavedField kLevel = {7, 5};
constexpr SavedField kExp = {12, 7};
constexpr SavedField kX = {19, 6};
constexpr SavedField kY = {25, 6};
constexpr SavedField kMaxHp = {44, 6};
constexpr SavedField kStats[] = {{50, 5}, {55, 5}, {60, 5}, {65, 5}, {70, 5}, {75, 5}, {80, 5}, {85, 5}};
constexpr int kStateBitsFirst = 31;
constexpr int kItemsFirst = 90;
// From here on the form uses whole bytes. The items start at bit 90 and must end before bit 160,
// where byte 20 begins, because the character byte is written after them and would overwrite their
// last bits.
constexpr int kCharacterByte = 20;
constexpr int kWeaponExpByte = 21;
constexpr int kSupportsByte = 29;

// State bits the form keeps, in bit order from 31, and what each reads back as.
struct SavedState {
  uint32_t saved;
  uint32_t restored;
};
// Entry i is stored in bit 31 + i, so the order is part of the format. The first two states come
// back with bit 0 added: a unit saved with 0x4 is loaded with 0x5.
constexpr SavedState kSavedStates[] = {
    {0x4, 0x5},       {0x8, 0x9},         {0x4000, 0x4000},       {0x8000, 0x8000},
    {0x2000, 0x2000}, {0x10000, 0x10000}, {0x2000000, 0x2000000}, {0x200000, 0x200000},
};

// Seven bits reach 127, and 100 and above read back as no value: an experience byte of 255 is
// packed as 127 and becomes kUnpackedNone.
constexpr uint32_t kExpLimit = 100;

// The stats and bonuses, in the order of kStats.
int8_t MapUnit::*const kStatMembers[] = {&MapUnit::power,    &MapUnit::skill,      &MapUnit::speed,
                                         &MapUnit::defense,  &MapUnit::resistance, &MapUnit::luck,
                                         &MapUnit::conBonus, &MapUnit::moveBonus};

}  // namespace

void PackSavedUnit(const MapUnit* unit, uint8_t destination[kSavedUnitBytes]) {
  std::memset(destination, 0, kSavedUnitBytes);
  // The record stays all zero, and its character byte of 0 is what UnpackSavedUnit takes as the
  // sign of an empty place.
  if (!unit->character) return;
  auto put = [&](SavedField field, uint32_t value) {
    WriteBitField(destination, field.first, field.width, value);
  };
  put(kClass, static_cast<uint32_t>(UnitClassNumber(unit)));
  put(kLevel, static_cast<uint32_t>(unit->level));
  put(kExp, unit->exp & 0x7Fu);
  put(kX, unit->x);
  put(kY, unit->y);
  for (int i = 0; i < 8; ++i) {
    WriteBitField(destination, kStateBitsFirst + i, 1, (unit->state & kSavedStates[i].saved) != 0);
  }
  put(kMaxHp, static_cast<uint32_t>(unit->maxHp));
  for (int i = 0; i < 8; ++i) put(kStats[i], static_cast<uint32_t>(unit->*kStatMembers[i]));
  for (int i = 0; i < kUnitItemSlots; ++i) {
    WriteBitField(destination, kItemsFirst + kPackedItemBits * i, kPackedItemBits, unit->items[i]);
  }
  destination[kCharacterByte] = static_cast<uint8_t>(unit->character->number);
  std::memcpy(destination + kWeaponExpByte, unit->weaponExp, kWeaponTypeCount);
  std::memcpy(destination + kSupportsByte, unit->supports, kSupportSlots);
}

void UnpackSavedUnit(const uint8_t source[kSavedUnitBytes], MapUnit* unit) {
  // Wipes before the test, so that an empty saved record also clears the unit that was here, and
  // so that fields the form does not carry keep their wiped values.
  WipeUnitRecord(unit);
  if (source[kCharacterByte] == 0) return;
  auto get = [&](SavedField field) { return ReadBitField(source, field.first, field.width); };
  unit->character = CharacterSheetOf(source[kCharacterByte]);
  unit->unitClass = ClassSheetOf(static_cast<int>(get(kClass)));
  unit->level = static_cast<int8_t>(get(kLevel));
  const uint32_t exp = get(kExp);
  unit->exp = exp >= kExpLimit ? kUnpackedNone : static_cast<uint8_t>(exp);
  const uint32_t x = get(kX);
  const uint32_t y = get(kY);
  unit->x = x == kPackedNoCoordinate ? kUnpackedNone : static_cast<uint8_t>(x);
  unit->y = y == kPackedNoCoordinate ? kUnpackedNone : static_cast<uint8_t>(y);
  for (int i = 0; i < 8; ++i) {
    if (ReadBitField(source, kStateBitsFirst + i, 1)) unit->state |= kSavedStates[i].restored;
  }
  unit->maxHp = static_cast<int8_t>(get(kMaxHp));
  // The form has no current HP, so a unit comes back from a game slot at full health.
  unit->hp = unit->maxHp;
  for (int i = 0; i < 8; ++i) unit->*kStatMembers[i] = static_cast<int8_t>(get(kStats[i]));
  for (int i = 0; i < kUnitItemSlots; ++i) {
    unit->items[i] =
        static_cast<uint16_t>(ReadBitField(source, kItemsFirst + kPackedItemBits * i, kPackedItemBits));
  }
  std::memcpy(unit->weaponExp, source + kWeaponExpByte, kWeaponTypeCount);
  std::memcpy(unit->supports, source + kSupportsByte, kSupportSlots);
}

// ---- Convoy ----

namespace {

// One whole byte per item comes first and the uses follow in six bits each, so the uses of entry i
// start at bit 8 * kConvoySize + 6 * i.
constexpr int kConvoyUsesFirstBit = 8 * kConvoySize;
constexpr int kConvoyUseBits = 6;

}  // namespace

void PackConvoy(uint8_t out[kPackedConvoyBytes]) {
  std::memset(out, 0, kPackedConvoyBytes);
  for (int i = 0; i < kConvoySize; ++i) {
    out[i] = static_cast<uint8_t>(gConvoy[i]);
    // An entry of 0x1E05 puts 0x05 in byte i and 0x1E, 30 uses, in the bit field; unpacking gives
    // 5 | 30 << 8, which is 0x1E05 again. Bits 14 and 15 of an entry are not kept.
    WriteBitField(out, kConvoyUsesFirstBit + kConvoyUseBits * i, kConvoyUseBits, gConvoy[i] >> 8 & 0x3F);
  }
}

void UnpackConvoy(const uint8_t packed[kPackedConvoyBytes]) {
  for (int i = 0; i < kConvoySize; ++i) {
    const uint32_t uses = ReadBitField(packed, kConvoyUsesFirstBit + kConvoyUseBits * i, kConvoyUseBits);
    gConvoy[i] = static_cast<uint16_t>(packed[i] | uses << 8);
  }
}

// ---- Game slots ----

namespace {

constexpr int kGameSlotKind = kSaveKindGameSlot;
constexpr int kZeroBytesAtNewGame = 36;  // the world map's random state and the 28 bytes after it
constexpr int kFlag138 = 138;

// The slot bonus word held in memory (subsystem 9 owns its meaning).
uint32_t gSaveExtraWord;

bool IsGameSlot(int slot) { return slot >= 0 && slot < kGameSlotCount; }

uint32_t SlotAddress(int slot) { return GetSaveBlockAddress(slot); }

// Callers write the contents first and the entry last, so that a slot not used before is not
// listed while it is only partly written.
void WriteSlotEntry(int slot, int kind) {
  SaveBlockInfo info{};
  info.magic = kSaveVersion;
  info.kind = static_cast<uint8_t>(kind);
  WriteSaveBlockInfo(&info, slot);
}

uint32_t BlockSizeOfKind(int kind) { return kind == kSaveKindSuspend ? 8066 : kGameSlotBytes; }

// Blocks already reported as holding a unit without a class, so that a
// refused block is named once and not on every query.
uint32_t gReportedClasslessBlocks;

// The first unit record (a character with no class the game has) a resumed
// chapter could not draw, or -1. Records are read through the loaders' own
// unpacking so that the check and the load agree.
int FirstClasslessUnit(int index, int kind) {
  struct Run {
    uint32_t offset;
    int count;
  };
  const uint32_t base = GetSaveBlockAddress(index);
  const bool suspend = kind == kSaveKindSuspend;
  // A suspend block keeps player units and army units in two separate runs. A game slot has only
  // the first, so its second run has a count of 0. The record number counts on across both.
  const Run runs[] = {
      {suspend ? kSuspendPlayerUnitsOffset : kSlotUnitsOffset,
       suspend ? kSuspendPlayerUnits : kSavedPlayerUnits},
      {suspend ? kSuspendArmyUnitsOffset : 0, suspend ? kSuspendEnemyUnits + kSuspendOtherUnits : 0},
  };
  const int stride = suspend ? kSuspendUnitBytes : kSavedUnitBytes;
  int record = 0;
  for (const Run& run : runs) {
    for (int i = 0; i < run.count; ++i, ++record) {
      uint8_t bytes[kSuspendUnitBytes];
      // A record that cannot be read is reported like a bad one, so the block is refused.
      if (!ReadSaveRam(base + run.offset + static_cast<uint32_t>(stride * i), bytes, stride)) return record;
      MapUnit unit{};
      if (suspend) {
        UnpackSuspendUnit(bytes, &unit);
      } else {
        UnpackSavedUnit(bytes, &unit);
      }
      if (unit.character && !unit.unitClass) return record;
    }
  }
  return -1;
}

}  // namespace

bool IsSaveBlockInPlace(int index, int kind) {
  SaveBlockInfo info;
  if (!ReadSaveBlockInfo(&info, index)) return false;
  // The offset must name the very place this index stands for, because the loaders work from
  // GetSaveBlockAddress and not from the entry.
  if (info.kind != kind || SaveRamAddress(info.offset) != GetSaveBlockAddress(index) ||
      info.size != BlockSizeOfKind(kind)) {
    return false;
  }
  const int classless = FirstClasslessUnit(index, kind);
  const uint32_t bit = 1u << index;
  if (classless < 0) {
    // Forgets the report once the block is good, so that a later bad save in the same place is
    // named again.
    gReportedClasslessBlocks &= ~bit;
    return true;
  }
  if (!(gReportedClasslessBlocks & bit)) {
    LogWarning("save block %d: unit record %d has no class; the block is not used", index, classless);
    gReportedClasslessBlocks |= bit;
  }
  return false;
}

bool PlayStateHasProgress(const PlayState& state) {
  return (state.flags & kPlayStateCompleted) != 0 || state.chapter != 0;
}

bool IsHardMode() { return (gPlayState.flags & kPlayStateHard) != 0; }

uint32_t GetSaveExtraWord() { return gSaveExtraWord; }
void SetSaveExtraWord(uint32_t value) { gSaveExtraWord = value; }

void SaveGame(int slot) {
  if (!IsGameSlot(slot)) return;
  const uint32_t base = SlotAddress(slot);
  InvalidateSaveBlock(kSuspendBlockA);
  // The slot number and the clock are set before the play state is written, because loading
  // restores the frame counter from savedPlayFrames.
  gPlayState.slot = static_cast<uint8_t>(slot);
  gPlayState.savedPlayFrames = PlayFrameCounter();
  WriteSaveRamVerified(&gPlayState, base, sizeof gPlayState);

  uint8_t packed[kSavedUnitBytes];
  // Unit slots count from 1 and saved places from 0. Empty places are written too, or units of the
  // save before would remain in them.
  for (int i = 0; i < kSavedPlayerUnits; ++i) {
    PackSavedUnit(UnitBySlot(1 + i), packed);
    WriteSaveRamVerified(packed, base + kSlotUnitsOffset + kSavedUnitBytes * static_cast<uint32_t>(i),
                         kSavedUnitBytes);
  }

  SaveHeader header;
  // The characters seen are kept in the save header and not in the slot. If the header cannot be
  // read, the slot is still saved and only these marks are skipped.
  if (ReadSaveHeader(&header)) {
    for (int i = 0; i < kSavedPlayerUnits; ++i) {
      SetCharacterSeenBit(UnitCharacterNumber(UnitBySlot(1 + i)), &header);
    }
    WriteSaveHeader(&header);
  }

  uint8_t random[8] = {};
  CopyWorldMapRandomCaptureOut(&GetWorldMapState(), random);
  WriteSaveRamVerified(random, base + kSlotWorldMapRandomOffset, sizeof random);
  uint8_t convoy[kPackedConvoyBytes];
  PackConvoy(convoy);
  WriteSaveRamVerified(convoy, base + kSlotConvoyOffset, sizeof convoy);
  SaveCharacterRecords(base + kSlotCharacterRecordsOffset);
  SaveChapterClearRecords(base + kSlotChapterRecordsOffset);
  SetSlotAddressOfRecords(base + kSlotCharacterRecordsOffset);
  WriteSaveRamVerified(&gSaveExtraWord, base + kSlotBonusWordOffset, sizeof gSaveExtraWord);
  WriteSaveRamVerified(PermanentEventFlagsBase(), base + kSlotPermanentFlagsOffset, kPermanentEventFlagsSize);
  WriteWorldMapSaveBlock(base + kSlotWorldMapOffset, &GetWorldMapState());
  uint8_t best[kBestPlayRecordsBytes];
  SaveBestPlayRecords(best);
  WriteSaveRamVerified(best, base + kSlotBestPlayRecordsOffset, sizeof best);

  WriteSlotEntry(slot, kGameSlotKind);
  SetLastSaveSlot(slot);
}

void LoadGame(int slot) {
  if (!IsGameSlot(slot)) return;
  InvalidateSaveBlock(kSuspendBlockA);
  LoadGameKeepingSuspend(slot);
}

void LoadGameKeepingSuspend(int slot) {
  if (!IsGameSlot(slot)) return;
  const uint32_t base = SlotAddress(slot);
  ReadSaveRam(base, &gPlayState, sizeof gPlayState);
  PlayFrameCounter() = gPlayState.savedPlayFrames;
  // The stored number can be another slot's, because CopyGameSlot copies the bytes unchanged: slot
  // 2 copied from slot 0 still says 0, and the play state would name slot 0 while slot 2 is
  // played.
  gPlayState.slot = static_cast<uint8_t>(slot);

  // Clears the whole table, because the loop below fills only the player places and other units
  // would stay from the game before.
  WipeAllUnitRecords();
  uint8_t packed[kSavedUnitBytes];
  for (int i = 0; i < kSavedPlayerUnits; ++i) {
    ReadSaveRam(base + kSlotUnitsOffset + kSavedUnitBytes * static_cast<uint32_t>(i), packed,
                kSavedUnitBytes);
    UnpackSavedUnit(packed, UnitBySlot(1 + i));
  }

  uint8_t random[8];
  if (ReadSaveRam(base + kSlotWorldMapRandomOffset, random, sizeof random))
    CopyWorldMapRandomCaptureIn(&GetWorldMapState(), random);
  uint8_t convoy[kPackedConvoyBytes];
  // The buffer has no contents of its own, so it is unpacked only after a good read; otherwise the
  // convoy in memory stays as it was.
  if (ReadSaveRam(base + kSlotConvoyOffset, convoy, sizeof convoy)) UnpackConvoy(convoy);
  ReadSaveRam(base + kSlotPermanentFlagsOffset, PermanentEventFlagsBase(), kPermanentEventFlagsSize);
  LoadCharacterRecords(base + kSlotCharacterRecordsOffset);
  LoadChapterClearRecords(base + kSlotChapterRecordsOffset);
  // Mended: the records' slot address follows the loaded slot, so that a
  // loss lands in the slot being played and not in the last one started.
  SetSlotAddressOfRecords(base + kSlotCharacterRecordsOffset);
  ReadSaveRam(base + kSlotBonusWordOffset, &gSaveExtraWord, sizeof gSaveExtraWord);
  UnpackWorldMapState(base + kSlotWorldMapOffset, &GetWorldMapState());
  uint8_t best[kBestPlayRecordsBytes];
  if (ReadSaveRam(base + kSlotBestPlayRecordsOffset, best, sizeof best)) LoadBestPlayRecords(best);
  SetLastSaveSlot(slot);
}

// Sets up the fresh game in memory and then writes it to the slot. Route 0 keeps the route held
// before the reset, and a negative difficultyBit takes the setting from the options.
void InitNewGameSave(int slot, bool hardMode, int route, int difficultyBit) {
  if (slot != kNoGameSlot && !IsGameSlot(slot)) return;
  const uint32_t keptOptions = GameOptions();
  const uint8_t keptRoute = gPlayState.route;
  PlayFrameCounter() = 0;
  if (difficultyBit < 0) difficultyBit = (keptOptions & kOptionDifficulty) ? 1 : 0;
  ResetPlayStateForNewGame(hardMode, difficultyBit);
  WipeAllUnitRecords();
  ClearConvoy();
  ClearPermanentEventFlags();
  InvalidateSaveBlock(kSuspendBlockA);

  uint8_t* packedWord = gPlayState.packedWord;
  WriteBitField(packedWord, kPackedBit8, 1, 0);
  WriteBitField(packedWord, kPackedEvaluationFirst, kPackedEvaluationWidth, 0);
  std::memset(gPlayState.playRankHistory, 0, sizeof gPlayState.playRankHistory);
  gPlayState.route = route != 0 ? static_cast<uint8_t>(route) : keptRoute;
  WriteBitField(packedWord, kPackedNewGameBit, 1, 1);
  WriteBitField(packedWord, kPackedExtraMapIdFirst, kPackedExtraMapIdWidth, 0);
  std::memset(gPlayState.playerName, 0, sizeof gPlayState.playerName);
  gPlayState.chapter = 0;
  gPlayState.playThroughId = static_cast<uint8_t>(NewPlayThroughId());
  gPlayState.slot = static_cast<uint8_t>(slot);
  WriteBitField(packedWord, kPackedClearMarksFirst, kPackedClearMarksWidth,
                static_cast<uint32_t>(CountHeaderClearMarks()));

  gSaveExtraWord = 0;
  if (slot == kNoGameSlot) {
    // The fresh game stays in memory; the caller saves it where it chooses.
    ClearPlayRecords();
    return;
  }
  const uint32_t base = SlotAddress(slot);
  WriteSaveRamVerified(&gPlayState, base, sizeof gPlayState);
  WriteSaveRamVerified(&gSaveExtraWord, base + kSlotBonusWordOffset, sizeof gSaveExtraWord);
  const uint8_t zeroUnit[kSavedUnitBytes] = {};
  // Zero records load as empty places, because UnpackSavedUnit stops at a character byte of 0.
  for (int i = 0; i < kSavedPlayerUnits; ++i) {
    WriteSaveRamVerified(zeroUnit, base + kSlotUnitsOffset + kSavedUnitBytes * static_cast<uint32_t>(i),
                         kSavedUnitBytes);
  }
  const uint8_t zero[kZeroBytesAtNewGame] = {};
  WriteSaveRamVerified(zero, base + kSlotWorldMapRandomOffset, sizeof zero);
  uint8_t convoy[kPackedConvoyBytes];
  PackConvoy(convoy);
  WriteSaveRamVerified(convoy, base + kSlotConvoyOffset, sizeof convoy);
  ResetPlayRecords(base);
  WriteSaveRamVerified(PermanentEventFlagsBase(), base + kSlotPermanentFlagsOffset, kPermanentEventFlagsSize);
  WriteBlankWorldMapSaveBlock(base + kSlotWorldMapOffset);
  const uint8_t noRecords[kBestPlayRecordsBytes] = {};
  WriteSaveRamVerified(noRecords, base + kSlotBestPlayRecordsOffset, sizeof noRecords);
  WriteSlotEntry(slot, kGameSlotKind);

  SetLastSaveSlot(slot);
}

void CopyGameSlot(int from, int to) {
  if (!IsGameSlot(from) || !IsGameSlot(to)) return;
  static_assert(kGameSlotBytes <= kSharedWorkBufferSize);
  // The copy goes through the shared work buffer, whose contents are lost. A failed read returns
  // before the target slot is touched.
  uint8_t* buffer = SharedWorkBuffer();
  if (!ReadSaveRam(SlotAddress(from), buffer, kGameSlotBytes)) return;
  WriteSaveRamVerified(buffer, SlotAddress(to), kGameSlotBytes);
  WriteSlotEntry(to, kGameSlotKind);
}

// Drops the slot, and the suspend save with it when that was made from the same slot, since it
// would otherwise resume a game whose slot is gone. A suspend save of another slot is kept.
void SelectValidSuspendBlock(int slot) {
  if (!IsGameSlot(slot)) return;
  if (IsSaveRamPresent()) {
    PlayState suspended;
    if (ReadSuspendPlayState(kSuspendBlockA, &suspended) && suspended.slot == slot) {
      InvalidateSaveBlock(kSuspendBlockA);
    }
  }
  InvalidateSaveBlock(slot);
}

bool ReadSavedPlayState(int entry, PlayState* out) {
  if (!IsGameSlot(entry) || !IsSaveBlockInPlace(entry, kGameSlotKind)) return false;
  return ReadSaveRam(SlotAddress(entry), out, sizeof *out);
}

bool ReadSavedWorldMapState(int entry, uint8_t out[kPackedWorldMapBytes]) {
  if (!IsGameSlot(entry) || !IsSaveBlockInPlace(entry, kGameSlotKind)) return false;
  return ReadSaveRam(SlotAddress(entry) + kSlotWorldMapOffset, out, kPackedWorldMapBytes);
}

bool SlotHasPermanentFlag138(int entry) {
  if (!IsGameSlot(entry) || !IsSaveBlockInPlace(entry, kGameSlotKind)) return false;
  // Reads into a local copy, so the flags of the running game stay as they are.
  uint8_t flags[kPermanentEventFlagsSize];
  if (!ReadSaveRam(SlotAddress(entry) + kSlotPermanentFlagsOffset, flags, sizeof flags)) return false;
  return IsPermanentFlagSetInBuffer(kFlag138, flags);
}
