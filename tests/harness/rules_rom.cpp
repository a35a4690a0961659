/*
 * Places game records in a synthetic ROM, either at the fixed addresses of their tables or in the
 * builder's free space. The Add calls that return an address leave it to the caller to store that
 * address in a sheet, a chapter asset slot or another record. Writes at an address the caller
 * chooses are compared with the list of fixed tables, so that a stray one fails the test. Message
 * texts are only collected at first; Finish places them all together, and Install runs Finish
 * before copying the image.
 */
#include "tests/harness/rules_rom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/harness/encoders.h"
#include "tests/harness/message_encoder.h"

using namespace rules_rom;

namespace {

// A table's address range; `end` is the first byte past it.
struct FixedTable {
  const char* name;
  uint32_t start;
  uint32_t end;
};

// Check names the first entry a write overlaps, and PutSpecialClassList takes its ranges from here
// as well.
constexpr FixedTable kFixedTables[] = {
    {"character table", kCharacterSheets, kClassSheets},
    {"class table", kClassSheets, kItemSheets},
    {"item table", kItemSheets, kItemSheetsEnd},
    {"protected class list A", kProtectedListA, kProtectedListB},
    {"protected class list B", kProtectedListB, kShieldedClasses},
    {"shielded class list", kShieldedClasses, kShieldedClassesEnd},
    {"drop-search cost table", kDropSearchCostTable, kDropSearchCostTable + kTerrainCount},
    {"ballista cost table", kBallistaCostTable, kBallistaCostTable + kTerrainCount},
    {"chapter table", kChapterRecords, kChapterRecordsEnd},
    {"chapter asset table", kChapterAssets, kChapterAssetsEnd},
    {"terrain heal table", kTerrainHeal, kTerrainHeal + kTerrainCount},
    {"terrain cure table", kTerrainCure, kTerrainCure + kTerrainCount},
    {"terrain name table", kTerrainNames, kTerrainNames + 2 * kTerrainCount},
};

// The character and class tables are listed as ending where the next one starts, which is right
// only while no gap lies between them.
static_assert(kCharacterSheets + sizeof(CharacterSheet) * kCharacterCount == kClassSheets);
static_assert(kClassSheets + sizeof(ClassSheet) * kClassCount == kItemSheets);
// The ROM's chapter records end where its asset table begins.
static_assert(kChapterRecordsEnd == kChapterAssets);

// A view, not a copy: the vector must outlive its use.
std::span<const uint8_t> BytesOf(const std::vector<uint16_t>& values) {
  return {reinterpret_cast<const uint8_t*>(values.data()), values.size() * 2};
}

}  // namespace

// A write wholly inside the caller's own range passes; any other must miss every listed table.
// Ending exactly where a table starts is no overlap. A failure is only recorded, and the caller
// still goes on to write.
void RulesRom::Check(uint32_t address, size_t size, uint32_t ownStart, uint32_t ownEnd) {
  // Summed in 64 bits so that an address near the top of the 32-bit range cannot wrap round to a
  // small end.
  const uint64_t end = uint64_t{address} + size;
  if (address < ownStart || end > ownEnd) {
    for (const FixedTable& table : kFixedTables) {
      if (address < table.end && end > table.start) {
        ADD_FAILURE() << std::hex << "ROM write of " << std::dec << size << " bytes at 0x" << std::hex
                      << address << " overlaps the " << table.name;
        return;
      }
    }
  }
}

void RulesRom::PutCharacter(int number, const CharacterSheet& sheet) {
  if (number < 1 || number > kCharacterCount) {
    ADD_FAILURE() << "no character record " << number;
    return;
  }
  // Characters count from 1, so number 1 is the table's first record. The sheet goes in as given;
  // its own `number` field is not set from the argument.
  rom_.PutRecord(kCharacterSheets + sizeof sheet * (number - 1), sheet);
}

void RulesRom::PutClass(int number, const ClassSheet& sheet) {
  if (number < 1 || number > kClassCount) {
    ADD_FAILURE() << "no class record " << number;
    return;
  }
  rom_.PutRecord(kClassSheets + sizeof sheet * (number - 1), sheet);
}

void RulesRom::PutItem(int kind, const ItemSheet& sheet) {
  if (kind < 0 || kind >= kItemCount) {
    ADD_FAILURE() << "no item record " << kind;
    return;
  }
  // Items count from 0, unlike characters and classes, so nothing is subtracted.
  rom_.PutRecord(kItemSheets + sizeof sheet * kind, sheet);
}

uint32_t RulesRom::AddSupportList(const CharacterSupports& supports) {
  return rom_.Add({reinterpret_cast<const uint8_t*>(&supports), sizeof supports});
}

// A zero byte ends the list: classes 3 and 7 become 03 07 00. Class records count from 1, so 0 is
// free to mark the end.
uint32_t RulesRom::AddClassList(std::initializer_list<uint8_t> classes) {
  std::vector<uint8_t> bytes(classes);
  bytes.push_back(0);
  return rom_.Add(bytes, 1);
}

