/*
 * Checks how LoadUnitDefinition turns a UnitDefinition into a live unit record, and how
 * ClampUnitStats limits a unit's stats. The fixture puts a small set of characters, classes and
 * items in the test ROM; the tests then build definitions with UnitCreateDefinition, load them and
 * read the resulting MapUnit. The records are the global gUnitRecords, so tests that run several
 * cases wipe them before each one, which also makes the slot ids predictable. The failure tests
 * look at the records too, because a refused definition must leave no unit behind.
 */
#include "rules/unit_create.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/random.h"
#include "rules/generated_units.h"
#include "rules/items.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr int kUnitCreateHero = 1;  // story character, player side
constexpr int kSoldier = 70;        // generic character
constexpr int kShifted = 71;        // uses the record of character 70
constexpr int kFriendly = 72;       // seven support partners
// Has kAbilityBoss, so auto-levelling it as an enemy needs a free player record.
constexpr int kBoss = 73;

constexpr int kUnitCreateSword = 1;  // 30 uses, HP bonus 2
constexpr int kUnitCreateRing = 2;   // unbreakable
constexpr int kUnitCreateTome = 3;   // 12 uses

// Packs the definition word from bit 1 up: side in bits 1-2, level in 3-7, x in 8-13, y in 14-19,
// with flags passed in extra. Side 2, level 5, x 3, y 4 gives 4 | 40 | 768 | 65536 = 0x1032C.
// Nothing is masked, so a level above 31 or an x above 63 would spill into the next field.
UnitDefinition UnitCreateDefinition(int character, int klass, int side, int level, int x, int y,
                                    std::initializer_list<uint8_t> items, uint32_t extra = 0) {
  // Zeroing matters: item slots not filled below stay 0, which ends the item list, and pathCount
  // stays 0, so the unit starts at x, y.
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(character);
  definition.unitClass = static_cast<uint8_t>(klass);
  // A recognisable value: tests expect 61 in UnitStatusExtra when the leader was stored.
  definition.leader = 61;
  WriteBitField(definition.word, 0, 32,
                static_cast<uint32_t>(side << 1 | level << 3 | x << 8 | y << 14) | extra);
  int i = 0;
  // The caller must not pass more items than definition.items holds; the copy does not check.
  for (uint8_t item : items) definition.items[i++] = item;
  definition.ai1Script = 4;
  definition.ai2Script = 5;
  // These two end up in one word of the unit, aiExtra in the high byte and aiByte in the low one,
  // so 7 and 6 read back as 0x0706.
  definition.aiByte = 6;
  definition.aiExtra = 7;
  return definition;
}

