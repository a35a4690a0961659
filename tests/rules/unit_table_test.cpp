/*
 * Tests the unit slot table, the character and class sheets in ROM, and the values worked out for
 * a unit from its own fields, its sheets and its held item. The first fixture checks lookups: slot
 * to record, number to sheet, character to unit. The second builds one unit holding a weapon with
 * stat bonuses and changes a few fields per test. Sheets are put into a synthetic ROM and
 * installed before units point at them, because a unit's stats are read through those pointers.
 */
#include "rules/unit_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/play_state.h"
#include "rules/items.h"
#include "rules/unit_inventory.h"
#include "tests/harness/rules_fixture.h"

namespace {

class UnitTableTest : public RulesTest {};

// Each range maps consecutive ids to consecutive records, and ids outside the ranges must give
// null. The record order differs from the id order: ids from 129 come before those from 65. For
// example, id 130 is record 62 + 130 - 129 = 63, while id 65 is record 112.
TEST_F(UnitTableTest, SlotsHoldTheRecordsInSideOrder) {
  struct Range {
    int firstId, count, firstRecord;
  };
  const Range ranges[] = {{1, 62, 0}, {129, 50, 62}, {65, 20, 112}, {193, 5, 132}};
  int populated = 0;
  for (int id = 0; id < kUnitSlotCount; ++id) {
    SCOPED_TRACE(id);
    const MapUnit* expected = nullptr;
    for (const Range& range : ranges) {
      if (id >= range.firstId && id < range.firstId + range.count) {
        expected = &gUnitRecords[range.firstRecord + id - range.firstId];
      }
    }
    EXPECT_EQ(UnitBySlot(id), expected);
    // Ids are taken modulo 256, so 257 must reach the same record as 1.
    EXPECT_EQ(UnitBySlot(id + 256), expected);
    populated += expected ? 1 : 0;
  }
  // The ranges add up to 62 + 50 + 20 + 5 = 137 records. Matching the total shows that no record
  // is left without a slot.
  EXPECT_EQ(populated, kUnitRecordCount);
}

TEST_F(UnitTableTest, RecordsKeepTheirIdsThroughWipesAndCopies) {
  // The garbage covers the id bytes too, so the wipe has to set each id again from the record's
  // slot and cannot merely preserve it.
  std::memset(gUnitRecords, 0xA5, sizeof gUnitRecords);
  WipeAllUnitRecords();
  for (int id = 0; id < kUnitSlotCount; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit) continue;
    SCOPED_TRACE(id);
    MapUnit expected{};
    expected.id = static_cast<uint8_t>(id);
    // Comparing the whole record catches any field other than the id that the wipe leaves
    // non-zero.
    EXPECT_EQ(0, std::memcmp(unit, &expected, sizeof expected));
  }

  MapUnit* from = UnitBySlot(3);
  MapUnit* to = UnitBySlot(130);
  // The fill overwrites the source's id as well, so it is put back to 3 before the copy. A copy
  // that carried the id along would then show 3 in the target instead of 130.
  std::memset(from, 0x5C, sizeof *from);
  from->id = 3;
  CopyUnitRecordKeepId(from, to);
  EXPECT_EQ(to->id, 130);
  EXPECT_EQ(to->state, 0x5C5C5C5Cu);
  EXPECT_EQ(to->aiCounter, 0x5C);
  WipeUnitRecord(from);
  EXPECT_EQ(from->id, 3);
  EXPECT_EQ(from->state, 0u);
  EXPECT_EQ(from->character, nullptr);
}

// Sheet numbers start at 1, so number 1 lies at the table's first address. The class table begins
// 0x3400 bytes after the character table, which is 256 sheets of 52 bytes. Zero and negative
// numbers have no sheet and must give null rather than an address before the table.
TEST_F(UnitTableTest, SheetsAreReadAtTheirRomAddresses) {
  CharacterSheet character = Character(256, 3);
  character.nameTextId = 77;
  rom_.PutCharacter(256, character);
  ClassSheet klass = Class(127);
  klass.mapSprite = 41;
  rom_.PutClass(127, klass);
  rom_.Install();
  EXPECT_EQ(CharacterSheetOf(1), reinterpret_cast<const CharacterSheet*>(0x08F00000));
  EXPECT_EQ(CharacterSheetOf(256)->nameTextId, 77);
  EXPECT_EQ(ClassSheetOf(1), reinterpret_cast<const ClassSheet*>(0x08F03400));
  EXPECT_EQ(ClassSheetOf(127)->number, 127);
  EXPECT_EQ(ClassMapSpriteId(127), 41);
  EXPECT_EQ(CharacterSheetOf(0), nullptr);
  EXPECT_EQ(CharacterSheetOf(-1), nullptr);
  EXPECT_EQ(ClassSheetOf(0), nullptr);
}

