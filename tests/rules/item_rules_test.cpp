/*
 * Runs tables of small cases through the item rules: who may wield, use or heal with an item, how
 * experience and range bytes become ranks and masks, and what items and an army are worth. A test
 * puts character, class and item sheets into a ROM image, installs it, fills a unit record and
 * calls the rules on packed item values. Such a value has the kind in its low byte and the uses
 * left above it, so 0x0401 is kind 1 with 4 uses. Unit records, play state and convoy are shared
 * globals, so leftovers must be cleared before a result depends on them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/play_state.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr int kCharacterNumber = 9;

class ItemRulesTest : public RulesTest {};

// One sheet, the unit's condition and the expected answers. The rank is an experience threshold,
// so an exp of 30 fails a rank of 31 and 31 meets it. The kind also goes into the item value: kind
// 1 gives 1 | 10 << 8 = 0x0A01.
struct WieldCase {
  const char* name;
  int kind;
  uint32_t attributes;
  int type;
  int rank;
  int useEffect;
  uint32_t abilities;
  int status;
  int exp;
  int lockByte;  // PlayState byte 0x1C + type (only types 0..3 are reserved bytes)
  bool wield;
  // Slot 0 for the one item carried, or -1 for none; it can be -1 even where wield is true.
  int activeSlot;
  bool staff;
  bool use;
};

constexpr uint32_t W = kItemWeapon;
constexpr uint32_t M = kItemMagic;
constexpr uint32_t S = kItemStaff;

// The ability locks come in pairs of rows, one with the matching bit and one with a wrong or
// absent bit. Status acts differently by item group: 3 stops a magic weapon while 2 and 4 do not,
// all three stop a staff, and 2 and 4 stop an item with a use effect while 3 does not.
const WieldCase kWieldCases[] = {
    {"plain weapon", 1, W, 0, 0, 0, 0, 0, 0, 0, true, 0, false, true},
    {"kind 0", 0, W, 0, 0, 0, 0, 0, 0, 0, false, -1, false, false},
    {"lock 0x800 with ability", 1, W | 0x800, 0, 0, 0, 0x10000, 0, 0, 0, true, 0, false, true},
    {"lock 0x800 without", 1, W | 0x800, 0, 0, 0, 0x20000, 0, 0, 0, false, -1, false, false},
    {"lock 0x1000 with ability", 1, W | 0x1000, 0, 0, 0, 0x20000, 0, 0, 0, true, 0, false, true},
    {"lock 0x1000 without", 1, W | 0x1000, 0, 0, 0, 0x10000, 0, 0, 0, false, -1, false, false},
    {"lock 0x40000 with ability", 1, W | 0x40000, 0, 0, 0, 0x10000000, 0, 0, 0, true, 0, false, true},
    {"lock 0x40000 without", 1, W | 0x40000, 0, 0, 0, 0, 0, 0, 0, false, -1, false, false},
    {"lock 0x80000 with ability", 1, W | 0x80000, 0, 0, 0, 0x20000000, 0, 0, 0, true, 0, false, true},
    {"lock 0x80000 without", 1, W | 0x80000, 0, 0, 0, 0x10000000, 0, 0, 0, false, -1, false, false},
    {"lock 0x100000 with ability", 1, W | 0x100000, 0, 0, 0, 0x40000000, 0, 0, 0, true, 0, false, true},
    {"lock 0x100000 without", 1, W | 0x100000, 0, 0, 0, 0, 0, 0, 0, false, -1, false, false},
    {"lock 0x200000 with ability", 1, W | 0x200000, 0, 0, 0, 0x80000000, 0, 0, 0, true, 0, false, true},
    {"lock 0x200000 without", 1, W | 0x200000, 0, 0, 0, 0x40000000, 0, 0, 0, false, -1, false, false},
    {"lock 0x2000 has no rule", 1, W | 0x2000, 0, 0, 0, 0, 0, 0, 0, true, 0, false, true},
    {"0x400 with 0x40000 skips the rank", 1, W | 0x400, 0, 200, 0, 0x40000, 0, 0, 0, true, 0, false, true},
    {"0x400 without 0x40000", 1, W | 0x400, 0, 0, 0, 0, 0, 250, 0, false, -1, false, false},
    {"0x400 decides before a seal", 1, W | M | 0x400, 4, 0, 0, 0x40000, 3, 0, 0, true, -1, false, true},
    {"0x10000 matching lock byte", 1, W | 0x10000, 2, 0, 0, 0, 0, 0, kCharacterNumber, true, 0, false, true},
    {"0x10000 other lock byte", 1, W | 0x10000, 2, 0, 0, 0, 0, 0, kCharacterNumber + 1, false, -1, false,
     false},
    {"0x10000 type above 3", 1, W | 0x10000, 5, 0, 0, 0, 0, 0, kCharacterNumber, false, -1, false, false},
    {"status 2, magic weapon", 1, W | M, 5, 0, 0, 0, 2, 0, 0, true, 0, false, true},
    {"status 3, magic weapon", 1, W | M, 5, 0, 0, 0, 3, 0, 0, false, -1, false, false},
    {"status 3, plain weapon", 1, W, 0, 0, 0, 0, 3, 0, 0, true, 0, false, true},
    {"status 4, magic weapon", 1, W | M, 5, 0, 0, 0, 4, 0, 0, true, 0, false, true},
    {"weapon exp one below", 1, W, 1, 31, 0, 0, 0, 30, 0, false, -1, false, false},
    {"weapon exp at", 1, W, 1, 31, 0, 0, 0, 31, 0, true, 0, false, true},
    {"weapon exp above", 1, W, 1, 31, 0, 0, 0, 32, 0, true, 0, false, true},
    {"staff", 1, S, 4, 0, 0, 0, 0, 0, 0, false, -1, true, true},
    {"staff, status 2", 1, S, 4, 0, 0, 0, 2, 0, 0, false, -1, false, false},
    {"staff, status 3", 1, S, 4, 0, 0, 0, 3, 0, 0, false, -1, false, false},
    {"staff, status 4", 1, S, 4, 0, 0, 0, 4, 0, 0, false, -1, false, false},
    {"staff, status 1", 1, S, 4, 0, 0, 0, 1, 0, 0, false, -1, true, true},
    {"staff exp one below", 1, S, 4, 71, 0, 0, 0, 70, 0, false, -1, false, false},
    {"staff exp at", 1, S, 4, 71, 0, 0, 0, 71, 0, false, -1, true, true},
    {"item without use effect", 1, 0, 9, 0, 0, 0, 2, 0, 0, false, -1, false, true},
    {"item with use effect", 1, 0, 9, 0, 3, 0, 0, 0, 0, false, -1, false, true},
    {"item, status 2", 1, 0, 9, 0, 3, 0, 2, 0, 0, false, -1, false, false},
    {"item, status 3", 1, 0, 9, 0, 3, 0, 3, 0, 0, false, -1, false, true},
    {"item, status 4", 1, 0, 9, 0, 3, 0, 4, 0, 0, false, -1, false, false},
    {"kind 107 with 0x8", 107, 0, 9, 0, 3, 0x8, 0, 0, 0, false, -1, false, true},
    {"kind 107 without", 107, 0, 9, 0, 3, 0x10, 0, 0, 0, false, -1, false, false},
    {"kind 124 with 0x10", 124, 0, 9, 0, 3, 0x10, 0, 0, 0, false, -1, false, true},
    {"kind 126 with 0x20", 126, 0, 9, 0, 3, 0x20, 0, 0, 0, false, -1, false, true},
    {"kind 128 without", 128, 0, 9, 0, 3, 0x8, 0, 0, 0, false, -1, false, false},
    {"kind 123 needs nothing", 123, 0, 9, 0, 3, 0, 0, 0, 0, false, -1, false, true},
    {"kind 129 needs nothing", 129, 0, 9, 0, 3, 0, 0, 0, 0, false, -1, false, true},
};

TEST_F(ItemRulesTest, WieldStaffAndUseDecisions) {
  for (const WieldCase& c : kWieldCases) {
    SCOPED_TRACE(c.name);
    // A new image per row, because many rows describe a different sheet under the same kind 1 and
    // must not inherit from the row before.
    RulesRom rom;
    CharacterSheet character = Character(kCharacterNumber, 1);
    character.abilities = c.abilities;
    rom.PutCharacter(kCharacterNumber, character);
    rom.PutClass(1, Class(1));
    ItemSheet item = Item(c.kind, c.attributes, c.type, 10, 1);
    item.requiredRank = static_cast<uint8_t>(c.rank);
    item.useEffect = static_cast<uint8_t>(c.useEffect);
    rom.PutItem(c.kind, item);
    rom.Install();

    // Drops the lock byte of the previous row. The player name is filled in only afterwards, since
    // this wipe covers it too.
    std::memset(&gPlayState, 0, sizeof gPlayState);
    if (c.type < 4) reinterpret_cast<uint8_t*>(&gPlayState)[0x1C + c.type] = static_cast<uint8_t>(c.lockByte);
    std::memcpy(gPlayState.playerName, "\x09\x09\x09\x09\x09\x09", 6);  // every name byte names the character
    MapUnit* unit = PlainUnit(1);
    unit->character = CharacterSheetOf(kCharacterNumber);
    unit->status = static_cast<uint16_t>(c.status);
    // Types of 8 and above, such as the 9 of plain items, use entry 0 to keep the index in range.
    unit->weaponExp[c.type < 8 ? c.type : 0] = static_cast<uint8_t>(c.exp);
    const int value = c.kind | 10 << 8;
    unit->items[0] = static_cast<uint16_t>(value);

    EXPECT_EQ(UnitMayWieldWeapon(unit, value), c.wield);
    EXPECT_EQ(UnitActiveWeaponSlot(unit), c.activeSlot);
    // Weapon and slot are checked apart because they can disagree: for the type 4 item with 0x400
    // the weapon is the item's value, while the slot is -1 and the battle check below is false.
    EXPECT_EQ(UnitActiveWeapon(unit), c.wield ? value : 0);
    EXPECT_EQ(CanUnitWieldItemInBattle(unit, value), c.activeSlot == 0);
    EXPECT_EQ(UnitMayUseStaff(unit, value), c.staff);
    EXPECT_EQ(UnitMayUseItem(unit, value), c.use);
  }
}

// Slot 0 is passed over for not being a weapon and slot 1 for its rank of 100, which leaves slot 2
// as the first match. Slot 3 holds the same kind with fewer uses and shows that the search stops
// at the first.
TEST_F(ItemRulesTest, ActiveWeaponIsTheFirstWieldableInSlotOrder) {
  rom_.PutCharacter(1, Character(1, 1));
  rom_.PutClass(1, Class(1));
  rom_.PutItem(1, Item(1, kItemWeapon, 0, 10, 1));
  ItemSheet ranked = Item(2, kItemWeapon, 0, 10, 1);
  ranked.requiredRank = 100;
  rom_.PutItem(2, ranked);
  rom_.PutItem(3, Item(3, 0, 9, 1, 1));
  rom_.Install();
  MapUnit* unit = PlainUnit(1);
  unit->items[0] = 0x0503;
  unit->items[1] = 0x0502;
  unit->items[2] = 0x0401;
  unit->items[3] = 0x0301;
  EXPECT_EQ(UnitActiveWeapon(unit), 0x0401);
  EXPECT_EQ(UnitActiveWeaponSlot(unit), 2);
  // Moves the chosen item to the front and pushes those before it down by one: 0x0503 goes from
  // slot 0 to 1 and 0x0502 from 1 to 2, while slot 3 stays put.
  EquipInventorySlot(unit, 2);
  const uint16_t equipped[] = {0x0401, 0x0503, 0x0502, 0x0301, 0};
  EXPECT_EQ(0, std::memcmp(unit->items, equipped, sizeof equipped));
  EXPECT_EQ(FindItemSlot(unit, 1), 0);
  EXPECT_EQ(FindItemSlot(unit, 2), 2);
  EXPECT_EQ(FindItemSlot(unit, 7), -1);
}

// Ranks begin at 1, 31, 71, 121, 181 and 251, and the rows sit on both sides of those steps.
// Progress counts from the start of the rank and width spans to the next start: 70 is in rank 2,
// so progress is 70 - 31 = 39 and width 71 - 31 = 40. Rank 0 and the top rank give 0 for both, and
// a negative experience counts as 0.
TEST_F(ItemRulesTest, WeaponRanksWithProgressAndWidth) {
  struct Case {
    int exp, rank, progress, width, letter;
  };
  const Case cases[] = {{0, 0, 0, 0, 50},     {1, 1, 0, 30, 59},   {30, 1, 29, 30, 59},  {31, 2, 0, 40, 58},
                        {70, 2, 39, 40, 58},  {71, 3, 0, 50, 57},  {120, 3, 49, 50, 57}, {121, 4, 0, 60, 56},
                        {180, 4, 59, 60, 56}, {181, 5, 0, 70, 55}, {250, 5, 69, 70, 55}, {251, 6, 0, 0, 54},
                        {-3, 0, 0, 0, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exp);
    EXPECT_EQ(WeaponRankFromExp(c.exp), c.rank);
    // No row expects -1, so an output left unwritten fails even where 0 is expected.
    int progress = -1;
    int width = -1;
    WeaponRankProgress(c.exp, &progress, &width);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(WeaponRankTableValue(c.exp), c.letter);
  }
}

// The high half of the byte is the minimum range, the low half the maximum. Distances 1, 2 and 3
// have bits 1, 2 and 4, so 0x23 gives 6. Longer ranges do not fill the steps between: 0x14 is 1 +
// 8 = 9 and 0x3F is 4 + 16 = 20. A maximum of 0, or one below the minimum, gives 0.
TEST_F(ItemRulesTest, RangeBytesToMasks) {
  struct Case {
    uint8_t range;
    int mask;
  };
  const Case cases[] = {{0x11, 1}, {0x12, 3},  {0x13, 7},  {0x14, 9}, {0x22, 2}, {0x23, 6},
                        {0x33, 4}, {0x3A, 12}, {0x3F, 20}, {0x00, 0}, {0x10, 0}, {0x21, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.range));
    EXPECT_EQ(RangeByteMask(c.range), c.mask);
  }
}

// Weapons are masked by their whole range byte, while usable items and staves go by the largest
// maximum found. For those two a maximum of 0 means the whole map and gives 32, which wins over
// shorter ranges.
TEST_F(ItemRulesTest, UnitRangeMasks) {
  rom_.PutCharacter(1, Character(1, 1));
  rom_.PutClass(1, Class(1));
  auto put = [&](int kind, uint32_t attributes, uint8_t range, int rank) {
    ItemSheet item = Item(kind, attributes, attributes & kItemStaff ? 4 : 0, 10, 1);
    item.range = range;
    item.requiredRank = static_cast<uint8_t>(rank);
    rom_.PutItem(kind, item);
  };
  put(1, kItemWeapon, 0x11, 0);
  put(2, kItemWeapon, 0x22, 0);
  put(3, kItemWeapon, 0x3F, 200);  // not wieldable
  put(4, kItemStaff, 0x11, 0);
  put(5, kItemStaff, 0x12, 0);
  put(6, kItemStaff, 0x10, 0);  // maximum 0: the whole map
  put(166, kItemStaff, 0x12, 0);
  // Healing items, usable only while the unit is hurt, for the ranges of
  // items with usable targets.
  put(108, 0, 0x11, 0);
  put(109, 0, 0x22, 0);
  put(162, 0, 0x3F, 0);
  put(137, 0, 0x10, 0);
  rom_.Install();
  MapUnit* unit = PlainUnit(1);

  unit->items[0] = 0x0101;
  unit->items[1] = 0x0102;
  unit->items[2] = 0x0103;
  // A named slot gives its item's mask even if the unit cannot wield it. With -1 the masks of the
  // wieldable weapons are joined, 1 | 2 = 3, and kind 3 is left out for its rank of 200.
  EXPECT_EQ(UnitSlotRangeMask(unit, 2), 20);
  EXPECT_EQ(UnitSlotRangeMask(unit, -1), 3);
  EXPECT_EQ(UnitMaxItemRange(unit, 0), 0);  // a weapon has no usable targets
  EXPECT_EQ(UnitMaxItemRange(unit, -1), 0);

  unit->maxHp = 20;
  unit->hp = 10;
  unit->items[0] = 0x016C;
  unit->items[1] = 0x016D;
  unit->items[2] = 0x01A2;
  EXPECT_EQ(UnitMaxItemRange(unit, 0), 1);
  // Only the maximum counts here: range 0x22 alone would be mask 2, yet the answer is 3, covering
  // distances 1 and 2.
  EXPECT_EQ(UnitMaxItemRange(unit, 1), 3);
  EXPECT_EQ(UnitMaxItemRange(unit, 2), 0);   // maximum 15 has no mask
  EXPECT_EQ(UnitMaxItemRange(unit, -1), 0);  // the largest is 15
  unit->items[2] = 0x0103;
  EXPECT_EQ(UnitMaxItemRange(unit, -1), 3);
  unit->items[3] = 0x0189;
  EXPECT_EQ(UnitMaxItemRange(unit, 3), 32);
  EXPECT_EQ(UnitMaxItemRange(unit, -1), 32);
  unit->hp = 20;
  EXPECT_EQ(UnitMaxItemRange(unit, 0), 0);    // no longer hurt
  EXPECT_EQ(UnitMaxItemRange(unit, -1), 32);  // item 137 still counts

  struct StaffCase {
    const char* name;
    uint16_t items[3];
    int status;
    int mask;
  };
  // Kind 166 has the same range byte as kind 5, 0x12, and still gives the whole map, so that
  // result comes from the kind and not from the sheet.
  const StaffCase staves[] = {
      {"no staff", {0x0101, 0, 0}, 0, 0},
      {"range 1", {0x0104, 0, 0}, 0, 1},
      {"range 2 beats 1", {0x0104, 0x0105, 0}, 0, 3},
      {"range 0 is the map", {0x0105, 0x0106, 0}, 0, 32},
      {"kind 166 is the map", {0x01A6, 0x0104, 0}, 0, 32},
      {"asleep: none usable", {0x0104, 0x0106, 0}, 2, 0},
  };
  for (const StaffCase& c : staves) {
    SCOPED_TRACE(c.name);
    // Slot 3 still holds kind 137 from the checks above and a row fills only three slots, hence
    // the wipe. Character and class have to be set again after it.
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    std::memcpy(unit->items, c.items, sizeof c.items);
    unit->status = static_cast<uint16_t>(c.status);
    EXPECT_EQ(UnitStaffRangeMask(unit), c.mask);
  }
}

// A use takes 0x100 off the value, and the last one turns all of it to 0, kind included. Worth is
// uses left times cost, 2 x 100 = 200, but an unbreakable item is worth its plain cost and reports
// 255 uses. One use left counts as worn only for the two-use staff, not for a one-use item, one
// with 0x200 or one that is no weapon or staff.
TEST_F(ItemRulesTest, UsesWearAndWorth) {
  rom_.PutItem(1, Item(1, kItemWeapon | kItemUnbreakable, 0, 30, 700));
  rom_.PutItem(2, Item(2, kItemWeapon, 0, 1, 50));
  rom_.PutItem(3, Item(3, kItemStaff, 4, 2, 100));
  rom_.PutItem(4, Item(4, kItemWeapon | 0x200, 0, 2, 10));
  rom_.PutItem(5, Item(5, 0, 9, 2, 10));
  rom_.Install();
  struct Case {
    const char* name;
    int value;
    int after;
    bool worn;
    int worth;
    int full;
    int usesLeft;
  };
  const Case cases[] = {
      {"unbreakable", 0x0001, 0x0001, false, 700, 0x0001, 255},
      {"1-use, full", 0x0102, 0, false, 50, 0x0102, 1},
      {"2-use, full", 0x0203, 0x0103, false, 200, 0x0203, 2},
      {"2-use, one used", 0x0103, 0, true, 100, 0x0203, 1},
      {"never worn", 0x0104, 0, false, 10, 0x0204, 1},
      {"not a weapon", 0x0105, 0, false, 10, 0x0205, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemAfterOneUse(c.value), c.after);
    EXPECT_EQ(IsItemWorn(c.value), c.worn);
    EXPECT_EQ(ItemSaleWorth(c.value), c.worth);
    EXPECT_EQ(ItemWithFullUses(c.value & 0xFF), c.full);
    EXPECT_EQ(ItemUsesLeft(c.value), c.usesLeft);
  }
  EXPECT_EQ(ItemMaxUses(1), 255);
  EXPECT_EQ(ItemMaxUses(3), 2);
}

TEST_F(ItemRulesTest, GettersReadTheSheet) {
  ItemSheet sheet = Item(7, kItemWeapon, 3, 40, 12);
  sheet.descriptionTextId = 901;
  sheet.useTextId = 902;
  sheet.might = 5;
  sheet.hit = 80;
  sheet.weight = 11;
  sheet.critical = 15;
  sheet.range = 0x12;
  sheet.requiredRank = 71;
  sheet.iconId = 33;
  sheet.useEffect = 4;
  sheet.weaponEffect = 6;
  sheet.weaponExpGain = 2;
  sheet.statBonuses = rom_.AddStatBonuses({1, 2, 3, 4, 5, 6, -7, 0, 0});
  rom_.PutItem(7, sheet);
  // This sheet has type 0, yet the type of value 0 must come back as 255: an empty slot gets a
  // fixed answer instead of the sheet's field.
  rom_.PutItem(0, Item(0, 0, 0, 0, 0));
  rom_.Install();
  const int value = 0x1207;
  EXPECT_EQ(ItemIndexOf(value), 7);
  EXPECT_EQ(ItemDescriptionTextId(value), 901);
  EXPECT_EQ(ItemUseTextId(value), 902);
  EXPECT_EQ(ItemWeaponType(value), 3);
  EXPECT_EQ(ItemWeaponType(0), 255);
  EXPECT_EQ(ItemMight(value), 5);
  EXPECT_EQ(ItemHitBonus(value), 80);
  EXPECT_EQ(ItemWeight(value), 11);
  EXPECT_EQ(ItemCritBonus(value), 15);
  EXPECT_EQ(ItemMinRange(value), 1);
  EXPECT_EQ(ItemMaxRange(value), 2);
  EXPECT_TRUE(ItemRangeIncludes(value, 2));
  EXPECT_FALSE(ItemRangeIncludes(value, 0));
  EXPECT_FALSE(ItemRangeIncludes(value, 3));
  EXPECT_EQ(ItemRequiredRank(value), 71);
  EXPECT_EQ(ItemIconId(value), 33);
  EXPECT_EQ(ItemIconId(0), -1);
  EXPECT_EQ(ItemUseEffect(value), 4);
  EXPECT_EQ(ItemWeaponEffect(value), 6);
  EXPECT_EQ(ItemCostPerUse(value), 12);
  EXPECT_EQ(ItemWeaponExpGain(value), 2);
  EXPECT_EQ(ItemHpBonus(value), 1);
  EXPECT_EQ(ItemPowerBonus(value), 2);
  EXPECT_EQ(ItemSkillBonus(value), 3);
  EXPECT_EQ(ItemSpeedBonus(value), 4);
  EXPECT_EQ(ItemDefenseBonus(value), 5);
  EXPECT_EQ(ItemResistanceBonus(value), 6);
  EXPECT_EQ(ItemLuckBonus(value), -7);
  EXPECT_EQ(ItemLuckBonus(0), 0);
  EXPECT_EQ(ItemPowerBonus(1), 0);  // no list
  EXPECT_FALSE(IsItemWeaponType9(0));
}

// A weapon is effective when the target's class is on the list its sheet points to. Item 1 has an
// ordinary list and item 2 the special one, so both work on class 7 until the target carries item
// 3, which stops only item 2.
TEST_F(ItemRulesTest, EffectivenessAndProtection) {
  rom_.PutClass(1, Class(1));
  rom_.PutClass(43, Class(43));
  rom_.PutClass(7, Class(7));
  rom_.PutCharacter(1, Character(1, 1));
  rom_.PutSpecialClassList(rules_rom::kProtectedListA, {7, 1});
  rom_.PutSpecialClassList(rules_rom::kShieldedClasses, {7});
  ItemSheet plain = Item(1, kItemWeapon, 0, 10, 1);
  plain.effectiveness = rom_.AddClassList({5, 7});
  rom_.PutItem(1, plain);
  ItemSheet listed = Item(2, kItemWeapon, 0, 10, 1);
  listed.effectiveness = rules_rom::kProtectedListA;
  rom_.PutItem(2, listed);
  rom_.PutItem(3, Item(3, kItemProtects, 9, 1, 1));
  rom_.PutItem(4, Item(4, kItemWeapon, 0, 10, 1));
  rom_.Install();

  MapUnit* target = PlainUnit(129);
  target->unitClass = ClassSheetOf(7);
  EXPECT_TRUE(IsWeaponEffectiveAgainst(0x0101, target));
  EXPECT_TRUE(IsWeaponEffectiveAgainst(0x0102, target));
  EXPECT_FALSE(IsWeaponEffectiveAgainst(0x0104, target));  // no list
  target->items[4] = 0x0103;
  EXPECT_TRUE(IsWeaponEffectiveAgainst(0x0101, target));  // protection only from the special lists
  EXPECT_FALSE(IsWeaponEffectiveAgainst(0x0102, target));
  target->unitClass = ClassSheetOf(1);
  EXPECT_FALSE(IsWeaponEffectiveAgainst(0x0101, target));

  MapUnit* shield = PlainUnit(1);
  MapUnit* other = PlainUnit(130);
  other->unitClass = ClassSheetOf(7);
  // Both sides have to fit: the shield must be of class 43 and the other unit's class on the
  // shielded list. The checks break the first condition, then neither, then the second.
  EXPECT_FALSE(HasEffectivenessProtection(shield, other));
  shield->unitClass = ClassSheetOf(43);
  EXPECT_TRUE(HasEffectivenessProtection(shield, other));
  other->unitClass = ClassSheetOf(1);
  EXPECT_FALSE(HasEffectivenessProtection(shield, other));
}

// A staff adds the unit's power to a base chosen by kind, 10 + 7 = 17 for kind 75 and 20 + 7 = 27
// for kind 76, up to a limit of 80. Kind 200 has no base and gives 0.
TEST_F(ItemRulesTest, StaffHealAmounts) {
  rom_.PutCharacter(1, Character(1, 1));
  rom_.PutClass(1, Class(1));
  for (int kind : {75, 76, 77}) rom_.PutItem(kind, Item(kind, kItemStaff, 4, 10, 1));
  rom_.PutItem(108, Item(108, 0, 9, 10, 1));
  rom_.Install();
  MapUnit* unit = PlainUnit(1);
  unit->power = 7;
  EXPECT_EQ(StaffHealAmount(unit, 75), 17);
  EXPECT_EQ(StaffHealAmount(unit, 76), 27);
  EXPECT_EQ(StaffHealAmount(unit, 77), 80);   // capped
  EXPECT_EQ(StaffHealAmount(unit, 108), 10);  // not a staff: the base alone
  EXPECT_EQ(StaffHealAmount(unit, 200), 0);
}

// Sets up an item worth 100 per use and an unbreakable one worth a flat 7. The convoy and unit
// records are emptied so that the sums start from nothing.
class ArmyWorthTest : public ItemRulesTest {
 protected:
  void SetUp() override {
    ItemRulesTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    rom_.PutItem(1, Item(1, kItemWeapon, 0, 50, 100));
    rom_.PutItem(2, Item(2, kItemWeapon | kItemUnbreakable, 0, 0, 7));
    rom_.Install();
    WipeAllUnitRecords();
    std::memset(gConvoy, 0, sizeof gConvoy);
  }
};

TEST_F(ArmyWorthTest, SumsPresentUnitsConvoyAndGold) {
  struct Case {
    const char* name;
    uint32_t state;
    int unitId;
    int expected;
  };
  // Convoy: 2 x 100 + 7, then a gap hides the item after it.
  gConvoy[0] = 0x0201;
  gConvoy[1] = 0x0002;
  gConvoy[3] = 0x0501;
  gPlayState.gold = 1000;
  // Convoy and gold alone make 1207; a unit that counts adds 3 x 100 for its item and makes 1507.
  const Case cases[] = {
      {"present player unit", 0, 1, 207 + 300 + 1000},
      {"dead", kUnitDead, 1, 1207},
      {"gone", kUnitGone, 1, 1207},
      {"undeployed still counts", kUnitUndeployed, 1, 1507},
      {"carried still counts", kUnitCarried, 1, 1507},
      {"enemy unit not counted", 0, 129, 1207},
      {"other army not counted", 0, 65, 1207},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MapUnit* unit = PlainUnit(c.unitId);
    unit->state = c.state;
    unit->items[0] = 0x0301;
    EXPECT_EQ(TotalArmyWorth(), c.expected);
  }
}

// 100 + 9999990 would be 10000090 and is cut to 9999999, while 100 + 9999799 stays below the limit
// and is left as it is. The inventory figure does not include gold.
TEST_F(ArmyWorthTest, CappedAtSevenDigits) {
  gPlayState.gold = 9999990;
  MapUnit* unit = PlainUnit(1);
  unit->items[0] = 0x0101;
  EXPECT_EQ(ArmyInventoryWorth(), 100);
  EXPECT_EQ(TotalArmyWorth(), 9999999);
  gPlayState.gold = 9999799;
  EXPECT_EQ(TotalArmyWorth(), 9999899);
}

// No empty slot ends the walk here, so it has to stop at the size of the array: 100 slots with one
// use at 100 each.
TEST_F(ArmyWorthTest, FullConvoyIsSummedToTheEnd) {
  for (uint16_t& item : gConvoy) item = 0x0101;
  EXPECT_EQ(TotalArmyWorth(), 100 * 100);
}

}  // namespace