// Supplies the sheets the expected numbers are worked out from. The second argument of Character
// is the default class, used when a definition gives class 0: class 1 for the hero, class 2 for
// the soldier.
class UnitCreateTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    CharacterSheet hero = Character(kUnitCreateHero, 1);
    hero.baseHp = 10;
    hero.basePower = 3;
    hero.baseSkill = 4;
    hero.baseSpeed = 5;
    hero.baseDefense = 6;
    hero.baseResistance = 7;
    hero.baseLuck = 8;
    // Overrides the 10 that class 1 gives for the same weapon type; type 0 is left unset so that
    // the class's 31 is used.
    hero.weaponExp[1] = 5;
    rom_.PutCharacter(kUnitCreateHero, hero);
    CharacterSheet soldier = Character(kSoldier, 2);
    // With the 100 of class 2 this makes 150, above both the limit of 60 for players and the 120
    // for enemies.
    soldier.baseHp = 50;
    // Above the luck limit of 30.
    soldier.baseLuck = 40;
    rom_.PutCharacter(kSoldier, soldier);
    CharacterSheet shifted = Character(kShifted, 2);
    shifted.abilities = kAbilityPreviousCharacter;
    rom_.PutCharacter(kShifted, shifted);
    CharacterSheet friendly = Character(kFriendly, 1);
    // The second row holds the starting support values, which the loaded unit must show as 11 to
    // 17.
    CharacterSupports supports{{1, 2, 3, 4, 5, 6, 7}, {11, 12, 13, 14, 15, 16, 17}, {}, 7};
    friendly.supportList = rom_.AddSupportList(supports);
    rom_.PutCharacter(kFriendly, friendly);
    CharacterSheet boss = Character(kBoss, 1);
    boss.abilities = kAbilityBoss;
    rom_.PutCharacter(kBoss, boss);

    ClassSheet plain = Class(1);
    plain.baseHp = 8;
    plain.basePower = 1;
    plain.baseSkill = 1;
    plain.baseSpeed = 1;
    plain.baseDefense = 1;
    plain.baseResistance = 1;
    plain.weaponExp[0] = 31;
    plain.weaponExp[1] = 10;
    rom_.PutClass(1, plain);
    ClassSheet big = Class(2);
    big.baseHp = 100;
    big.maxPower = 9;
    // Deliberately above maxPower, so a unit of this class has its power cut to 9.
    big.basePower = 12;
    rom_.PutClass(2, big);
    // Base HP 3 alone stays below the 5 HP that these classes are otherwise cut to; adding the
    // hero's 10 goes above it.
    for (int object : {kObjectClassA, kObjectClassB}) {
      ClassSheet sheet = Class(object);
      sheet.baseHp = 3;
      rom_.PutClass(object, sheet);
    }

    ItemSheet sword = Item(kUnitCreateSword, kItemWeapon, 0, 30, 10);
    // The first bonus is HP. It raises a new unit's current HP but not its maxHp.
    sword.statBonuses = rom_.AddStatBonuses({2, 0, 0, 0, 0, 0, 0, 0, 0});
    rom_.PutItem(kUnitCreateSword, sword);
    // Has 0 uses, so its item word is just the kind, 0x0002.
    rom_.PutItem(kUnitCreateRing, Item(kUnitCreateRing, kItemUnbreakable, 9, 0, 10));
    rom_.PutItem(kUnitCreateTome, Item(kUnitCreateTome, kItemWeapon | kItemMagic, 5, 12, 10));
    // Comes last, once all the sheets above have been put in place.
    rom_.Install();
  }
};

// One definition to load and the record it must produce; the fields after definition are expected
// values, not input.
struct CreateCase {
  const char* name;
  UnitDefinition definition;
  int id;
  int klass;
  int character;
  int level;
  // 0 for a player unit that can still gain experience, 255 for one at level 20 and for units of
  // the other sides.
  int exp;
  int maxHp;
  // Includes item bonuses, so it can exceed maxHp: the hero has 10 + 8 = 18 and the sword makes it
  // 20.
  int hp;
  uint16_t status;
  // The whole item array, with uses in the high byte and kind in the low one: the sword with 30
  // uses is 0x1E01, the tome with 12 is 0x0C03.
  std::vector<uint16_t> items;
};

