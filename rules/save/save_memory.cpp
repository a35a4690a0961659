/*
 * Guards the game's save memory: a header, a table of checksummed blocks, and small auxiliary
 * records that each end in their own checksum. ProbeSaveRamWith must run first, because it
 * installs the access routines and decides whether save memory is present; until then reads and
 * writes through the wrappers are refused. InitSaveRamFirstTime then formats a memory whose header
 * fails its check and resets auxiliary records that fail theirs. Updates to the header and the
 * auxiliary records follow one path: read a copy, change it in memory, recompute the checksum and
 * write it back with verification. Block checks share one work buffer, whose contents they
 * overwrite.
 */
#include "rules/save/save_memory.h"

#include <cstring>

#include "engine/core/bit_field.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/graphics/numbers.h"
#include "events/event_quotes.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "rules/items.h"
#include "rules/save/extra_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/play_rank.h"
#include "rules/save/play_records.h"
#include "rules/unit_table.h"

namespace {

// The header's checksum covers its first 80 bytes only.
constexpr int kHeaderChecksummedHalfwords = 40;
constexpr uint16_t kSaveRamWaitBits = 0x3;
constexpr uint8_t kProbePattern[4] = {0x78, 0x56, 0x34, 0x12};
constexpr int kFormatChunk = 64;

// The support conversation table in the ROM: 16-byte entries led by the
// pair's two 16-bit character ids; 0xFFFF ends it.
constexpr uint16_t kSupportTableEnd = 0xFFFF;
constexpr int kViewedPairCount = 128;  // 32 header bytes of 2-bit levels

// Pairs that may not reach the third level, and the characters they shut
// out of it; {a, b} with a 0 entry ending the list.
struct ExclusivePair {
  uint32_t a;
  uint32_t b;
};
// The only pair names id 256 twice, so CheckPairTable returns 3 for any two ids below 256.
const ExclusivePair kExclusivePairs[] = {{256, 256}, {0, 0}};

// Indexed by SaveBlockInfo::kind; WriteSaveBlockInfo refuses other kinds except kSaveKindInvalid.
constexpr uint16_t kBlockSizeByKind[] = {3536, 8066, 2164, 3072};
// Indexed by block. The first three places are 3536 bytes apart (16360 + 3536 = 19896), exactly
// the size of kind 0, so a larger kind 0 would run into the next block. An 8066-byte block at 216
// ends at 8282, six bytes before the one at 8288.
constexpr uint16_t kBlockOffsets[kSaveBlockCount] = {16360, 19896, 23432, 216, 8288, 26968, 0x7400};

constexpr int kCompletedGameRecordsBytes = kCompletedGameRecordsBlockBytes;
// The checksum follows the bytes it covers. Six records of 24 bytes make 144, matching the indexes
// 0 to 5 that StoreCompletedGameRecord uses.
constexpr int kCompletedGameChecksumAt = 144;
constexpr int kHeardSongsBytes = kUnlockBitsBytes;
constexpr int kHeardSongsWords = 8;
constexpr int kPicturesSeenBytes = kSmallRecordBytes;
constexpr int kPicturesSeenWords = 4;
// The 16 entries of 20 bytes fill bytes 0 to 319, so the checksum comes directly after them.
constexpr int kBonusChecksumAt = 320;
constexpr int kBonusEntryCount = 16;
constexpr int kBonusEntryBytes = 20;

constexpr uint8_t kPlayStateGameCompleted = 0x20;

// Filled by ProbeSaveRamWith. Before that gSaveRamPresent is false, which keeps the wrappers from
// calling through it.
SaveRamRoutines gSaveRam;

// Whether the range lies in the 64 KB of save memory.
bool IsInSaveRam(uint32_t address, int length) {
  // The order of the tests matters: a negative length would turn into a huge unsigned number in
  // the cast, and an address below the base would wrap in the subtraction. A range that ends
  // exactly at the end of save memory passes.
  return length >= 0 && address >= kSaveRamBase &&
         address - kSaveRamBase + static_cast<uint32_t>(length) <= kSaveRamSize;
}

bool gSaveRamPresent;

// Copies single bytes, so neither address needs any alignment. The wait bits are set on each call,
// and the register's other bits are kept.
void ConsoleReadSaveRam(uint32_t source, void* destination, int length) {
  Reg16(kRegWaitControl) |= kSaveRamWaitBits;
  const uint8_t* from = ConsoleAddress<const uint8_t>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int i = 0; i < length; ++i) to[i] = from[i];
}

// Returns the address of the first differing byte, or 0 when all match: a difference at index 5
// gives destination + 5.
uint32_t ConsoleVerifySaveRam(const void* source, uint32_t destination, int length) {
  Reg16(kRegWaitControl) |= kSaveRamWaitBits;
  const uint8_t* from = static_cast<const uint8_t*>(source);
  const uint8_t* saved = ConsoleAddress<const uint8_t>(destination);
  for (int i = 0; i < length; ++i) {
    if (saved[i] != from[i]) return destination + static_cast<uint32_t>(i);
  }
  return 0;
}

