#include "rules/chapter_data.h"

#include <cstring>

#include "engine/core/ram_layout.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/rom_address.h"
#include "rules/save/extra_map.h"

// Initialised data, not zeroed data: the records are filled once the ROM is
// installed and before the data snapshot, so every restart finds them filled.
#define CHAPTER_TABLE_DATA __attribute__((section(".data.chapter_table")))
CHAPTER_TABLE_DATA ChapterInfo gChapterTable[kChapterCount];
CHAPTER_TABLE_DATA uint8_t gChapterAvailable[kChapterCount];

namespace {

constexpr int kNameMin = 2;
constexpr int kNameMax = 7;

ChapterInfo gChapterCache[kChapterCacheSize];
uint8_t gChapterCached[kChapterCacheSize];
bool gLoggedBadChapter;
bool gLoggedMissingChapter;

// The eight 16-bit fields refreshed from the ROM: (ROM offset, record offset).
constexpr struct {
  uint8_t rom;
  uint8_t record;
} kTextFields[] = {{0, 116}, {2, 118}, {6, 122}, {8, 124}, {10, 126}, {12, 128}, {24, 140}, {26, 142}};

uint32_t RomWord(uint32_t address) {
  uint32_t value;
  std::memcpy(&value, ConsoleAddress<const uint8_t>(address), sizeof value);
  return value;
}

bool NameIsPlausible(uint32_t address) {
  if (!IsRomRange(address, 1)) return false;
  for (int i = 0; i <= kNameMax; ++i) {
    if (!IsRomRange(address + i, 1)) return false;
    const uint8_t c = *ConsoleAddress<const uint8_t>(address + i);
    if (c == 0) return i >= kNameMin;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return false;
}

// An asset entry the chapter's loaders follow; `optional` allows entry 0.
bool AssetIsPlausible(int index, bool optional) {
  const uint32_t address = GetChapterAssetAddress(index);
  if (address == 0) return optional;
  return IsRomRange(address, 4);
}

bool RecordIsPlausible(const ChapterInfo& info, uint32_t nameAddress) {
  return NameIsPlausible(nameAddress) && ChapterGraphicsAssetsArePlausible(info) &&
         AssetIsPlausible(info.mapAsset, false) && AssetIsPlausible(info.mapChangesAsset, false) &&
         AssetIsPlausible(info.eventDataAsset, false);
}

// The extra chapter area starts with pointers: the extra map's record, then
// its map changes, event data and title text.
const ChapterInfo* ExtraChapterRecord() {
  const ChapterInfo* info;
  std::memcpy(&info, ExtraChapterArea(), sizeof info);
  return info;
}

const void* ExtraChapterAddress(int n) {
  const void* address;
  std::memcpy(&address, ExtraChapterArea() + 8 * n, sizeof address);
  return address;
}

}  // namespace

bool ChapterGraphicsAssetsArePlausible(const ChapterInfo& info) {
  const struct {
    int index;
    bool optional;
  } assets[] = {
      {info.tilesetAsset, false},    {info.tileset2Asset, true}, {info.paletteAsset, false},
      {info.tileConfigAsset, false}, {info.tileAnimAsset, true}, {info.paletteAnimAsset, true},
  };
  for (const auto& asset : assets)
    if (!AssetIsPlausible(asset.index, asset.optional)) return false;
  return true;
}

uint32_t GetChapterAssetAddress(int index) {
  if (index < 0 || index >= kChapterAssetCount) return 0;
  const uint32_t entry = kChapterAssetTable + 4 * static_cast<uint32_t>(index);
  return IsRomRange(entry, 4) ? RomWord(entry) : 0;
}

const void* GetChapterAsset(int index) {
  const uint32_t address = GetChapterAssetAddress(index);
  return IsRomRange(address, 4) ? WidenRomAddress<void>(address) : nullptr;
}

int LoadChapterTable() {
  int available = 0;
  int empty = 0;
  for (int chapter = 0; chapter < kChapterCount; ++chapter) {
    ChapterInfo& info = gChapterTable[chapter];
    std::memset(&info, 0, sizeof info);
    gChapterAvailable[chapter] = 0;
    const uint32_t record = kRomChapterTable + kRomChapterRecordSize * static_cast<uint32_t>(chapter);
    if (!IsRomRange(record, kRomChapterRecordSize)) {
      LogWarning("chapter %d: no chapter record in this ROM", chapter);
      continue;
    }
    const uint32_t nameAddress = RomWord(record);
    if (nameAddress == 0) {
      ++empty;
      continue;
    }
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + 8, ConsoleAddress<const uint8_t>(record + 4),
                kRomChapterRecordSize - 4);
    if (!RecordIsPlausible(info, nameAddress)) {
      LogWarning("chapter %d: the ROM's chapter record is not plausible", chapter);
      continue;
    }
    info.name = WidenRomAddress<char>(nameAddress);
    gChapterAvailable[chapter] = 1;
    ++available;
  }
  if (empty) LogWarning("%d chapters have no record in this ROM", empty);
  return available;
}