TEST_F(UnitCreateTest, CreatesUnitsFromDefinitions) {
  // The soldier's 150 HP is cut to 120 as an enemy, and the sword then makes 122. Classes 52 and
  // 98 start with at most 5 HP; class 52 also leaves slot 0 empty and stores items as bare kinds,
  // so the tome is 3 and not 0x0C03. The shifted character ends up with the soldier's record but
  // not his stats: its 100 HP is the class's alone, where the soldier's 50 more would have given
  // 120.
  const CreateCase cases[] = {
      {"player, default class",
       UnitCreateDefinition(kUnitCreateHero, 0, 0, 5, 3, 4,
                            {kUnitCreateSword, kUnitCreateRing, kUnitCreateTome}),
       1,
       1,
       kUnitCreateHero,
       5,
       0,
       18,
       20,
       0,
       {0x1E01, 0x0002, 0x0C03, 0, 0}},
      {"player at level 20 gains no exp",
       UnitCreateDefinition(kUnitCreateHero, 1, 0, 20, 0, 0, {}),
       1,
       1,
       kUnitCreateHero,
       20,
       255,
       18,
       18,
       0,
       {0, 0, 0, 0, 0}},
      {"other army",
       UnitCreateDefinition(kUnitCreateHero, 1, 1, 3, 0, 0, {kUnitCreateTome}),
       65,
       1,
       kUnitCreateHero,
       3,
       255,
       18,
       18,
       0,
       {0x0C03, 0, 0, 0, 0}},
      {"enemy, clamped max HP",
       UnitCreateDefinition(kSoldier, 0, 2, 9, 0, 0, {kUnitCreateSword}),
       129,
       2,
       kSoldier,
       9,
       255,
       120,
       122,
       0,
       {0x1E01, 0, 0, 0, 0}},
      {"player max HP clamped at 60",
       UnitCreateDefinition(kSoldier, 0, 0, 9, 0, 0, {}),
       1,
       2,
       kSoldier,
       9,
       0,
       60,
       60,
       0,
       {0, 0, 0, 0, 0}},
      {"other army max HP clamped at 60",
       UnitCreateDefinition(kSoldier, 0, 1, 9, 0, 0, {}),
       65,
       2,
       kSoldier,
       9,
       255,
       60,
       60,
       0,
       {0, 0, 0, 0, 0}},
      {"items stop at the first 0",
       UnitCreateDefinition(kUnitCreateHero, 1, 0, 1, 0, 0, {kUnitCreateSword, 0, kUnitCreateTome}),
       1,
       1,
       kUnitCreateHero,
       1,
       0,
       18,
       20,
       0,
       {0x1E01, 0, 0, 0, 0}},
      {"class 52 keeps bare kinds from slot 1",
       UnitCreateDefinition(kBoss, kObjectClassA, 2, 4, 0, 0, {kUnitCreateRing, kUnitCreateTome}),
       129,
       kObjectClassA,
       kBoss,
       4,
       255,
       3,
       3,
       0x5A,
       {0, kUnitCreateRing, kUnitCreateTome, 0, 0}},
      {"class 52 above 4 HP gets 5",
       UnitCreateDefinition(kUnitCreateHero, kObjectClassA, 2, 4, 0, 0, {}),
       129,
       kObjectClassA,
       kUnitCreateHero,
       4,
       255,
       13,
       5,
       0x5A,
       {0, 0, 0, 0, 0}},
      {"class 98 auto-levelled: HP 5",
       UnitCreateDefinition(kUnitCreateHero, kObjectClassB, 2, 4, 0, 0, {}, kDefinitionAutoLevel),
       129,
       kObjectClassB,
       kUnitCreateHero,
       4,
       255,
       25,
       5,
       0x5A,
       {0, 0, 0, 0, 0}},
      {"ability 0x800000 takes the character before",
       UnitCreateDefinition(kShifted, 0, 2, 2, 0, 0, {}),
       129,
       2,
       kSoldier,
       2,
       255,
       100,
       100,
       0,
       {0, 0, 0, 0, 0}},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the next unit of the same side would take the following slot, and the expected
    // ids 1, 65 and 129 would not hold.
    WipeAllUnitRecords();
    MapUnit* unit = LoadUnitDefinition(&c.definition);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->id, c.id);
    EXPECT_EQ(unit, UnitBySlot(c.id));
    EXPECT_EQ(UnitClassNumber(unit), c.klass);
    EXPECT_EQ(UnitCharacterNumber(unit), c.character);
    EXPECT_EQ(unit->level, c.level);
    EXPECT_EQ(unit->exp, c.exp);
    EXPECT_EQ(unit->maxHp, c.maxHp);
    EXPECT_EQ(unit->hp, c.hp);
    EXPECT_EQ(unit->status, c.status);
    EXPECT_EQ(std::vector<uint16_t>(unit->items, unit->items + kUnitItemSlots), c.items);
    EXPECT_EQ(unit->ai1Script, 4);
    EXPECT_EQ(unit->ai2Script, 5);
    EXPECT_EQ(unit->aiWord, 0x0706);
  }
}