void ConsoleWriteSaveRam(const void* source, uint32_t destination, int length) {
  Reg16(kRegWaitControl) |= kSaveRamWaitBits;
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = ConsoleAddress<uint8_t>(destination);
  for (int i = 0; i < length; ++i) to[i] = from[i];
  MarkSaveRamDirty();
}

uint16_t HeaderChecksum(const SaveHeader& header) {
  return SumPlusXorHalfwords(&header, kHeaderChecksummedHalfwords);
}

// Assembles the halfword from bytes, low byte first, so the saved layout depends on neither the
// host's byte order nor the pointer's alignment.
uint16_t Load16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
void Store16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Blocks other than the two special ones share kSaveVersion with the header, so changing that
// constant invalidates them together with the header.
uint32_t BlockMagic(int index) {
  if (index == kLinkArenaBlock) return kLinkArenaBlockMagic;
  if (index == kExtraMapBlock) return kExtraMapBlockMagic;
  return kSaveVersion;
}

// The checksum of `size` bytes at `offset` as save memory now holds them,
// read through the shared work buffer; 0 when they do not fit it. The sum
// reads one halfword even for 0 or 1 bytes, so that halfword is read from
// save memory too: an empty entry's checksum is that of the halfword at its
// offset, whatever the buffer held before.
uint32_t SavedBlockChecksum(uint32_t offset, int size) {
  // What the shared work buffer held is lost here, so a caller must not keep data in it across a
  // block check or a WriteSaveBlockInfo.
  if (size > kSharedWorkBufferSize) return 0;
  uint8_t* buffer = SharedWorkBuffer();
  if (!ReadSaveRam(SaveRamAddress(offset), buffer, size < 2 ? 2 : size)) return 0;
  return SumAndXorHalfwords(buffer, size);
}

bool VerifySaveBlockChecksum(const SaveBlockInfo& info) {
  // Sizes are tested before the comparison because SavedBlockChecksum returns 0 for a block too
  // large for the buffer, and a stored checksum of 0 would then count as a match.
  if (info.size > kSharedWorkBufferSize || info.offset + info.size > kSaveRamUsedSize) return false;
  return SavedBlockChecksum(info.offset, info.size) == info.checksum;
}

// Index of the pair in the support conversation table, -1 when absent.
// The table is read up to its end marker, but no further than the pairs the
// header can hold, so a ROM without the marker cannot run the scan away.
int SupportPairIndex(int characterA, int characterB) {
  // The index found here is also the place of the pair's level in the header, so a table in
  // another order would attach saved levels to the wrong pairs.
  const uint8_t* entry = ConsoleAddress<const uint8_t>(kSupportConversationTable);
  for (int index = 0; index < kViewedPairCount; ++index, entry += kSupportEntryBytes) {
    const uint16_t first = Load16(entry);
    if (first == kSupportTableEnd) return -1;
    const uint16_t second = Load16(entry + 2);
    if ((first == characterA && second == characterB) || (first == characterB && second == characterA))
      return index;
  }
  return -1;
}

// Four pairs share a byte, lowest bits first: pair 5 is in byte 1, bits 2 and 3. The pair must be
// within 0 to 127.
int ViewedLevel(const SaveHeader& header, int pair) {
  return header.supportsViewed[pair / 4] >> (2 * (pair % 4)) & 3;
}

// The buffer needs room for the data and the two checksum bytes after it. When the checksum
// differs, the buffer still holds the rejected data; when the read is refused, it is left
// untouched.
bool ReadAuxRecord(uint32_t offset, void* buffer, int dataHalfwords) {
  if (!ReadSaveRam(SaveRamAddress(offset), buffer, 2 * dataHalfwords + 2)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  return Load16(bytes + 2 * dataHalfwords) == SumPlusXorHalfwords(bytes, dataHalfwords);
}

// `buffer` holds `totalBytes`; the bytes after the checksum are written as 0
// whatever the caller left there.
void WriteAuxRecord(uint32_t offset, void* buffer, int dataHalfwords, int totalBytes) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  Store16(bytes + 2 * dataHalfwords, SumPlusXorHalfwords(bytes, dataHalfwords));
  std::memset(bytes + 2 * dataHalfwords + 2, 0, static_cast<size_t>(totalBytes - 2 * dataHalfwords - 2));
  WriteSaveRamVerified(bytes, SaveRamAddress(offset), totalBytes);
}

// All-zero data has checksum 0, so the record written here passes ReadAuxRecord as valid and
// empty. The local array limits totalBytes to kBonusRecordBytes.
void ResetAuxRecord(uint32_t offset, int dataHalfwords, int totalBytes) {
  uint8_t zero[kBonusRecordBytes] = {};
  WriteAuxRecord(offset, zero, dataHalfwords, totalBytes);
}

