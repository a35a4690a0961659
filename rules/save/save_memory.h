// Save memory: the header, the table of seven block entries, the small
// auxiliary records and the verified copy every write goes through. Save
// memory is reached only through the three routines ProbeSaveRam installs;
// addresses are console addresses (kSaveRamBase + offset).
#pragma once

#include <cstdint>

#include "engine/core/save_header.h"
#include "port/core/memory_map.h"

// The first 32 KB are the game's; the rest of the 64 KB image is never touched.
constexpr uint32_t kSaveRamUsedSize = 0x8000;

// Offsets of the fixed places in save memory.
constexpr uint32_t kSaveHeaderOffset = 0;
constexpr uint32_t kSaveBlockTableOffset = 100;
constexpr uint32_t kCompletedGameRecordsOffset = 29132;
constexpr uint32_t kHeardSongsOffset = 29280;
constexpr uint32_t kPicturesSeenOffset = 29316;
constexpr uint32_t kBonusRecordsOffset = 29336;
constexpr uint32_t kSaveProbeOffset = 29658;

constexpr uint32_t SaveRamAddress(uint32_t offset) { return kSaveRamBase + offset; }

constexpr uint32_t kSaveVersion = 0x40624;
constexpr uint16_t kSaveMarker = 0x200A;

// The seven blocks of the table.
constexpr int kSaveBlockCount = 7;
constexpr int kSuspendBlockA = 3;
constexpr int kSuspendBlockB = 4;
constexpr int kLinkArenaBlock = 5;
constexpr int kExtraMapBlock = 6;

constexpr int kSupportEntryBytes = 16;  // one record of the support block
constexpr char kSaveSignature[8] = "QVK-KVD";

constexpr uint32_t kLinkArenaBlockMagic = 0x20112;
constexpr uint32_t kExtraMapBlockMagic = 0x20223;

enum SaveBlockKind : uint8_t {
  kSaveKindGameSlot = 0,
  kSaveKindSuspend = 1,
  kSaveKindLinkArena = 2,
  kSaveKindExtraMap = 3,
  kSaveKindInvalid = 255,
};

struct SaveBlockInfo {
  uint32_t magic;
  uint16_t marker;  // kSaveMarker when valid, 0 when not
  uint8_t kind;
  uint8_t reserved;
  uint16_t offset;
  uint16_t size;
  uint32_t checksum;  // SumAndXorHalfwords of the block
};
static_assert(sizeof(SaveBlockInfo) == 16);

// The routines save memory is reached through. A test installs its own to
// inject faults.
struct SaveRamRoutines {
  void (*read)(uint32_t source, void* destination, int length);
  // The save-memory address of the first byte that differs, 0 when all match.
  uint32_t (*verify)(const void* source, uint32_t destination, int length);
  // A plain copy into save memory; marks the save image dirty.
  void (*write)(const void* source, uint32_t destination, int length);
};

extern const SaveRamRoutines kConsoleSaveRamRoutines;

// Low level.
void ProbeSaveRam();  // installs the console routines and tests for save memory
void ProbeSaveRamWith(const SaveRamRoutines& routines);
bool IsSaveRamPresent();
bool ReadSaveRam(uint32_t source, void* destination, int length);  // false (nothing read) without save memory
void WriteSaveRam(const void* source, uint32_t destination,
                  int length);  // plain copy; nothing without save memory
// Copies, compares, up to three attempts: 0 when the copy matches, else the
// first mismatching address of the last attempt (the destination without
// save memory, where nothing is written).
uint32_t WriteSaveRamVerified(const void* source, uint32_t destination, int length);

// The (sum + xor) checksum of the header and the small records.
uint16_t SumPlusXorHalfwords(const void* data, int halfwordCount);