// Stats are the sum of class and character, so power is 1 + 3 = 4 and resistance 1 + 7 = 8. Luck
// is the character's 8 alone.
TEST_F(UnitCreateTest, BaseStatsComeFromClassAndCharacter) {
  const UnitDefinition definition = UnitCreateDefinition(kUnitCreateHero, 0, 0, 5, 3, 4, {}, kDefinitionDrop);
  MapUnit* unit = LoadUnitDefinition(&definition);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->power, 4);
  EXPECT_EQ(unit->skill, 5);
  EXPECT_EQ(unit->speed, 6);
  EXPECT_EQ(unit->defense, 7);
  EXPECT_EQ(unit->resistance, 8);
  EXPECT_EQ(unit->luck, 8);
  EXPECT_EQ(unit->weaponExp[0], 31);  // the class's, the character has none
  EXPECT_EQ(unit->weaponExp[1], 5);   // the character's own
  EXPECT_EQ(unit->x, 3);
  EXPECT_EQ(unit->y, 4);
  // The drop flag of the definition must be the only bit set in a new player unit's state.
  EXPECT_EQ(unit->state, kUnitDefinitionFlag);
  // The definition's leader, 61, must not reach this byte for a plain player unit.
  EXPECT_EQ(unit->supports[6], 0);
}

// Luck falls from 40 to the general limit of 30, while power falls from 12 to the class's own
// maximum of 9.
TEST_F(UnitCreateTest, LuckAndStatsAreClampedToTheClass) {
  const UnitDefinition definition = UnitCreateDefinition(kSoldier, 0, 2, 1, 0, 0, {});
  MapUnit* unit = LoadUnitDefinition(&definition);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->luck, 30);
  EXPECT_EQ(unit->power, 9);
}

// Calls ClampUnitStats directly with values on both sides of the limits, to show that only values
// above a limit change.
TEST_F(UnitCreateTest, ClampsConstitutionAndMovementBonuses) {
  MapUnit* unit = PlainUnit(193);
  unit->maxHp = 90;
  unit->conBonus = 30;
  unit->moveBonus = 30;
  unit->luck = 31;
  ClampUnitStats(unit);
  EXPECT_EQ(unit->maxHp, 60);      // the fourth side clamps like the player
  EXPECT_EQ(unit->conBonus, 15);   // maximum 20 - class 5 - character 0
  EXPECT_EQ(unit->moveBonus, 10);  // 15 - class movement 5
  EXPECT_EQ(unit->luck, 30);
  // One below the limit of 15, so it must stay; the negative movement bonus shows that there is no
  // lower limit at 0.
  unit->conBonus = 14;
  unit->moveBonus = -2;
  ClampUnitStats(unit);
  EXPECT_EQ(unit->conBonus, 14);
  EXPECT_EQ(unit->moveBonus, -2);
}

// UnitStatusExtra reads the same byte as the seventh support value on units with id 64 and up. For
// the auto-levelled enemy the support value 17 must therefore win over the leader number 61. A
// player unit keeps all seven supports but reports 0 here.
TEST_F(UnitCreateTest, SeventhSupportValueLandsInTheLeaderByte) {
  struct Case {
    const char* name;
    int side;
    uint32_t extra;
    int id;
  };
  const Case cases[] = {
      {"enemy, auto-levelled", 2, kDefinitionAutoLevel, 129}, {"enemy", 2, 0, 129}, {"player", 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    const UnitDefinition definition = UnitCreateDefinition(kFriendly, 0, c.side, 1, 0, 0, {}, c.extra);
    MapUnit* unit = LoadUnitDefinition(&definition);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->id, c.id);
    const uint8_t expected[] = {11, 12, 13, 14, 15, 16, 17};
    // Compares seven bytes, so the last one is checked on the player unit too, where
    // UnitStatusExtra does not show it.
    EXPECT_EQ(0, std::memcmp(unit->supports, expected, sizeof expected));
    EXPECT_EQ(UnitStatusExtra(unit), c.id >= 64 ? 17 : 0);
  }
}

// The soldier has no supports, so nothing replaces the leader number.
TEST_F(UnitCreateTest, AutoLevelledEnemyFollowsItsLeader) {
  const UnitDefinition definition = UnitCreateDefinition(kSoldier, 0, 2, 1, 0, 0, {}, kDefinitionAutoLevel);
  MapUnit* unit = LoadUnitDefinition(&definition);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(UnitStatusExtra(unit), 61);
}