// Heard-songs pairs: marking one marks the other.
int LinkedSong(int song) {
  switch (song) {
    case 2: return 67;
    case 67: return 2;
    case 48: return 84;
    case 84: return 48;
    default: return -1;
  }
}

bool BitOfWords(const uint32_t* words, int n) { return words[n / 32] >> (n % 32) & 1; }
void SetBitOfWords(uint32_t* words, int n) { words[n / 32] |= 1u << (n % 32); }

// Through the slot loaders' own check, so that no slot counts here that
// they would refuse.
bool ReadSlotPlayState(int slot, PlayState* state) { return ReadSavedPlayState(slot, state); }

// Completed-game record fields.
constexpr int kRecValid = 0;
constexpr int kRecOverallRank = 1;
// They occupy bits 4, 7, 10, 13 and 16 onward and end just before the route at bit 19.
constexpr int kRecRankValues = 4;  // five 3-bit values
constexpr int kRecRoute = 19;
constexpr int kRecHardMode = 21;
constexpr int kRecNewGameBit = 22;
constexpr int kRecEvaluation = 23;
constexpr int kRecBestCharacter = 31;
constexpr int kRecHours = 39;
constexpr int kRecMinutes = 49;
constexpr int kRecSeconds = 55;
// The worth is split in two: its low 3 bits end the first eight bytes and its upper 21 bits start
// the next.
constexpr int kRecWorthLow = 61;
constexpr int kRecWorthHigh = 64;  // bytes 8-11 bits 0-20
constexpr int kRecChaptersCleared = 64 + 21;
constexpr int kRecNameByte = 12;
constexpr int kRecBoostedCharacterByte = 23;
// Below 2^24 = 16777216, so a capped worth fits the 3 + 21 bits it is stored in.
constexpr int kMaxArmyWorth = 9999999;

// Joins the two parts again: a worth of 1003 is stored as low 3 and high 125, and 125 * 8 + 3 =
// 1003.
uint32_t RecordWorth(const uint8_t* record) {
  return ReadBitField(record, kRecWorthLow, 3) | ReadBitField(record, kRecWorthHigh, 21) << 3;
}

uint32_t RecordClearSeconds(const uint8_t* record) {
  return ReadBitField(record, kRecHours, 10) * 3600 + ReadBitField(record, kRecMinutes, 6) * 60 +
         ReadBitField(record, kRecSeconds, 6);
}

int BestRecordCharacter() {
  int best = 0;
  // Starts below 0 so that even a score of 0 can win. The strict comparison further down keeps the
  // unit with the lower id on a tie, and 0 is returned when no unit qualifies.
  int bestScore = -1;
  for (int id = 1; id < 64; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & (kUnitDead | kUnitGone))) continue;
    const int score = CharacterRecordScore(unit->character->number);
    if (score > bestScore) {
      bestScore = score;
      best = unit->character->number;
    }
  }
  return best;
}

// Takes the lowest unit id with the boost flag. Only dead units are passed over here, whereas
// BestRecordCharacter also skips those marked kUnitGone.
int FirstBoostedCharacter() {
  for (int id = 1; id < 64; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && (unit->state & kUnitGrowthBoost) && !(unit->state & kUnitDead)) {
      return unit->character->number;
    }
  }
  return 0;
}

}  // namespace

const SaveRamRoutines kConsoleSaveRamRoutines = {ConsoleReadSaveRam, ConsoleVerifySaveRam,
                                                 ConsoleWriteSaveRam};

// ---- Low level ----

void ProbeSaveRam() { ProbeSaveRamWith(kConsoleSaveRamRoutines); }

void ProbeSaveRamWith(const SaveRamRoutines& routines) {
  gSaveRam = routines;
  Reg16(kRegInterruptEnable) |= kIrqCartridge;
  // Calls the routines directly because the wrappers refuse all access until gSaveRamPresent is
  // set from this very test. Memory counts as present when the pattern reads back unchanged.
  gSaveRam.write(kProbePattern, SaveRamAddress(kSaveProbeOffset), sizeof kProbePattern);
  gSaveRamPresent =
      gSaveRam.verify(kProbePattern, SaveRamAddress(kSaveProbeOffset), sizeof kProbePattern) == 0;
}

bool IsSaveRamPresent() { return gSaveRamPresent; }

// On false the destination is left as it was, which is why callers that go on regardless clear
// their buffer first.
bool ReadSaveRam(uint32_t source, void* destination, int length) {
  if (!gSaveRamPresent || !IsInSaveRam(source, length)) return false;
  gSaveRam.read(source, destination, length);
  return true;
}

void WriteSaveRam(const void* source, uint32_t destination, int length) {
  if (gSaveRamPresent && IsInSaveRam(destination, length)) gSaveRam.write(source, destination, length);
}

