/*
 * Checks a chapter stored in save memory and, when every check passes, loads it into the fixed
 * chapter area. CheckBlock does the checking for the queries and the loader alike: it reads the
 * block into the shared work buffer, tests header, checksum and ranges, and unpacks both parts
 * into scratch buffers. LoadExtraMapBlock then copies the unpacked data on, fills in the addresses
 * of live game state and keeps the header. The kept header's magic marks a block as loaded, and
 * the address and length functions return 0 without it. Each check overwrites the work buffer.
 */
#include "rules/save/extra_map.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/bit_field.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "events/event_flags.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

namespace {

constexpr char kMagic[4] = {'X', 'M', 'A', 'P'};
// Magic, length and checksum take the first 4 + 2 + 2 bytes, so the sum starts after them and does
// not include itself.
constexpr uint32_t kChecksumFrom = 8;
constexpr uint32_t kCompressedHeaderBytes = 4;
constexpr uint32_t kChapterRecordBytes = sizeof(ChapterInfo);
constexpr uint32_t kMapChangeBytes = 12;
constexpr uint8_t kMapChangeEnd = 0x80;
// Two size bytes and 64 * 64 cells of two bytes make 8194; two more round that up to 8196, a
// multiple of four.
constexpr uint32_t kMapScratchBytes = 2 + 2 * kExtraMapMaxSide * kExtraMapMaxSide + 2;  // whole words

EWRAM_DATA ExtraMapHeader gExtraMapHeader;
// Where a block is unpacked to be checked before anything is loaded.
uint8_t gAreaScratch[kExtraChapterAreaBytes];
uint8_t gMapScratch[kMapScratchBytes];

static_assert(kExtraMapBlockBytes <= kSharedWorkBufferSize);

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint16_t Load16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

bool RangeInside(uint32_t offset, uint32_t length, uint32_t size) {
  // Subtracts instead of adding, because a sum could wrap: offset 3000 with length 0xFFFFFFF0
  // would add up to 2984 and seem to fit in 3072, but here the length is compared with 72.
  return offset <= size && length <= size - offset;
}

// Decompresses `length` bytes of compressed data into `destination`, which
// holds `capacity` bytes: the size the header promises must fit, and the
// stream must end inside `length`, so that what is checked is all that is
// ever read. The size unpacked, or -1.
int DecompressBounded(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t capacity) {
  if (length < kCompressedHeaderBytes) return -1;
  const uint32_t header = Load32(source);
  const uint32_t size = header >> 8;
  // Clears all of the destination, so that the bytes past the unpacked size are zero and not left
  // from an earlier check; LoadExtraMapBlock copies the whole area.
  std::memset(destination, 0, capacity);
  switch (header >> 4 & 0xF) {
    case kCompressionRaw:
      // A raw block's size includes its own 4-byte header: a size of 104 copies 100 bytes.
      if (size <= kCompressedHeaderBytes || size > length || size - kCompressedHeaderBytes > capacity)
        return -1;
      std::memcpy(destination, source + kCompressedHeaderBytes, size - kCompressedHeaderBytes);
      return static_cast<int>(size - kCompressedHeaderBytes);
    case kCompressionLz77:
    case kCompressionRunLength:
      if (size == 0 || size > capacity) return -1;
      return DecompressWithin(source, length, destination, capacity) ? static_cast<int>(size) : -1;
    case kCompressionHuffman:
      // The size is rounded up to whole words before it is compared, so 4093 needs room for 4096.
      if (size == 0 || ((size + 3) & ~3u) > capacity) return -1;
      return DecompressWithin(source, length, destination, capacity) ? static_cast<int>(size) : -1;
    default: return -1;
  }
}

// The area offset an address of the unpacked data names, when it lies in
// the data past the area's addresses; -1 otherwise.
int64_t AreaOffset(const uint8_t* area, uint32_t at, uint32_t size) {
  uint64_t address;
  std::memcpy(&address, area + at, sizeof address);
  // The data hold 64-bit addresses as if already in place at 0x0203F000. The leading 14 addresses
  // take 112 bytes, so 0x0203F070 is the lowest address accepted and gives offset 112.
  if (address < kExtraChapterAreaAddress) return -1;
  const uint64_t offset = address - kExtraChapterAreaAddress;
  if (offset < kExtraAreaHeaderBytes || offset >= size) return -1;
  return static_cast<int64_t>(offset);
}

bool TerminatedAt(const uint8_t* area, int64_t offset, uint32_t size) {
  return offset >= 0 && std::memchr(area + offset, 0, size - static_cast<uint32_t>(offset)) != nullptr;
}

bool ChangeListEndsInside(const uint8_t* area, int64_t offset, uint32_t size) {
  if (offset < 0) return false;
  for (uint32_t at = static_cast<uint32_t>(offset); at < size; at += kMapChangeBytes) {
    // The end mark is tested before the entry's length, so the closing entry needs only its first
    // byte inside the data. A list that reaches the end of the data without a mark is refused.
    if (area[at] & kMapChangeEnd) return true;
    if (!RangeInside(at, kMapChangeBytes, size)) return false;
  }
  return false;
}

// The chapter data unpacked into `area`: the four leading addresses and the
// record's name must lie in the data with room for what they name, and the
// ROM must hold the map graphics the record names, or the map cannot load.
bool CheckChapterArea(const uint8_t* area, int unpacked) {
  // The cast keeps this comparison signed, so that the -1 of a failed decompression is caught here
  // too.
  if (unpacked < static_cast<int>(kExtraAreaHeaderBytes)) return false;
  const uint32_t size = static_cast<uint32_t>(unpacked);
  const int64_t record = AreaOffset(area, 0, size);
  // Has to come before the next test, which reads the name's address from the start of the record.
  if (record < 0 || !RangeInside(static_cast<uint32_t>(record), kChapterRecordBytes, size)) return false;
  if (!TerminatedAt(area, AreaOffset(area, static_cast<uint32_t>(record), size), size)) return false;
  ChapterInfo info;
  std::memcpy(&info, area + record, sizeof info);
  if (!ChapterGraphicsAssetsArePlausible(info)) return false;
  if (!ChangeListEndsInside(area, AreaOffset(area, 8, size), size)) return false;
  if (AreaOffset(area, 16, size) < 0) return false;  // event data: left to the event engine's own checks
  return TerminatedAt(area, AreaOffset(area, 24, size), size);
}

bool CheckMapData(const uint8_t* data, uint32_t length) {
  const int unpacked = DecompressBounded(data, length, gMapScratch, kMapScratchBytes);
  if (unpacked < 2) return false;
  const int width = gMapScratch[0];
  const int height = gMapScratch[1];
  return width >= 1 && width <= kExtraMapMaxSide && height >= 1 && height <= kExtraMapMaxSide &&
         2 + 2 * width * height <= unpacked;
}

// Reads the block into the work buffer and checks all of it, unpacking the
// chapter data into the scratch area; the size unpacked, or -1.
int CheckBlock(ExtraMapHeader* header) {
  if (!IsSaveRamPresent()) return -1;
  uint8_t* block = SharedWorkBuffer();
  if (!ReadSaveRam(GetSaveBlockAddress(kExtraMapBlock), block, kExtraMapBlockBytes)) return -1;
  std::memcpy(header, block, sizeof *header);
  if (std::memcmp(header->magic, kMagic, sizeof kMagic) != 0) return -1;
  if (header->version != (static_cast<uint32_t>(TextLanguage()) << 24) + kExtraMapVersion) return -1;
  // At most 3064 bytes are summed from byte 8 on, which ends exactly at the block's 3072.
  if (header->length == 0 || header->length > kExtraMapMaxLength) return -1;
  uint16_t sum = 0;
  for (uint32_t i = 0; i < header->length / 2u; ++i) {
    sum = static_cast<uint16_t>(sum + Load16(block + kChecksumFrom + 2 * i));
  }
  if (sum != header->checksum) return -1;
  if (!RangeInside(header->mapOffset, header->mapLength, kExtraMapBlockBytes) ||
      !RangeInside(header->recordOffset, header->recordLength, kExtraMapBlockBytes)) {
    return -1;
  }
  if (!CheckMapData(block + header->mapOffset, header->mapLength)) return -1;
  // The map was unpacked into its own scratch buffer, so gAreaScratch still holds this chapter
  // data when the check returns, and LoadExtraMapBlock copies it from there.
  const int unpacked = DecompressBounded(block + header->recordOffset, header->recordLength, gAreaScratch,
                                         kExtraChapterAreaBytes);
  return CheckChapterArea(gAreaScratch, unpacked) ? unpacked : -1;
}

void StoreAddress(uint8_t* area, int field, const void* address) {
  std::memcpy(area + 8 * field, &address, sizeof address);
}

bool IsHeaderLoaded() { return std::memcmp(gExtraMapHeader.magic, kMagic, sizeof kMagic) == 0; }

}  // namespace

