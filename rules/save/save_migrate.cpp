/*
 * Rebuilds save memory of the older layout in place. SaveMigrate copies the old 32 KB image into
 * scratch memory, and each step then reads its pieces from that copy and writes them at their new
 * places. Blocks and records pass through the shared work buffer, which must not overlap the
 * scratch image. The block table goes last, because the checksum in each entry is taken over the
 * block already in its new place.
 */
#include "rules/save/save_migrate.h"

#include <cstddef>
#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/save_header.h"
#include "rules/save/save_memory.h"

namespace {

constexpr int kHeaderBytes = 100;
constexpr int kVersionAt = 8;
constexpr int kMarkerAt = 12;
constexpr int kBlockEntryBytes = 16;
constexpr int kPlayStateBytes = 76;
constexpr int kPlayStateChapterAt = 0x0E;
static_assert(sizeof(PlayState) == kPlayStateBytes && offsetof(PlayState, chapter) == kPlayStateChapterAt);

// A block of the new layout put together from three pieces of the old one:
// the play state, the body and the tail.
struct BlockPlan {
  // Old places count from the start of the image, but newBody and newTail count from the start of
  // the new block.
  uint32_t newOffset;
  uint16_t blockBytes;
  uint16_t oldPlayState;
  uint16_t oldBody;
  uint16_t bodyBytes;
  uint16_t newBody;
  uint16_t oldTail;
  uint16_t newTail;
};
constexpr int kTailBytes = 29;
constexpr int kSuspendBytes = 8072;
constexpr int kSlotBytes = 3536;

// Suspend A, suspend B, then game slots 1 to 3: the order they are written.
constexpr BlockPlan kBlockPlans[] = {
    {216, kSuspendBytes, 212, 300, 7876, 80, 8176, 8016},
    {8288, kSuspendBytes, 8236, 8324, 7876, 80, 16200, 8016},
    {16360, kSlotBytes, 16260, 16348, 3356, 76, 19704, 3468},
    {19896, kSlotBytes, 19752, 19840, 3356, 76, 23196, 3468},
    {23432, kSlotBytes, 23244, 23332, 3356, 76, 26688, 3468},
};
static_assert(kSuspendBytes <= kSharedWorkBufferSize);

constexpr uint32_t kOldRecordsAt = 28900;
constexpr uint32_t kOldUnlockBitsAt = 29048;
constexpr uint32_t kOldSmallRecordAt = 29084;
constexpr uint32_t kOldBonusRecordsAt = 29104;

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void ConvertHeader(const uint8_t* old) {
  SaveHeader header;
  std::memcpy(&header, old, kHeaderBytes);
  static_assert(offsetof(SaveHeader, version) == kVersionAt && offsetof(SaveHeader, marker) == kMarkerAt);
  std::memcpy(header.signature, kSaveSignature, sizeof kSaveSignature);
  header.version = kSaveVersion;
  header.marker = kSaveMarker;
  WriteSaveHeader(&header);
}

void ConvertBlock(const uint8_t* old, const BlockPlan& plan) {
  uint8_t* block = SharedWorkBuffer();
  // Bytes that none of the three pieces covers stay zero: in a suspend block the body ends at 80 +
  // 7876 = 7956 and the tail starts at 8016.
  std::memset(block, 0, plan.blockBytes);
  std::memcpy(block, old + plan.oldPlayState, kPlayStateBytes);
  std::memcpy(block + plan.newBody, old + plan.oldBody, plan.bodyBytes);
  std::memcpy(block + plan.newTail, old + plan.oldTail, kTailBytes);
  uint8_t& chapter = block[kPlayStateChapterAt];
  // Read as signed, so a byte of 0xFF is -1 and comes back unchanged.
  chapter = static_cast<uint8_t>(RenumberOldChapter(static_cast<int8_t>(chapter)));
  WriteSaveRamVerified(block, SaveRamAddress(plan.newOffset), plan.blockBytes);
}

void ConvertRecords(const uint8_t* old) {
  uint8_t* buffer = SharedWorkBuffer();
  std::memcpy(buffer, old + kOldRecordsAt, kCompletedGameRecordsBlockBytes);
  WriteSaveRecordsBlock(buffer);
  std::memcpy(buffer, old + kOldUnlockBitsAt, kUnlockBitsBytes);
  WriteSaveUnlockBits(buffer);
  std::memcpy(buffer, old + kOldSmallRecordAt, kSmallRecordBytes);
  WriteSaveSmallRecord(buffer);
  std::memcpy(buffer, old + kOldBonusRecordsAt, kBonusRecordBytes);
  WriteSaveAuxRecord(buffer);
}

// Each entry keeps its kind; the writer puts in the current offset, size
// and checksum of that kind.
void ConvertBlockTable(const uint8_t* old) {
  for (int index = 0; index < kSaveBlockCount; ++index) {
    SaveBlockInfo info;
    std::memcpy(&info, old + kSaveBlockTableOffset + kBlockEntryBytes * index, sizeof info);
    info.magic = kSaveVersion;
    WriteSaveBlockInfo(&info, index);
  }
}

}  // namespace

// Each step skips one added number: 4 stays 4, 5 becomes 6, 20 becomes 21, 21 becomes 23, 32
// becomes 34 and 33 becomes 36.
int RenumberOldChapter(int8_t chapter) {
  if (chapter < 5) return chapter;
  if (chapter <= 20) return chapter + 1;
  if (chapter <= 32) return chapter + 2;
  return chapter + 3;
}

void SaveMigrate() {
  uint8_t* old = SaveMigrateScratch();
  if (!ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), old, kHeaderBytes)) return;
  if (Load32(old + kVersionAt) == kSaveVersion) return;
  // The whole image must be in scratch before the first write, since new places cover old data
  // still to be read: new suspend A fills 216 to 8287, while old suspend B starts at 8236.
  if (!ReadSaveRam(SaveRamAddress(0), old, kSaveMigrateScratchSize)) return;
  if (Load32(old + kVersionAt) != kPreviousSaveVersion) return;

  ConvertHeader(old);
  for (const BlockPlan& plan : kBlockPlans) ConvertBlock(old, plan);
  ConvertRecords(old);
  ConvertBlockTable(old);
}