// Returns 0 on success. A refused write returns the destination itself, and three failed attempts
// return the address of the last mismatch found.
uint32_t WriteSaveRamVerified(const void* source, uint32_t destination, int length) {
  if (!gSaveRamPresent || !IsInSaveRam(destination, length)) return destination;
  constexpr int kAttempts = 3;
  uint32_t mismatch = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    gSaveRam.write(source, destination, length);
    mismatch = gSaveRam.verify(source, destination, length);
    if (mismatch == 0) break;
  }
  return mismatch;
}

// Adds the wrapped 16-bit sum and the XOR of the halfwords: 1 and 3 give sum 4 and XOR 2, hence 6.
// All zeros give 0.
uint16_t SumPlusXorHalfwords(const void* data, int halfwordCount) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint16_t sum = 0;
  uint16_t parity = 0;
  for (int i = 0; i < halfwordCount; ++i) {
    const uint16_t word = Load16(bytes + 2 * i);
    sum = static_cast<uint16_t>(sum + word);
    parity ^= word;
  }
  return static_cast<uint16_t>(sum + parity);
}

// ---- Header ----

bool ReadSaveHeader(SaveHeader* header) {
  SaveHeader scratch;
  // Null asks only whether the saved header is valid. A caller's header is overwritten even when
  // the check then fails.
  if (!header) header = &scratch;
  if (!ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), header, sizeof *header)) return false;
  return std::memcmp(header->signature, kSaveSignature, sizeof kSaveSignature) == 0 &&
         header->version == kSaveVersion && header->marker == kSaveMarker &&
         header->checksum == HeaderChecksum(*header);
}

// Also updates the checksum in the caller's copy. Use this after changing any of the summed bytes,
// since WriteSaveHeaderPlain writes the old checksum as it stands.
void WriteSaveHeader(SaveHeader* header) {
  header->checksum = HeaderChecksum(*header);
  WriteSaveHeaderPlain(header);
}

void WriteSaveHeaderPlain(const SaveHeader* header) {
  WriteSaveRamVerified(header, SaveRamAddress(kSaveHeaderOffset), sizeof *header);
}

int GetLastSaveSlot() {
  SaveHeader header;
  // An invalid header or a slot number outside 0 to 2 falls back to slot 0.
  if (!ReadSaveHeader(&header) || header.lastSlot >= 3) return 0;
  return header.lastSlot;
}

// Writes the header back without a new checksum, which works only while lastSlot lies outside the
// 80 summed bytes.
void SetLastSaveSlot(int slot) {
  SaveHeader header;
  if (!ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header)) return;
  header.lastSlot = static_cast<uint8_t>(slot);
  WriteSaveHeaderPlain(&header);
}

void FormatSaveRam() {
  uint8_t fill[kFormatChunk];
  std::memset(fill, 0xFF, sizeof fill);
  for (uint32_t offset = 0; offset < kSaveRamUsedSize; offset += kFormatChunk) {
    WriteSaveRamVerified(fill, SaveRamAddress(offset), kFormatChunk);
  }
  // The presence word goes back, so that the next start-up's probe finds
  // save memory as this one leaves it.
  WriteSaveRamVerified(kProbePattern, SaveRamAddress(kSaveProbeOffset), sizeof kProbePattern);
  // The header goes last. Until it is in place the 0xFF fill fails ReadSaveHeader, so an
  // interrupted format is started again at the next start-up.
  SaveHeader header{};
  std::memcpy(header.signature, kSaveSignature, sizeof kSaveSignature);
  header.version = kSaveVersion;
  header.marker = kSaveMarker;
  WriteSaveHeader(&header);
}

// Mended: ids of 256 and above are ignored; id 256 would reach the checksum.
void SetCharacterSeenBit(int id, SaveHeader* header) {
  if (id < 0 || id >= 256) return;
  const uint8_t bit = static_cast<uint8_t>(1 << (id % 8));
  // With a header given, only that copy changes and the caller must write it. Without one, the
  // saved header is updated, and written only if the bit was clear. Id 10 is bit 2 of byte 1.
  if (header) {
    header->charactersSeen[id / 8] |= bit;
    return;
  }
  SaveHeader saved;
  if (!ReadSaveHeader(&saved) || (saved.charactersSeen[id / 8] & bit)) return;
  saved.charactersSeen[id / 8] |= bit;
  WriteSaveHeader(&saved);
}

bool IsCharacterSeen(int id, const SaveHeader* header) {
  if (id < 0 || id >= 256) return false;
  SaveHeader saved;
  if (!header) {
    // Reads the saved header without checking its signature or checksum; a refused read counts as
    // not seen.
    if (!ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &saved, sizeof saved)) return false;
    header = &saved;
  }
  return header->charactersSeen[id / 8] >> (id % 8) & 1;
}