uint32_t RulesRom::AddStatBonuses(const ItemStatBonuses& bonuses) {
  return rom_.Add({reinterpret_cast<const uint8_t*>(&bonuses), sizeof bonuses}, 1);
}

uint32_t RulesRom::AddCostTable(std::span<const uint8_t, kTerrainCount> costs) { return rom_.Add(costs, 1); }

// Writes the three addresses into the caller's sheet, so call it before PutClass, which copies the
// sheet into the ROM.
void RulesRom::AddClassMoveCosts(ClassSheet& sheet, std::span<const int8_t, kTerrainCount> clear,
                                 std::span<const int8_t, kTerrainCount> weather4,
                                 std::span<const int8_t, kTerrainCount> rainOrSnow) {
  const std::span<const int8_t, kTerrainCount> tables[3] = {clear, weather4, rainOrSnow};
  for (int n = 0; n < 3; ++n) {
    sheet.moveCosts[n] = rom_.Add({reinterpret_cast<const uint8_t*>(tables[n].data()), tables[n].size()}, 1);
  }
}

void RulesRom::PutFixedCostTable(uint32_t address, std::span<const int8_t, kTerrainCount> costs) {
  if (address != kBallistaCostTable && address != kDropSearchCostTable) {
    ADD_FAILURE() << std::hex << "0x" << address << " is not a fixed cost table";
    return;
  }
  Check(address, costs.size(), address, address + kTerrainCount);
  rom_.PutBytes(address, {reinterpret_cast<const uint8_t*>(costs.data()), costs.size()});
}

uint32_t RulesRom::AddTerrainBonusTable(std::span<const int8_t, kTerrainCount> bonuses) {
  return rom_.Add({reinterpret_cast<const uint8_t*>(bonuses.data()), bonuses.size()}, 1);
}