// Header.
bool ReadSaveHeader(SaveHeader* header);              // null: into a scratch record; true when valid
void WriteSaveHeader(SaveHeader* header);             // with a fresh checksum
void WriteSaveHeaderPlain(const SaveHeader* header);  // as it is: after changing only bytes 98 or 99
int GetLastSaveSlot();                                // 0..2
void SetLastSaveSlot(int slot);
void FormatSaveRam();                                  // the first 32 KB to 0xFF, then a fresh header
void SetCharacterSeenBit(int id, SaveHeader* header);  // null: the saved header
bool IsCharacterSeen(int id, const SaveHeader* header);
bool RecordSupportViewed(int characterA, int characterB, int level);  // true when it raised the level
void GetSupportViewEntry(int character, uint8_t out[7], const SaveHeader* header);
int CountSupportViewedLevels();                      // 0..100
int CheckPairTable(int characterA, int characterB);  // levels the pair can reach: 2 or 3
bool HasCompletionAndRecords();
bool IsHeaderCompletionBitSet();

// Blocks.
bool ReadSaveBlockInfo(SaveBlockInfo* info, int index);   // null: into a scratch record; true when valid
void WriteSaveBlockInfo(SaveBlockInfo* info, int index);  // caller sets magic and kind
uint32_t GetSaveBlockAddress(int index);                  // by the fixed placement; 0 for other indices
uint32_t GetSaveBlockData(int index);                     // by the entry's stored offset
void InvalidateSaveBlock(int index);                      // 3 takes 4 with it
bool IsSaveBlockValid(int index);

// Completed-game records: six of 24 bytes.
constexpr int kCompletedGameRecordCount = 6;
constexpr int kCompletedGameRecordBytes = 24;
void ResetCompletedGameRecords();
bool ReadCompletedGameRecords(uint8_t records[kCompletedGameRecordCount * kCompletedGameRecordBytes]);
void BuildCompletedGameRecord(uint8_t record[kCompletedGameRecordBytes]);  // this play-through's
// Whether `candidate` takes the place of `stored` (both 24-byte records).
bool CompletedGameRecordReplaces(const uint8_t* candidate, const uint8_t* stored);
void StoreCompletedGameRecord();

// Heard-songs record: 256 bits.
void ResetUnlockRecord();
bool ReadUnlockRecord(uint32_t* record);                      // 9 words (checksum in the last); null: scratch
void SetUnlockRecordBit(uint32_t* record, int song);          // marks a song heard; null: the saved record
bool IsUnlockRecordBitSet(const uint32_t* record, int song);  // null: the saved record, checksum unchecked

// Pictures-seen record: 128 bits.
void ResetSmallAuxRecord();
bool ReadSmallAuxRecord(uint32_t* record);  // 5 words; null: scratch
void SetSmallAuxRecordBit(uint32_t* record, int picture);
bool IsSmallAuxRecordBitSet(const uint32_t* record, int picture);

// Whole-record writers with a fresh checksum in the record's last halfword:
// the completed-game records (148 bytes), heard songs (36) and pictures seen
// (20). The start-up conversion of an older layout writes through them.
constexpr int kCompletedGameRecordsBlockBytes = 148;
constexpr int kUnlockBitsBytes = 36;
constexpr int kSmallRecordBytes = 20;
void WriteSaveRecordsBlock(uint8_t* buffer);
void WriteSaveUnlockBits(uint8_t* buffer);
void WriteSaveSmallRecord(uint8_t* buffer);

// Bonus records: 16 entries of 20 bytes and a checksum.
constexpr int kBonusRecordBytes = 322;
bool IsBonusRecordValid();
bool VerifySaveAuxRecord(uint8_t* buffer);  // null: into the work buffer
void WriteSaveAuxRecord(uint8_t* buffer);   // with a fresh checksum

bool AnySaveExists();
bool AnyGameSlotStarted();

void InitSaveRamFirstTime();  // start-up: formats and repairs

int ProbeSaveHeader();     // reads and checks the save header into a scratch record; 0
int ProbeSaveHeaderAlt();  // the same