// Returns true only when the saved level rises; an equal or lower level writes nothing. Only the
// low two bits of the level count, so 4 acts as 0 and changes nothing.
bool RecordSupportViewed(int characterA, int characterB, int level) {
  SaveHeader header;
  if (!ReadSaveHeader(&header)) return false;
  const int pair = SupportPairIndex(characterA, characterB);
  if (pair < 0 || pair >= kViewedPairCount) return false;
  const int wanted = level & 3;
  if (ViewedLevel(header, pair) >= wanted) return false;
  uint8_t& byte = header.supportsViewed[pair / 4];
  // Clears the pair's two bits before setting them, leaving its three neighbours alone. Raising
  // pair 5 to level 2 clears bits 2 and 3 of byte 1, then sets 2 << 2 = 8.
  byte = static_cast<uint8_t>((byte & ~(3 << 2 * (pair % 4))) | wanted << 2 * (pair % 4));
  WriteSaveHeader(&header);
  return true;
}

// Entry j of the result belongs to partner j of the character's support list. Entries stay 0 for
// unused places and for pairs missing from the table.
void GetSupportViewEntry(int character, uint8_t out[7], const SaveHeader* header) {
  SaveHeader saved{};
  if (!header) {
    ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &saved, sizeof saved);
    header = &saved;
  }
  std::memset(out, 0, kSupportSlots);
  const CharacterSupports* supports = CharacterSupportsOf(CharacterSheetOf(character));
  if (!supports) return;
  for (int j = 0; j < supports->partnerCount && j < kSupportSlots; ++j) {
    const int pair = SupportPairIndex(character, supports->partners[j]);
    if (pair >= 0 && pair < kViewedPairCount) out[j] = static_cast<uint8_t>(ViewedLevel(*header, pair));
  }
}

int CountSupportViewedLevels() {
  SaveHeader header{};
  ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header);
  int viewed = 0;
  for (int pair = 0; pair < kViewedPairCount; ++pair) viewed += ViewedLevel(header, pair);
  int possible = 0;
  const uint8_t* entry = ConsoleAddress<const uint8_t>(kSupportConversationTable);
  for (int pair = 0; pair < kViewedPairCount && Load16(entry) != kSupportTableEnd;
       ++pair, entry += kSupportEntryBytes) {
    // Adds the highest level the pair can reach, 2 or 3, so the percentage is measured against
    // levels and not against pairs.
    possible += CheckPairTable(Load16(entry), Load16(entry + 2));
  }
  if (possible == 0) return 0;
  // Rounds down, but any progress shows as at least 1: 1 level of 300 gives 0 and becomes 1, while
  // 299 of 300 gives 99. The test above prevents a division by zero.
  const int percent = viewed * 100 / possible;
  if (percent == 0 && viewed > 0) return 1;
  return percent >= 100 ? 100 : percent;
}

// Returns the highest level the two may reach. A member of an exclusive pair gets 3 only with its
// own partner: by the list above, 256 with 5 gives 2 and 256 with 256 gives 3.
int CheckPairTable(int characterA, int characterB) {
  const uint32_t a = static_cast<uint32_t>(characterA);
  const uint32_t b = static_cast<uint32_t>(characterB);
  for (const ExclusivePair* pair = kExclusivePairs; pair->a != 0; ++pair) {
    const bool involved = a == pair->a || a == pair->b || b == pair->a || b == pair->b;
    const bool isThePair = (a == pair->a && b == pair->b) || (a == pair->b && b == pair->a);
    if (involved && !isThePair) return 2;
  }
  return 3;
}

bool HasCompletionAndRecords() {
  SaveHeader header;
  if (!ReadSaveHeader(&header) || !(header.completionMarks & 1)) return false;
  for (uint8_t byte : header.charactersSeen) {
    if (byte) return true;
  }
  return false;
}

bool IsHeaderCompletionBitSet() {
  SaveHeader header;
  return ReadSaveHeader(&header) && (header.completionMarks & 1);
}

// ---- Blocks ----

bool ReadSaveBlockInfo(SaveBlockInfo* info, int index) {
  SaveBlockInfo scratch;
  // Null asks only whether the block is valid.
  if (!info) info = &scratch;
  if (index < 0 || index >= kSaveBlockCount) return false;
  if (!ReadSaveRam(SaveRamAddress(kSaveBlockTableOffset + 16 * index), info, sizeof *info)) return false;
  // Marker and magic are compared first, so the whole block is read for its checksum only when the
  // entry belongs to this kind of block.
  return info->marker == kSaveMarker && info->magic == BlockMagic(index) && VerifySaveBlockChecksum(*info);
}

// Call this after the block's data is written, because the checksum is taken from what save memory
// holds at that moment. The caller sets kind and magic; offset, size, marker and checksum are
// filled in here. An unknown kind writes nothing.
void WriteSaveBlockInfo(SaveBlockInfo* info, int index) {
  if (index < 0 || index >= kSaveBlockCount) return;
  if (info->kind == kSaveKindInvalid) {
    info->offset = 0;
    info->size = 0;
    info->marker = 0;
  } else if (info->kind < sizeof kBlockSizeByKind / sizeof kBlockSizeByKind[0]) {
    info->marker = kSaveMarker;
    info->offset = kBlockOffsets[index];
    info->size = kBlockSizeByKind[info->kind];
  } else {
    return;
  }
  info->checksum = SavedBlockChecksum(info->offset, info->size);
  WriteSaveRamVerified(info, SaveRamAddress(kSaveBlockTableOffset + 16 * index), sizeof *info);
}