uint32_t RulesRom::AddPath(std::span<const std::pair<int, int>> points) {
  std::vector<uint8_t> bytes(8 * points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // The first coordinate takes bits 0 to 5 and the second bits 6 to 11: (3, 5) gives 3 + 5 * 64
    // = 0x143, stored as 43 01. Coordinates outside 0 to 63 lose their upper bits. The other six
    // bytes of the point stay zero, and no end mark is added.
    const int word = (points[i].first & 0x3F) | (points[i].second & 0x3F) << 6;
    bytes[8 * i] = static_cast<uint8_t>(word);
    bytes[8 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
  return rom_.Add(bytes);
}

void RulesRom::PutSpecialClassList(uint32_t address, std::initializer_list<uint8_t> classes) {
  std::vector<uint8_t> bytes(classes);
  bytes.push_back(0);
  for (const FixedTable& table : kFixedTables) {
    // The address must be the exact start of a listed table. Check then gets that table's range,
    // so a list too long for it, end byte included, fails the test.
    if (table.start == address && table.start >= kProtectedListA) {
      Check(address, bytes.size(), table.start, table.end);
      rom_.PutBytes(address, bytes);
      return;
    }
  }
  ADD_FAILURE() << std::hex << "0x" << address << " is not a special class list";
}

void RulesRom::AddChapter(int chapter, const ChapterInfo& fields, const std::string& name) {
  if (chapter < 0 || chapter >= kChapterCount) {
    ADD_FAILURE() << "no chapter record " << chapter;
    return;
  }
  std::vector<uint8_t> nameBytes(name.begin(), name.end());
  nameBytes.push_back(0);
  const uint32_t nameAddress = rom_.Add(nameBytes, 1);
  uint8_t record[kRomChapterRecordSize];
  std::memcpy(record, &nameAddress, 4);
  // The ROM record opens with the 4-byte name address, while the copied fields begin 8 bytes into
  // ChapterInfo. From there on both layouts must match byte for byte. Whatever the caller left in
  // those first 8 bytes is ignored.
  std::memcpy(record + 4, reinterpret_cast<const uint8_t*>(&fields) + 8, kRomChapterRecordSize - 4);
  rom_.PutBytes(kChapterRecords + kRomChapterRecordSize * chapter, record);
}

void RulesRom::PutChapterAsset(int index, uint32_t address) {
  if (index < 0 || index >= kChapterAssetCount) {
    ADD_FAILURE() << "no chapter asset " << index;
    return;
  }
  rom_.Put32(kChapterAssets + 4 * index, address);
}

uint32_t RulesRom::AddMap(int width, int height, std::span<const uint16_t> values) {
  // The size comes first, one byte each, then the values low byte first: a 15 by 10 map starts 0F
  // 0A. The number of values is not compared with the size.
  std::vector<uint8_t> bytes{static_cast<uint8_t>(width), static_cast<uint8_t>(height)};
  for (uint16_t value : values) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  return AddCompressed(bytes);
}

// Terrains start at a fixed offset: fewer entries leave zeros before it, and more are cut off
// there. A `bytes` of 0 or more then cuts or zero-pads the whole block before it is compressed; a
// negative one keeps its full length.
uint32_t RulesRom::AddTileConfig(std::span<const uint16_t> entries, std::span<const uint8_t> terrains,
                                 int bytes) {
  std::vector<uint8_t> config(kTileConfigTerrainOffset + terrains.size(), 0);
  std::memcpy(config.data(), entries.data(), std::min(entries.size() * 2, size_t{kTileConfigTerrainOffset}));
  std::memcpy(config.data() + kTileConfigTerrainOffset, terrains.data(), terrains.size());
  if (bytes >= 0) config.resize(static_cast<size_t>(bytes));
  return AddCompressed(config);
}

uint32_t RulesRom::AddCompressed(std::span<const uint8_t> bytes) { return rom_.Add(EncodeLz77(bytes)); }

uint32_t RulesRom::AddPalette(std::span<const uint16_t> colours) {
  return rom_.Add({reinterpret_cast<const uint8_t*>(colours.data()), colours.size() * 2});
}

// Uses asset slots 1 to 5 on every call, so a second plain chapter also changes the map and tiles
// of the first.
void RulesRom::AddPlainChapter(int chapter, int width, int height, std::span<const uint16_t> values,
                               int titleId) {
  std::vector<uint16_t> entries(256 * 4);
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint16_t>(i);
  const std::vector<uint8_t> terrains(256, 1);
  PutChapterAsset(1, AddCompressed(std::vector<uint8_t>(64, 1)));
  PutChapterAsset(2, AddPalette(std::vector<uint16_t>(160, 0)));
  PutChapterAsset(3, AddTileConfig(entries, terrains));
  PutChapterAsset(4, AddMap(width, height, values));
  // An empty list still holds its end record. The chapter's event data points at the same slot.
  PutChapterAsset(5, AddMapChanges({}));
  ChapterInfo info{};
  info.tilesetAsset = 1;
  info.paletteAsset = 2;
  info.tileConfigAsset = 3;
  info.mapAsset = 4;
  info.mapChangesAsset = 5;
  info.eventDataAsset = 5;
  info.titleId = static_cast<uint8_t>(titleId);
  AddChapter(chapter, info);
}

uint32_t RulesRom::AddMapChanges(std::span<const MapChange> changes) {
  std::vector<uint8_t> list;
  for (const MapChange& change : changes) {
    // The values are placed before the list, because each record needs their address. A change
    // without values stores 0 instead.
    const uint32_t data = change.values.empty() ? 0 : rom_.Add(BytesOf(change.values), 2);
    // Twelve bytes, with the address in the last four, low byte first: 0x08100010 is stored as 10
    // 00 10 08.
    const uint8_t record[12] = {static_cast<uint8_t>(change.id),
                                static_cast<uint8_t>(change.x),
                                static_cast<uint8_t>(change.y),
                                static_cast<uint8_t>(change.width),
                                static_cast<uint8_t>(change.height),
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(data),
                                static_cast<uint8_t>(data >> 8),
                                static_cast<uint8_t>(data >> 16),
                                static_cast<uint8_t>(data >> 24)};
    list.insert(list.end(), record, record + 12);
  }
  // Since 0xFF in the first byte marks the end, no change may use 255 as its id.
  list.insert(list.end(), 12, 0);
  list[list.size() - 12] = 0xFF;  // the end record
  return rom_.Add(list);
}

// Shorter spans leave the rest of a table as it was. Longer ones are not checked for, so keep each
// within kTerrainCount entries.
void RulesRom::PutTerrainTables(std::span<const uint16_t> names, std::span<const int8_t> heal,
                                std::span<const uint8_t> cure) {
  for (size_t t = 0; t < names.size(); ++t)
    rom_.Put16(kTerrainNames + 2 * static_cast<uint32_t>(t), names[t]);
  rom_.PutBytes(kTerrainHeal, {reinterpret_cast<const uint8_t*>(heal.data()), heal.size()});
  rom_.PutBytes(kTerrainCure, cure);
}

void RulesRom::PutBytes(uint32_t address, std::span<const uint8_t> bytes) {
  // An own range of 0 to 0 is none at all: these bytes must stay clear of every fixed table, which
  // have their own Put calls.
  Check(address, bytes.size(), 0, 0);
  rom_.PutBytes(address, bytes);
}

void RulesRom::SetText(int id, const std::string& text) {
  const auto given = texts_.find(id);
  // With oneTextPerId_ set, giving an id a different text stops the whole program, while repeating
  // the same text is fine. Otherwise the last text wins.
  if (oneTextPerId_ && given != texts_.end() && given->second != text) {
    std::fprintf(stderr, "rules rom: message %d given two texts: \"%s\" and \"%s\"\n", id,
                 given->second.c_str(), text.c_str());
    std::abort();
  }
  texts_[id] = text;
}

// Call SetText before this, since a text given later is not in the ROM until the next Finish or
// Install. Without any texts no message table is placed. The builder is returned for further
// writes, which skip the checks made here.
RomBuilder& RulesRom::Finish() {
  if (!texts_.empty()) PlaceMessageTable(rom_, texts_);
  return rom_;
}

void RulesRom::Install() { Finish().Install(); }