bool IsChapterAvailable(int chapter) {
  return chapter >= 0 && chapter < kChapterCount && gChapterAvailable[chapter] != 0;
}

const ChapterInfo* GetChapterInfo(int chapter) {
  chapter = static_cast<int8_t>(chapter);  // the chapter byte is signed
  if (chapter == kExtraMapChapter) {
    if (const ChapterInfo* extra = ExtraChapterRecord()) return extra;
  }
  if (chapter < 0 || chapter >= kChapterCount) {
    if (!gLoggedBadChapter) LogWarning("chapter %d has no record; serving chapter 0", chapter);
    gLoggedBadChapter = true;
    chapter = 0;
  }
  if (!gChapterAvailable[chapter]) {
    // A script may name a chapter the ROM has no record for; it is served
    // the first chapter there is. A ROM with none cannot be played at all.
    const int missing = chapter;
    chapter = 0;
    while (chapter < kChapterCount && !gChapterAvailable[chapter]) ++chapter;
    if (chapter == kChapterCount) LogFatal("chapter table not found in this ROM (chapter %d)", missing);
    if (!gLoggedMissingChapter) {
      LogWarning("chapter %d has no record in this ROM; serving chapter %d (further cases are not logged)",
                 missing, chapter);
      gLoggedMissingChapter = true;
    }
  }
  ChapterInfo& copy = gChapterCache[chapter];
  if (!gChapterCached[chapter]) {
    std::memcpy(&copy, &gChapterTable[chapter], sizeof copy);
    const uint32_t fields = kRomChapterTextFields + kRomChapterRecordSize * static_cast<uint32_t>(chapter);
    for (const auto& field : kTextFields) {
      std::memcpy(reinterpret_cast<uint8_t*>(&copy) + field.record,
                  ConsoleAddress<const uint8_t>(fields + field.rom), sizeof(uint16_t));
    }
    gChapterCached[chapter] = 1;
  }
  return &copy;
}

const void* GetChapterMapData(int chapter) {
  if (static_cast<int8_t>(chapter) == kExtraMapChapter) {
    // The work buffer is shared with sprite sheets, saves and checksums, so
    // the map is fetched from save memory each time it is asked for.
    CopyExtraMapDataToWorkBuffer();
    return SharedWorkBuffer();
  }
  return GetChapterAsset(GetChapterInfo(chapter)->mapAsset);
}

const void* GetChapterMapChanges(int chapter) {
  if (static_cast<int8_t>(chapter) == kExtraMapChapter) return ExtraChapterAddress(1);
  return GetChapterAsset(GetChapterInfo(chapter)->mapChangesAsset);
}

const void* GetChapterEventData(int chapter) {
  if (static_cast<int8_t>(chapter) == kExtraMapChapter) return ExtraChapterAddress(2);
  return GetChapterAsset(GetChapterInfo(chapter)->eventDataAsset);
}