TEST_F(UnitTableTest, SheetsEndWithTheirRomTables) {
  // Past the tables lie the class sheets and the item sheets: no records.
  const struct {
    const char* name;
    // The two lookups return different pointer types. Lambdas without captures wrap them as one
    // plain function pointer type, so both tables share the same rows.
    const void* (*sheet)(int);
    int number;
    bool present;
  } cases[] = {
      {"character", [](int n) -> const void* { return CharacterSheetOf(n); }, 256, true},
      {"character", [](int n) -> const void* { return CharacterSheetOf(n); }, 257, false},
      {"character", [](int n) -> const void* { return CharacterSheetOf(n); }, 1000, false},
      {"class", [](int n) -> const void* { return ClassSheetOf(n); }, 127, true},
      {"class", [](int n) -> const void* { return ClassSheetOf(n); }, 128, false},
      {"class", [](int n) -> const void* { return ClassSheetOf(n); }, 255, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.number));
    EXPECT_EQ(c.sheet(c.number) != nullptr, c.present);
  }
  // A class number past the table has no sheet to read a sprite from, and the result is -1 instead
  // of a sprite id.
  EXPECT_EQ(ClassMapSpriteId(128), -1);
}

TEST_F(UnitTableTest, FindsUnitsByCharacter) {
  for (int number : {4, 5}) rom_.PutCharacter(number, Character(number, 1));
  rom_.Install();
  WipeAllUnitRecords();
  // Two units share character 4, so the plain search must return the one in the lower slot, 70.
  UnitBySlot(70)->character = CharacterSheetOf(4);
  UnitBySlot(140)->character = CharacterSheetOf(4);
  UnitBySlot(200 - 7)->character = CharacterSheetOf(5);
  EXPECT_EQ(FindUnitByCharacter(4), UnitBySlot(70));
  EXPECT_EQ(FindUnitByCharacter(5), UnitBySlot(193));
  EXPECT_EQ(FindUnitByCharacter(6), nullptr);
  EXPECT_EQ(FindNextUnitByCharacter(4, 70), nullptr);  // 140 lies beyond the 63 slots after 70
  // From 80 the search reaches up to slot 143, so 140 is found. The next check starts at 140
  // itself, which shows that the starting slot is not part of the search.
  EXPECT_EQ(FindNextUnitByCharacter(4, 80), UnitBySlot(140));
  EXPECT_EQ(FindNextUnitByCharacter(4, 140), nullptr);
}

TEST_F(UnitTableTest, AUnitIsInUseOnlyWithACharacter) {
  rom_.PutCharacter(4, Character(4, 1));
  rom_.Install();
  WipeAllUnitRecords();
  UnitBySlot(70)->character = CharacterSheetOf(4);
  const struct {
    int id;
    MapUnit* expected;
  } cases[] = {
      {70, UnitBySlot(70)},        // a record with a character
      {70 + 256, UnitBySlot(70)},  // ids wrap like the slot table
      {71, nullptr},               // a wiped record
      {0, nullptr},                // a slot without a record
      {100, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitInUse(c.id), c.expected) << c.id;
}

// Fixture with unit 1 holding a weapon whose bonuses are all different, so a stat that picks up
// the wrong bonus gives a wrong sum. Staff 166 and character 190 are there for the staff range
// test.
class UnitStatsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    CharacterSheet character = Character(1, 1);
    character.conBonus = 2;
    rom_.PutCharacter(1, character);
    rom_.PutCharacter(190, Character(190, 1));
    rom_.PutClass(1, Class(1));
    ItemSheet weapon = Item(1, kItemWeapon, 0, 10, 1);
    // The order is max HP, power, skill, speed, defense, resistance, luck. The two last entries
    // stay zero.
    weapon.statBonuses = rom_.AddStatBonuses({5, 1, 2, 3, 4, 6, 7, 0, 0});
    rom_.PutItem(1, weapon);
    ItemSheet staff = Item(166, kItemStaff, 4, 10, 1);
    staff.range = 0x1C;
    rom_.PutItem(166, staff);
    rom_.Install();
    unit_ = PlainUnit(1);
    unit_->maxHp = 20;
    // Above the unit's own maximum of 20 but within the 25 it has with the weapon's bonus. The HP
    // tests rely on this gap.
    unit_->hp = 24;
    unit_->power = 10;
    unit_->skill = 7;
    unit_->speed = 9;
    unit_->defense = 4;
    unit_->resistance = 3;
    unit_->luck = 5;
    // The low byte, 1, is the item kind whose sheet carries the bonuses.
    unit_->items[0] = 0x0A01;
  }

  MapUnit* unit_ = nullptr;
};