uint32_t GetSaveBlockAddress(int index) {
  if (index < 0 || index >= kSaveBlockCount) return 0;
  return SaveRamAddress(kBlockOffsets[index]);
}

// Takes the offset from the saved table entry, while GetSaveBlockAddress uses the fixed place of
// the block. The entry's validity is not reported, so ask IsSaveBlockValid first.
uint32_t GetSaveBlockData(int index) {
  SaveBlockInfo info{};
  ReadSaveBlockInfo(&info, index);
  return SaveRamAddress(info.offset);
}

// Replaces only the table entry, whose zero marker makes later checks fail; the block's data
// stays. Suspend block A takes B with it, and the recursion ends there.
void InvalidateSaveBlock(int index) {
  SaveBlockInfo info{};
  info.kind = kSaveKindInvalid;
  WriteSaveBlockInfo(&info, index);
  if (index == kSuspendBlockA) InvalidateSaveBlock(kSuspendBlockB);
}

bool IsSaveBlockValid(int index) { return ReadSaveBlockInfo(nullptr, index); }

// ---- Completed-game records ----

void ResetCompletedGameRecords() {
  ResetAuxRecord(kCompletedGameRecordsOffset, kCompletedGameChecksumAt / 2, kCompletedGameRecordsBytes);
}

bool ReadCompletedGameRecords(uint8_t records[kCompletedGameRecordCount * kCompletedGameRecordBytes]) {
  uint8_t buffer[kCompletedGameRecordsBytes];
  const bool valid = ReadAuxRecord(kCompletedGameRecordsOffset, buffer, kCompletedGameChecksumAt / 2);
  // Copies the data out whatever the check said, so the records may be used only when the result
  // is true.
  std::memcpy(records, buffer, kCompletedGameChecksumAt);
  return valid;
}

// The route must be 1 to 3, as StoreCompletedGameRecord ensures, because route - 1 goes into two
// bits. Clearing the record first leaves its unused bits 0.
void BuildCompletedGameRecord(uint8_t record[kCompletedGameRecordBytes]) {
  std::memset(record, 0, kCompletedGameRecordBytes);
  const int values[5] = {RankTacticsOverall(), RankSurvivalOverall(), RankFundsOverall(),
                         RankExperienceOverall(), RankCombatOverall()};
  WriteBitField(record, kRecValid, 1, 1);
  WriteBitField(
      record, kRecOverallRank, 3,
      static_cast<uint32_t>(ComputePlayGrade(values[0], values[1], values[2], values[3], values[4])));
  for (int i = 0; i < 5; ++i)
    WriteBitField(record, kRecRankValues + 3 * i, 3, static_cast<uint32_t>(values[i]));
  WriteBitField(record, kRecRoute, 2, static_cast<uint32_t>(gPlayState.route - 1));
  WriteBitField(record, kRecHardMode, 1, gPlayState.flags >> 6 & 1);
  WriteBitField(record, kRecNewGameBit, 1, ReadBitField(gPlayState.packedWord, 0, 1));
  WriteBitField(record, kRecEvaluation, 8, ReadBitField(gPlayState.packedWord, 12, 8));
  WriteBitField(record, kRecBestCharacter, 8, static_cast<uint32_t>(BestRecordCharacter()));
  // Frames become whole seconds and are then split: 3725 seconds are stored as 1 hour, 2 minutes
  // and 5 seconds.
  const uint32_t seconds = RoutePlayTimeOfRecords() / kFramesPerSecond;
  WriteBitField(record, kRecHours, 10, seconds / 3600);
  WriteBitField(record, kRecMinutes, 6, seconds / 60 % 60);
  WriteBitField(record, kRecSeconds, 6, seconds % 60);
  int worth = TotalArmyWorth();
  if (worth > kMaxArmyWorth) worth = kMaxArmyWorth;
  WriteBitField(record, kRecWorthLow, 3, static_cast<uint32_t>(worth));
  WriteBitField(record, kRecWorthHigh, 21, static_cast<uint32_t>(worth) >> 3);
  WriteBitField(record, kRecChaptersCleared, 6, static_cast<uint32_t>(CountRouteClearRecords()));
  std::memcpy(record + kRecNameByte, gPlayState.playerName, kPlayerNameBytes);
  // Ends the name with a zero even when the copied name fills all its bytes.
  record[kRecNameByte + kPlayerNameBytes - 1] = 0;
  record[kRecBoostedCharacterByte] = static_cast<uint8_t>(FirstBoostedCharacter());
}