// With kDefinitionGeneric the class field of the definition names a set to draw from, not a class.
// The test makes the same draws itself, rewinds the generator and then loads the unit, so any
// change in the number or order of draws shows up as a mismatch.
TEST_F(UnitCreateTest, GenericUnitsAreAutoLevelledWithTheirOwnClassLevelAndItems) {
  // Sets 23 and 24 always give classes 97 and 101; the level and the items
  // are drawn after the class, in that order, from the same generator.
  struct Case {
    const char* name;
    int set;
    int klass;
    int level;
    // The class using weapon type 3 has its low byte replaced by 0x2E; the high byte keeps
    // aiExtra, 7.
    uint16_t aiWord;
  };
  const Case cases[] = {
      {"class using weapon type 3", 23, 97, 7, 0x072E},
      {"other class", 24, 101, 7, 0x0706},
      {"level 0 is raised to at least 1", 24, 101, 0, 0x0706},
  };
  ClassSheet archer = Class(97);
  archer.weaponExp[3] = 1;
  rom_.PutClass(97, archer);
  rom_.PutClass(101, Class(101));
  // Needed again because these classes were put in after SetUp had installed the ROM.
  rom_.Install();
  for (const Case& c : cases) {
    for (int seed = 0; seed < 6; ++seed) {
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      WipeAllUnitRecords();
      SeedRandom(seed);
      RandomState start;
      CaptureRandomState(&start);
      // The result is dropped since these sets give a fixed class, but the draw must still be made
      // to keep the generator in step.
      RandomPercent();  // the class
      const int level = RandomLevelBonus(c.level);
      const uint32_t items = PickGeneratedItems(c.klass);
      // Rewinds to the state before the three draws so that LoadUnitDefinition sees the same
      // random numbers.
      RestoreRandomState(&start);

      // The sword in the definition must be ignored: the slots are checked against the generated
      // items below.
      const UnitDefinition definition =
          UnitCreateDefinition(kSoldier, c.set, 2, c.level, 0, 0, {kUnitCreateSword}, kDefinitionGeneric);
      MapUnit* unit = LoadUnitDefinition(&definition);
      ASSERT_NE(unit, nullptr);
      EXPECT_EQ(UnitClassNumber(unit), c.klass);
      EXPECT_EQ(unit->level, level);
      EXPECT_GE(unit->level, 1);
      // PickGeneratedItems returns two kinds in one value, the first in the high half and the
      // second in the low half.
      const int first = static_cast<int>(items >> 16);
      const int second = static_cast<int>(items & 0xFFFF);
      EXPECT_EQ(unit->items[0] & 0xFF, first);
      // For class 97 these two first items bring item 171 along in slot 1, which moves the second
      // generated item to slot 2.
      if (c.klass == 97 && (first == 172 || first == 181)) {
        EXPECT_EQ(unit->items[1] & 0xFF, 171);
        EXPECT_EQ(unit->items[2] & 0xFF, second);
      } else {
        EXPECT_EQ(unit->items[1] & 0xFF, second);
        EXPECT_EQ(unit->items[2], 0);
      }
      EXPECT_EQ(unit->aiWord, c.aiWord);
      EXPECT_EQ(UnitStatusExtra(unit), 61);  // auto-levelled: it follows its leader
      // The flag is set exactly when a second item was generated, although the definition does not
      // ask for it.
      EXPECT_EQ(unit->state & kUnitDefinitionFlag, second ? kUnitDefinitionFlag : 0u);
    }
  }
}

TEST_F(UnitCreateTest, GenericUnitWithoutAClassCreatesNothing) {
  // The set count itself is the first number past the table; 200 lies well beyond it.
  for (int set : {kGeneratedClassSetCount, 200}) {
    SCOPED_TRACE(set);
    WipeAllUnitRecords();
    const UnitDefinition definition =
        UnitCreateDefinition(kSoldier, set, 2, 5, 0, 0, {kUnitCreateSword}, kDefinitionGeneric);
    StderrCapture log;
    EXPECT_EQ(LoadUnitDefinition(&definition), nullptr);
    const std::string text = log.Take();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    for (int id = 1; id < 256; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      // UnitBySlot gives null for ids that have no record; a record is free when its character is
      // null.
      if (unit) {
        EXPECT_EQ(unit->character, nullptr) << "slot " << id;
      }
    }
  }
}