TEST_F(UnitStatsTest, StatsAddTheActiveWeaponsBonuses) {
  EXPECT_EQ(UnitMaxHp(unit_), 25);
  EXPECT_EQ(UnitPower(unit_), 11);
  EXPECT_EQ(UnitSkill(unit_), 9);
  EXPECT_EQ(UnitSpeed(unit_), 12);
  EXPECT_EQ(UnitDefense(unit_), 8);
  EXPECT_EQ(UnitResistance(unit_), 9);
  EXPECT_EQ(UnitLuck(unit_), 12);
  // The top four bits of the status word add to resistance: 3 of its own, 6 from the weapon and 3
  // here make 12.
  unit_->status = 0x3000;  // barrier 3
  EXPECT_EQ(UnitResistance(unit_), 12);
  unit_->state |= kUnitCarrying;
  // Carrying halves only the unit's own value, rounding down, and the weapon's bonus is added
  // afterwards: 7 / 2 + 2 = 5. Halving the sum would give 4.
  EXPECT_EQ(UnitSkill(unit_), 3 + 2);
  EXPECT_EQ(UnitSpeed(unit_), 4 + 3);
}

// Reading HP has a side effect: a value above the current maximum is cut and written back to the
// record. With the weapon the maximum is 25 and 24 stays. Once the weapon is gone the maximum is
// 20, and the read stores 20.
TEST_F(UnitStatsTest, HpIsLoweredAndStoredWhenTheBonusIsLost) {
  EXPECT_EQ(UnitHp(unit_), 24);
  EXPECT_EQ(unit_->hp, 24);
  TakeItemFromSlot(unit_, 0);
  EXPECT_EQ(UnitHp(unit_), 20);
  EXPECT_EQ(unit_->hp, 20);
}

TEST_F(UnitStatsTest, AssignAndAddHpStayInRange) {
  AssignUnitHp(unit_, 40);
  EXPECT_EQ(unit_->hp, 25);
  AssignUnitHp(unit_, 7);
  EXPECT_EQ(unit_->hp, 7);
  // 7 - 10 would be -3 and stops at 0. The next call would reach 30 and stops at 25, the maximum
  // including the weapon's bonus.
  AddUnitHp(unit_, -10);
  EXPECT_EQ(unit_->hp, 0);
  AddUnitHp(unit_, 30);
  EXPECT_EQ(unit_->hp, 25);
}