// An empty stored record always yields, and otherwise the overall rank decides either way. At
// equal rank, a new boosted character or a higher evaluation can only accept the candidate;
// failing both, the greater worth wins, then the shorter time. A lower evaluation with a greater
// worth therefore still replaces. A complete tie keeps the stored record.
bool CompletedGameRecordReplaces(const uint8_t* candidate, const uint8_t* stored) {
  if (!ReadBitField(stored, kRecValid, 1)) return true;
  const uint32_t storedRank = ReadBitField(stored, kRecOverallRank, 3);
  const uint32_t newRank = ReadBitField(candidate, kRecOverallRank, 3);
  if (storedRank > newRank) return false;
  if (storedRank < newRank) return true;
  const uint8_t newBoosted = candidate[kRecBoostedCharacterByte];
  if (newBoosted != 0 && newBoosted != stored[kRecBoostedCharacterByte]) return true;
  if (ReadBitField(stored, kRecEvaluation, 8) < ReadBitField(candidate, kRecEvaluation, 8)) return true;
  const uint32_t storedWorth = RecordWorth(stored);
  const uint32_t newWorth = RecordWorth(candidate);
  if (storedWorth != newWorth) return storedWorth < newWorth;
  return RecordClearSeconds(candidate) < RecordClearSeconds(stored);
}

void StoreCompletedGameRecord() {
  if (gPlayState.route < 1 || gPlayState.route > 3) return;
  // Normal mode uses places 0 to 2 and hard mode 3 to 5: route 2 in hard mode gives 1 + 3 = 4.
  const int index = (gPlayState.route - 1) + 3 * (gPlayState.flags >> 6 & 1);
  uint8_t candidate[kCompletedGameRecordBytes];
  BuildCompletedGameRecord(candidate);
  uint8_t block[kCompletedGameRecordsBytes];
  uint8_t stored[kCompletedGameRecordBytes] = {};
  if (ReadAuxRecord(kCompletedGameRecordsOffset, block, kCompletedGameChecksumAt / 2)) {
    std::memcpy(stored, block + index * kCompletedGameRecordBytes, sizeof stored);
  }
  if (!CompletedGameRecordReplaces(candidate, stored)) return;
  // When the block fails its check, the zeroed stored record lets any candidate through above, and
  // this second read then stops the write. Such a block is reset by InitSaveRamFirstTime.
  if (!ReadAuxRecord(kCompletedGameRecordsOffset, block, kCompletedGameChecksumAt / 2)) return;
  std::memcpy(block + index * kCompletedGameRecordBytes, candidate, sizeof candidate);
  WriteAuxRecord(kCompletedGameRecordsOffset, block, kCompletedGameChecksumAt / 2,
                 kCompletedGameRecordsBytes);
}

// ---- Heard songs ----

void ResetUnlockRecord() { ResetAuxRecord(kHeardSongsOffset, 2 * kHeardSongsWords, kHeardSongsBytes); }

bool ReadUnlockRecord(uint32_t* record) {
  uint32_t scratch[kHeardSongsBytes / 4];
  if (!record) record = scratch;
  return ReadAuxRecord(kHeardSongsOffset, record, 2 * kHeardSongsWords);
}

// Unlike SetCharacterSeenBit, this writes to save memory even when the caller passes a record,
// which must hold kHeardSongsBytes. A song already marked causes no write.
void SetUnlockRecordBit(uint32_t* record, int song) {
  if (song < 0 || song >= 32 * kHeardSongsWords) return;
  uint32_t saved[kHeardSongsBytes / 4];
  if (!record) {
    if (!ReadUnlockRecord(saved)) return;
    record = saved;
  }
  if (BitOfWords(record, song)) return;
  SetBitOfWords(record, song);
  // Marking song 2 sets bit 2 of word 0 and, for song 67, bit 3 of word 2, so both are saved in
  // one write.
  const int linked = LinkedSong(song);
  if (linked >= 0) SetBitOfWords(record, linked);
  WriteAuxRecord(kHeardSongsOffset, record, 2 * kHeardSongsWords, kHeardSongsBytes);
}

bool IsUnlockRecordBitSet(const uint32_t* record, int song) {
  if (song < 0 || song >= 32 * kHeardSongsWords) return false;
  uint32_t saved[kHeardSongsBytes / 4];
  if (!record) {
    if (!ReadSaveRam(SaveRamAddress(kHeardSongsOffset), saved, sizeof saved)) return false;
    record = saved;
  }
  return BitOfWords(record, song);
}

// ---- Pictures seen ----

void ResetSmallAuxRecord() {
  ResetAuxRecord(kPicturesSeenOffset, 2 * kPicturesSeenWords, kPicturesSeenBytes);
}

bool ReadSmallAuxRecord(uint32_t* record) {
  uint32_t scratch[kPicturesSeenBytes / 4];
  if (!record) record = scratch;
  return ReadAuxRecord(kPicturesSeenOffset, record, 2 * kPicturesSeenWords);
}