// Class 0 takes the character's default class; a character without one (or
// without a sheet) leaves the unit classless, so nothing is created.
TEST_F(UnitCreateTest, DefinitionWithoutAnyClassCreatesNothing) {
  // No character sheet is put under this number, so there is no default class to fall back on.
  constexpr int kNoSheet = 90;
  for (const int side : {0, 2}) {
    SCOPED_TRACE(side);
    WipeAllUnitRecords();
    const UnitDefinition definition = UnitCreateDefinition(kNoSheet, 0, side, 5, 0, 0, {kUnitCreateSword});
    StderrCapture log;
    EXPECT_EQ(LoadUnitDefinition(&definition), nullptr);
    const std::string text = log.Take();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(FindUnitByCharacter(kNoSheet), nullptr);
  }
}

// Definitions that would leave the unit without a character or class sheet
// create nothing, change no record and say why in one line.
TEST_F(UnitCreateTest, DefinitionWithoutACharacterOrClassSheetCreatesNothing) {
  constexpr int kShiftingClass = 3;
  ClassSheet shifting = Class(kShiftingClass);
  shifting.abilities = kAbilityPreviousCharacter;
  rom_.PutClass(kShiftingClass, shifting);
  constexpr int kFirstShifted = 74;  // a sheet numbered 1 that takes the record before it
  CharacterSheet first = Character(kFirstShifted, 1);
  // The number field decides whether there is a record before this one, not the slot 74 it is
  // stored in.
  first.number = 1;
  first.abilities = kAbilityPreviousCharacter;
  rom_.PutCharacter(kFirstShifted, first);
  constexpr int kOddDefault = 75;
  rom_.PutCharacter(kOddDefault, Character(kOddDefault, 200));
  rom_.Install();
  struct Case {
    const char* name;
    UnitDefinition definition;
    const char* log;
  };
  const Case cases[] = {
      {"character 0 with a class", UnitCreateDefinition(0, 1, 2, 5, 0, 0, {kUnitCreateSword}),
       "no such character"},
      {"class past the class table",
       UnitCreateDefinition(kUnitCreateHero, 128, 0, 5, 0, 0, {kUnitCreateSword}), "class 128"},
      {"default class past the class table", UnitCreateDefinition(kOddDefault, 0, 2, 5, 0, 0, {}),
       "class 200"},
      {"previous character of number 1 by class",
       UnitCreateDefinition(kUnitCreateHero, kShiftingClass, 0, 1, 0, 0, {}), "no previous character"},
      {"previous character of number 1 by character",
       UnitCreateDefinition(kFirstShifted, 0, 2, 3, 0, 0, {}, kDefinitionAutoLevel), "no previous character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    static MapUnit before[kUnitRecordCount];
    // Snapshot taken before the load, so that even a partly written record would be noticed.
    std::memcpy(before, gUnitRecords, sizeof before);
    StderrCapture log;
    EXPECT_EQ(LoadUnitDefinition(&c.definition), nullptr);
    const std::string text = log.Take();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(c.log), std::string::npos) << text;
    EXPECT_EQ(0, std::memcmp(before, gUnitRecords, sizeof before));
  }
  // Number 2 and above take the record before theirs.
  const UnitDefinition shifted = UnitCreateDefinition(kShifted, kShiftingClass, 2, 1, 0, 0, {});
  const MapUnit* unit = LoadUnitDefinition(&shifted);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(UnitCharacterNumber(unit), kSoldier);
}

// The last path point, (40, 7), replaces the definition's own position (3, 4).
TEST_F(UnitCreateTest, StartsAtTheEndOfItsPath) {
  const std::pair<int, int> points[] = {{1, 2}, {9, 33}, {40, 7}};
  UnitDefinition definition = UnitCreateDefinition(kUnitCreateHero, 0, 0, 1, 3, 4, {});
  definition.pathCount = 3;
  WriteBitField(definition.path, 0, 32, rom_.AddPath(points));
  // The path was added after SetUp, so the ROM is installed again before the definition is loaded.
  rom_.Install();
  MapUnit* unit = LoadUnitDefinition(&definition);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->x, 40);
  EXPECT_EQ(unit->y, 7);
}