bool IsExtraMapBlockValid() {
  ExtraMapHeader header;
  return CheckBlock(&header) >= 0;
}

// Leaves *id unchanged when the block is not valid.
bool ReadValidExtraMapId(int* id) {
  ExtraMapHeader header;
  if (CheckBlock(&header) < 0) return false;
  *id = header.id;
  return true;
}

void LoadExtraMapBlock() {
  uint8_t* area = ExtraChapterArea();
  ExtraMapHeader header;
  const int unpacked = CheckBlock(&header);
  if (unpacked < 0) {
    LogWarning("extra map: the stored block is not valid; nothing loaded");
    // Clearing the header removes the magic, and clearing the leading addresses leaves the chapter
    // record null, so nothing of a block loaded earlier stays in use.
    std::memset(&gExtraMapHeader, 0, sizeof gExtraMapHeader);
    std::memset(area, 0, 8 * kExtraAreaLeadingAddresses);
    return;
  }
  gExtraMapHeader = header;
  WriteBitField(gPlayState.packedWord, kPackedExtraMapIdFirst, kPackedExtraMapIdWidth, header.id);
  std::memcpy(area, gAreaScratch, kExtraChapterAreaBytes);
  // The order is that of the address list described for the chapter area. These follow the four
  // leading addresses, so the first goes to byte 32 and the last to byte 104. They are stored
  // after the copy above, which would overwrite them.
  const void* const fields[kExtraAreaInterfaceFields] = {
      &gPlayState,
      &gMapScreenState,
      ConsoleAddress<void>(kActiveUnitAddress),
      gUnitRecords,
      &gBattleActor,
      &gBattleTarget,
      &gStrikeList,
      gTrapList,
      PermanentEventFlagsBase(),
      ChapterEventFlagsBase(),
  };
  for (int i = 0; i < kExtraAreaInterfaceFields; ++i)
    StoreAddress(area, kExtraAreaLeadingAddresses + i, fields[i]);
  // The work buffer still holds the whole block from the check; this puts the compressed map data
  // at its start, where the map is read.
  CopyExtraMapDataToWorkBuffer();
}