// On foot, aid is constitution minus 1. Mounted it is 25 minus constitution, on a light mount 20
// minus constitution: with constitution 7 that gives 6, 18 and 13. The other unit's constitution
// is 10, and an aid of exactly 10 is enough to rescue it.
TEST_F(UnitStatsTest, AidAndRescue) {
  MapUnit* other = PlainUnit(2);
  other->conBonus = 3;  // constitution 5 + 2 + 3
  struct Case {
    const char* name;
    uint32_t abilities;
    int conBonus;
    int aid;
  };
  const Case cases[] = {
      {"on foot", 0, 0, 6},  // constitution 7, minus 1
      {"mounted", kAbilityMounted, 0, 18},
      {"light mount", kAbilityMounted | kAbilityLightMount, 0, 13},
      {"on foot, heavier", 0, 4, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sheets keep fixed addresses, so installing another ROM changes what the unit's existing
    // character pointer reads. The unit need not be rebuilt.
    RulesRom rom;
    CharacterSheet character = Character(1, 1);
    character.conBonus = 2;
    character.abilities = c.abilities;
    rom.PutCharacter(1, character);
    rom.PutClass(1, Class(1));
    rom.Install();
    unit_->conBonus = static_cast<int8_t>(c.conBonus);
    EXPECT_EQ(UnitAid(unit_), c.aid);
    EXPECT_EQ(CanUnitRescue(unit_, other), c.aid >= 10);
  }
}

TEST_F(UnitStatsTest, StaffRange) {
  unit_->power = 14;
  EXPECT_EQ(UnitStaffRange(unit_), 7);  // (14 + 1) / 2
  // Half of 4 + 1 would be 2, but the range never drops below 5.
  unit_->power = 4;
  EXPECT_EQ(UnitStaffRange(unit_), 5);
  // For this character the range comes from the staff's sheet, not from power: the low four bits
  // of 0x1C are 12.
  unit_->character = CharacterSheetOf(190);
  EXPECT_EQ(UnitStaffRange(unit_), 12);  // kind 166's maximum range
}

// The lowest four bits hold the kind and the next four its duration. Applying a status keeps the
// upper byte and sets a duration of 5, so kind 3 gives 0x53. Applying kind 0 clears both. Setting
// a status replaces the whole word, upper byte included.
TEST_F(UnitStatsTest, StatusWord) {
  unit_->status = 0xAB00;
  ApplyUnitStatus(unit_, 3);
  EXPECT_EQ(unit_->status, 0xAB53);
  ApplyUnitStatus(unit_, 0);
  EXPECT_EQ(unit_->status, 0xAB00);
  SetUnitStatus(unit_, 9, 2);
  EXPECT_EQ(unit_->status, 0x0029);
  EXPECT_EQ(UnitStatusKind(unit_), 9);
  EXPECT_EQ(StatusNameTextId(0), 1304);
  EXPECT_EQ(StatusNameTextId(9), 1274);
  EXPECT_EQ(StatusNameTextId(12), 0);
  EXPECT_EQ(StatusNameTextId(13), 1276);
}

// The same byte, supports[6], is reported for unit 129 but reads as 0 for unit 1. Magic depends on
// which weapon experience entry is filled, not on how much: 200 in entry 3 does not count, while 1
// in entry 7 does.
TEST_F(UnitStatsTest, LeaderAndMagic) {
  unit_->supports[6] = 44;
  EXPECT_EQ(UnitStatusExtra(unit_), 0);
  MapUnit* enemy = PlainUnit(129);
  enemy->supports[6] = 44;
  EXPECT_EQ(UnitStatusExtra(enemy), 44);
  EXPECT_FALSE(UnitUsesMagic(unit_));
  unit_->weaponExp[3] = 200;
  EXPECT_FALSE(UnitUsesMagic(unit_));
  unit_->weaponExp[7] = 1;
  EXPECT_TRUE(UnitUsesMagic(unit_));
}

// A character portrait of 0 falls back to the class's, 30. The alternative portrait affects only
// the small one, as 0x7F00 + 5 = 0x7F05. Portrait 74 becomes 70 in chapter 34 alone, for both
// sizes.
TEST_F(UnitStatsTest, Portraits) {
  struct Case {
    const char* name;
    int characterPortrait, alt, chapter, portrait, small;
  };
  const Case cases[] = {
      {"own portrait", 12, 0, 0, 12, 12},
      {"class portrait", 0, 0, 0, 30, 30},
      {"alternative small portrait", 12, 5, 0, 12, 0x7F05},
      {"chapter 34 swaps 74", 74, 0, 34, 70, 70},
      {"74 elsewhere", 74, 0, 33, 74, 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulesRom rom;
    CharacterSheet character = Character(1, 1);
    character.portraitId = static_cast<uint16_t>(c.characterPortrait);
    character.altPortrait = static_cast<uint8_t>(c.alt);
    rom.PutCharacter(1, character);
    ClassSheet klass = Class(1);
    klass.portraitId = 30;
    rom.PutClass(1, klass);
    rom.Install();
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    EXPECT_EQ(UnitPortraitId(unit_), c.portrait);
    EXPECT_EQ(UnitSmallPortraitId(unit_), c.small);
  }
}

}  // namespace
