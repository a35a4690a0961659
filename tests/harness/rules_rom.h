// Synthetic ROM tables for the game rules: characters, classes and items at
// their fixed addresses, the lists they point to in free space, the three
// special class lists, and message texts. Writes that would overlap a fixed
// table other than their own fail the running test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/harness/rom_builder.h"

namespace rules_rom {

constexpr uint32_t kCharacterSheets = 0x08F00000;
constexpr uint32_t kClassSheets = 0x08F03400;
constexpr uint32_t kItemSheets = 0x08F05DAC;
constexpr int kCharacterCount = 256;  // numbers 1..256
constexpr int kClassCount = 127;      // numbers 1..127
constexpr int kItemCount = 256;       // kinds 0..255
constexpr uint32_t kItemSheetsEnd = kItemSheets + 36 * kItemCount;

// The special class lists: two effectiveness lists that attribute 0x4000
// protects from, and the classes that classes 43 and 44 shield from.
constexpr uint32_t kProtectedListA = 0x08FAA18D;
constexpr uint32_t kProtectedListB = 0x08FAA1C6;
constexpr uint32_t kShieldedClasses = 0x08FAA1D5;
// The promotion items' class lists follow it, the first at 0x08FAA1F3.
constexpr uint32_t kShieldedClassesEnd = 0x08FAA1F3;

constexpr int kTerrainCount = 65;

// Fixed movement-cost tables (65 signed costs): the ballista's, and the one
// the search for a cell to drop a rescued unit on floods with. They lie in
// the tail of the 256 item kinds this harness reserves (the ROM's item
// table is shorter), so item kinds 231 and above cannot be used with them.
constexpr uint32_t kBallistaCostTable = 0x08F07EB4;
constexpr uint32_t kDropSearchCostTable = 0x08F07E32;

// Chapter records (148 bytes each: a 32-bit name address, then the record's
// bytes from offset 8), the chapter asset table and the terrain tables.
constexpr uint32_t kChapterRecords = kRomChapterTable;
constexpr uint32_t kChapterRecordsEnd = kChapterRecords + kRomChapterRecordSize * kChapterCount;
constexpr uint32_t kChapterAssets = kChapterAssetTable;
constexpr uint32_t kChapterAssetsEnd = kChapterAssets + 4 * kChapterAssetCount;
constexpr uint32_t kTerrainHeal = kTerrainHealTable;
constexpr uint32_t kTerrainCure = kTerrainCureTable;
constexpr uint32_t kTerrainNames = kTerrainNameTable;

// One map-change record as a test describes it; `values` (width x height,
// row by row) are placed in free space, none leaves the data address 0.
struct MapChange {
  int id;
  int x, y, width, height;
  std::vector<uint16_t> values;
};

}  // namespace rules_rom

class RulesRom {
 public:
  RulesRom() = default;

  // The fixed tables; each record is written whole.
  void PutCharacter(int number, const CharacterSheet& sheet);  // 1..256
  void PutClass(int number, const ClassSheet& sheet);          // 1..127
  void PutItem(int kind, const ItemSheet& sheet);              // 0..255

  // Lists in free space; each returns its ROM address.
  uint32_t AddSupportList(const CharacterSupports& supports);
  uint32_t AddClassList(std::initializer_list<uint8_t> classes);  // effectiveness: 0 ends it
  uint32_t AddStatBonuses(const ItemStatBonuses& bonuses);
  uint32_t AddCostTable(std::span<const uint8_t, rules_rom::kTerrainCount> costs);
  // A class's three movement-cost tables: clear weather, weather 4, and
  // weathers 1 and 2.
  void AddClassMoveCosts(ClassSheet& sheet, std::span<const int8_t, rules_rom::kTerrainCount> clear,
                         std::span<const int8_t, rules_rom::kTerrainCount> weather4,
                         std::span<const int8_t, rules_rom::kTerrainCount> rainOrSnow);
  uint32_t AddTerrainBonusTable(std::span<const int8_t, rules_rom::kTerrainCount> bonuses);
  uint32_t AddPath(std::span<const std::pair<int, int>> points);  // 8-byte points

  // One of the three special class lists, at its fixed address.
  void PutSpecialClassList(uint32_t address, std::initializer_list<uint8_t> classes);

  // One of the two fixed cost tables, at its address.
  void PutFixedCostTable(uint32_t address, std::span<const int8_t, rules_rom::kTerrainCount> costs);

  // Chapter data in the ROM's own form. The record's name goes to free
  // space; `fields` gives every other byte of the record.
  void AddChapter(int chapter, const ChapterInfo& fields, const std::string& name = "T00");
  void PutChapterAsset(int index, uint32_t address);  // entry of the asset table
  // Compressed map data: width, height and the metatile values (LZ77).
  uint32_t AddMap(int width, int height, std::span<const uint16_t> values);
  // Compressed tile configuration: four entries per metatile number, and
  // from 0x2000 one terrain per metatile number. `bytes` lets a test cut it
  // short; by default the entries' and terrains' full extent.
  uint32_t AddTileConfig(std::span<const uint16_t> entries, std::span<const uint8_t> terrains,
                         int bytes = -1);
  uint32_t AddCompressed(std::span<const uint8_t> bytes);                 // LZ77, e.g. tile graphics
  uint32_t AddPalette(std::span<const uint16_t> colours);                 // raw colours (a map's 160)
  uint32_t AddMapChanges(std::span<const rules_rom::MapChange> changes);  // with the end record
  // A chapter of `width` x `height` metatile values whose 256 metatiles all
  // have terrain 1, with blank graphics and palette and no map changes; its
  // assets take entries 1..5 of the asset table.
  void AddPlainChapter(int chapter, int width, int height, std::span<const uint16_t> values, int titleId = 0);
  void PutTerrainTables(std::span<const uint16_t> names, std::span<const int8_t> heal,
                        std::span<const uint8_t> cure);

  // Any other bytes at a fixed address; overlapping one of the fixed tables
  // fails the test.
  void PutBytes(uint32_t address, std::span<const uint8_t> bytes);

  // While each id keeps one text (see KeepOneTextPerId), giving an id a second,
  // different text aborts, naming both: two writers of the road that meant
  // different words for one message would otherwise leave the later one's
  // silently, and the screen that reads the earlier one would show it.
  void SetText(int id, const std::string& text);
  // From here on (`on`) each message id keeps the one text first given; a
  // test that replaces a road's words on purpose does so with it off.
  void KeepOneTextPerId(bool on) { oneTextPerId_ = on; }
  bool HasText(int id) const { return texts_.count(id) != 0; }
  const std::map<int, std::string>& Texts() const { return texts_; }
  // Nothing written yet: no text, and the image no larger than its header.
  bool Untouched() const { return texts_.empty() && rom_.Size() == RomBuilder().Size(); }

  // Places the message table (when texts were set) and installs the ROM.
  void Install();
  // Places the message table (when texts were set); the image is then
  // complete, e.g. for a file.
  RomBuilder& Finish();

  RomBuilder& Builder() { return rom_; }

 private:
  void Check(uint32_t address, size_t size, uint32_t ownStart, uint32_t ownEnd);

  RomBuilder rom_;
  std::map<int, std::string> texts_;
  bool oneTextPerId_ = false;
};