// Works like SetUnlockRecordBit, including the write of a passed record, but a picture has no
// linked partner.
void SetSmallAuxRecordBit(uint32_t* record, int picture) {
  if (picture < 0 || picture >= 32 * kPicturesSeenWords) return;
  uint32_t saved[kPicturesSeenBytes / 4];
  if (!record) {
    if (!ReadSmallAuxRecord(saved)) return;
    record = saved;
  }
  if (BitOfWords(record, picture)) return;
  SetBitOfWords(record, picture);
  WriteAuxRecord(kPicturesSeenOffset, record, 2 * kPicturesSeenWords, kPicturesSeenBytes);
}

bool IsSmallAuxRecordBitSet(const uint32_t* record, int picture) {
  if (picture < 0 || picture >= 32 * kPicturesSeenWords) return false;
  uint32_t saved[kPicturesSeenBytes / 4];
  if (!record) {
    if (!ReadSaveRam(SaveRamAddress(kPicturesSeenOffset), saved, sizeof saved)) return false;
    record = saved;
  }
  return BitOfWords(record, picture);
}

// ---- Bonus records ----

bool VerifySaveAuxRecord(uint8_t* buffer) {
  // Null checks the saved records by way of the shared work buffer, overwriting its contents.
  if (!buffer) buffer = SharedWorkBuffer();
  return ReadAuxRecord(kBonusRecordsOffset, buffer, kBonusChecksumAt / 2);
}

// Stores the new checksum in the caller's buffer and zeroes the bytes after it, so the buffer must
// be writable and hold the whole record. The three writers below do the same.
void WriteSaveAuxRecord(uint8_t* buffer) {
  WriteAuxRecord(kBonusRecordsOffset, buffer, kBonusChecksumAt / 2, kBonusRecordBytes);
}

void WriteSaveRecordsBlock(uint8_t* buffer) {
  WriteAuxRecord(kCompletedGameRecordsOffset, buffer, kCompletedGameChecksumAt / 2,
                 kCompletedGameRecordsBytes);
}

void WriteSaveUnlockBits(uint8_t* buffer) {
  WriteAuxRecord(kHeardSongsOffset, buffer, 2 * kHeardSongsWords, kHeardSongsBytes);
}

void WriteSaveSmallRecord(uint8_t* buffer) {
  WriteAuxRecord(kPicturesSeenOffset, buffer, 2 * kPicturesSeenWords, kPicturesSeenBytes);
}

bool IsBonusRecordValid() {
  uint8_t records[kBonusRecordBytes];
  if (!VerifySaveAuxRecord(records)) return false;
  for (int i = 0; i < kBonusEntryCount; ++i) {
    const uint8_t* entry = records + i * kBonusEntryBytes;
    // An entry counts when its first byte is not 0 and its second is 0 or 2, since only bit 1 may
    // be set there.
    if (entry[0] != 0 && (entry[1] & ~2) == 0) return true;
  }
  return false;
}

// ---- Queries ----

bool AnySaveExists() {
  // A slot counts only if it loads and shows progress; when none does, a saved link arena team is
  // enough.
  if (!gSaveRamPresent) return false;
  for (int slot = 0; slot < 3; ++slot) {
    PlayState state;
    if (ReadSlotPlayState(slot, &state) && PlayStateHasProgress(state)) return true;
  }
  return FindFirstLinkArenaTeam(nullptr);
}

// Looks for the flag 0x20 in a slot's play state; a slot that merely loads does not count.
bool AnyGameSlotStarted() {
  if (!gSaveRamPresent) return false;
  for (int slot = 0; slot < 3; ++slot) {
    PlayState state;
    if (ReadSlotPlayState(slot, &state) && (state.flags & kPlayStateGameCompleted)) return true;
  }
  return false;
}

// ---- Start-up ----

void InitSaveRamFirstTime() {
  // The header comes first because formatting wipes the auxiliary records too. The 0xFF fill then
  // fails their checks: 16 halfwords of 0xFFFF sum to 0xFFF0 with XOR 0, not the stored 0xFFFF.
  // The steps below therefore turn them into valid empty records.
  if (!ReadSaveHeader(nullptr)) FormatSaveRam();
  if (!gSaveRamPresent || !VerifySaveAuxRecord(nullptr)) {
    ResetAuxRecord(kBonusRecordsOffset, kBonusChecksumAt / 2, kBonusRecordBytes);
  }
  uint8_t completed[kCompletedGameRecordsBytes];
  if (!ReadAuxRecord(kCompletedGameRecordsOffset, completed, kCompletedGameChecksumAt / 2)) {
    ResetCompletedGameRecords();
  }
  if (!ReadUnlockRecord(nullptr)) ResetUnlockRecord();
  if (!gSaveRamPresent || !ReadSmallAuxRecord(nullptr)) ResetSmallAuxRecord();
  IsSuspendOnExtraMap();
}

// Returns 0 whether or not the header is valid; ReadSaveHeader(nullptr) gives the actual answer.
int ProbeSaveHeader() {
  ReadSaveHeader(nullptr);
  return 0;
}

int ProbeSaveHeaderAlt() { return ProbeSaveHeader(); }