TEST_F(UnitCreateTest, ListsEndAtCharacterZero) {
  const UnitDefinition list[] = {UnitCreateDefinition(kUnitCreateHero, 0, 0, 1, 0, 0, {}),
                                 UnitCreateDefinition(kSoldier, 0, 2, 1, 0, 0, {}),
                                 UnitCreateDefinition(kUnitCreateHero, 0, 3, 1, 0, 0, {}), UnitDefinition{}};
  // Counts the definitions read, not the units made: the third one, on side 3, is counted but
  // creates nothing.
  EXPECT_EQ(LoadUnitDefinitions(list), 3);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(1)), kUnitCreateHero);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(129)), kSoldier);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(2)), 0);
}

// A failed load must not touch any record. The last two cases fail although their own side has
// room, because auto-levelling a boss or story character there needs a free player record as well.
TEST_F(UnitCreateTest, NoUnitAndNoChangeWithoutARecord) {
  struct Case {
    const char* name;
    int fillSide;  // -1: nothing filled
    UnitDefinition definition;
  };
  const Case cases[] = {
      {"21st other-army unit", 0x40, UnitCreateDefinition(kSoldier, 0, 1, 1, 0, 0, {kUnitCreateSword})},
      {"51st enemy", 0x80, UnitCreateDefinition(kSoldier, 0, 2, 1, 0, 0, {kUnitCreateSword})},
      {"63rd player unit", 0x00, UnitCreateDefinition(kUnitCreateHero, 0, 0, 1, 0, 0, {kUnitCreateSword})},
      {"side 3", -1, UnitCreateDefinition(kUnitCreateHero, 0, 3, 1, 0, 0, {kUnitCreateSword})},
      {"boss without a player record to borrow", 0x00,
       UnitCreateDefinition(kBoss, 0, 2, 5, 0, 0, {}, kDefinitionAutoLevel)},
      {"story character without a player record", 0x00,
       UnitCreateDefinition(kUnitCreateHero, 0, 1, 5, 0, 0, {}, kDefinitionAutoLevel)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    // Stale bytes in the free records must survive too.
    for (MapUnit& unit : gUnitRecords) {
      unit.state = 0x12345678;
      unit.items[2] = 0x0F0F;
    }
    if (c.fillSide >= 0) {
      // fillSide holds the first id bits of a side, so shifting by 6 gives its number: 0x80
      // becomes 2.
      const UnitDefinition filler = UnitCreateDefinition(kSoldier, 0, c.fillSide >> 6, 1, 0, 0, {});
      // Loads until null comes back, which means the side is full.
      while (LoadUnitDefinition(&filler)) {
      }
    }
    static MapUnit before[kUnitRecordCount];
    std::memcpy(before, gUnitRecords, sizeof before);
    EXPECT_EQ(LoadUnitDefinition(&c.definition), nullptr);
    EXPECT_EQ(0, std::memcmp(before, gUnitRecords, sizeof before));
  }
}

// Ids are handed out in order from the start of a side's range: players 1 to 62, the other army 65
// to 84, enemies 129 to 178. One more load must return null and not run into the next side.
TEST_F(UnitCreateTest, SidesFillTheirOwnRecords) {
  struct Case {
    int side, first, count;
  };
  for (const Case& c : {Case{0, 1, 62}, Case{1, 65, 20}, Case{2, 129, 50}}) {
    SCOPED_TRACE(c.side);
    WipeAllUnitRecords();
    const UnitDefinition definition = UnitCreateDefinition(kSoldier, 0, c.side, 1, 0, 0, {});
    for (int i = 0; i < c.count; ++i) {
      const MapUnit* unit = LoadUnitDefinition(&definition);
      ASSERT_NE(unit, nullptr);
      EXPECT_EQ(unit->id, c.first + i);
    }
    EXPECT_EQ(LoadUnitDefinition(&definition), nullptr);
  }
}

}  // namespace