void CopyExtraMapDataToWorkBuffer() {
  if (!IsHeaderLoaded()) return;
  ReadSaveRam(ExtraMapDataAddress(), SharedWorkBuffer(), ExtraMapDataLength());
}

void IsSuspendOnExtraMap() {
  if (!IsSaveRamPresent()) return;
  SaveHeader saveHeader{};
  ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &saveHeader, sizeof saveHeader);
  const int newer = saveHeader.suspendToggle == 1 ? kSuspendBlockB : kSuspendBlockA;
  // Tries the newer block first and then the other: with the toggle at 1, newer is B, and A + B -
  // B leaves A. The first block found in place decides, whatever the other holds.
  for (int block : {newer, kSuspendBlockA + kSuspendBlockB - newer}) {
    if (!IsSaveBlockInPlace(block, kSaveKindSuspend)) continue;
    PlayState state;
    if (!ReadSaveRam(GetSaveBlockAddress(block), &state, sizeof state) || state.chapter != kExtraMapChapter)
      return;
    int id;
    if (!ReadValidExtraMapId(&id) ||
        static_cast<uint32_t>(id) !=
            ReadBitField(state.packedWord, kPackedExtraMapIdFirst, kPackedExtraMapIdWidth)) {
      InvalidateSaveBlock(kSuspendBlockA);
    }
    return;
  }
}

uint32_t ExtraMapDataAddress() {
  return IsHeaderLoaded() ? GetSaveBlockAddress(kExtraMapBlock) + gExtraMapHeader.mapOffset : 0;
}
int ExtraMapDataLength() { return IsHeaderLoaded() ? gExtraMapHeader.mapLength : 0; }
uint32_t ExtraMapRecordAddress() {
  return IsHeaderLoaded() ? GetSaveBlockAddress(kExtraMapBlock) + gExtraMapHeader.recordOffset : 0;
}
int ExtraMapRecordLength() { return IsHeaderLoaded() ? gExtraMapHeader.recordLength : 0; }
