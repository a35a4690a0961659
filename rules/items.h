// Item records and item queries: the ROM's item sheets, the 16-bit item
// values (kind in the low byte, uses left in the high byte), the getters,
// the rules that decide whether a unit may wield or use an item, weapon
// ranks, range masks and the army's worth.
#pragma once

#include <cstddef>
#include <cstdint>

struct MapUnit;

constexpr int kItemKindCount = 256;

// Item attribute bits.
constexpr uint32_t kItemWeapon = 0x1;
constexpr uint32_t kItemMagic = 0x2;
constexpr uint32_t kItemStaff = 0x4;
constexpr uint32_t kItemUnbreakable = 0x8;
constexpr uint32_t kItemNeverWornA = 0x200;
constexpr uint32_t kItemSpecialWeapon = 0x400;  // wielded exactly by ability 0x40000
constexpr uint32_t kItemProtects = 0x4000;
constexpr uint32_t kItemCharacterLock = 0x10000;
constexpr uint32_t kItemLockBits = 0x3D3C00;

constexpr int kWeaponRankMax = 6;

// Item kinds the rules single out.
constexpr int kDoorKey = 106;
constexpr int kLockpick = 107;
constexpr int kLongRangeStaff = 166;  // reaches any distance
constexpr int kNoDamageItem = 181;

// An item kind's record in the ROM (36 bytes), read in place.
struct ItemSheet {
  uint16_t nameTextId;
  uint16_t descriptionTextId;
  uint16_t useTextId;
  uint8_t number;
  uint8_t weaponType;
  uint32_t attributes;
  uint32_t statBonuses;    // ROM address of an ItemStatBonuses, 0 = none
  uint32_t effectiveness;  // ROM address of class numbers ending with 0, 0 = none
  uint8_t maxUses;
  uint8_t might;
  uint8_t hit;
  uint8_t weight;
  uint8_t critical;
  uint8_t range;  // minimum in the high nibble, maximum in the low
  uint16_t costPerUse;
  uint8_t requiredRank;
  uint8_t iconId;
  uint8_t useEffect;
  uint8_t weaponEffect;
  uint8_t weaponExpGain;
  uint8_t altPrefixForms;  // bit per language: the item's prefix takes its alternative form
  uint8_t unread34[2];
};
static_assert(sizeof(ItemSheet) == 36);
static_assert(offsetof(ItemSheet, weaponType) == 7);
static_assert(offsetof(ItemSheet, statBonuses) == 12);
static_assert(offsetof(ItemSheet, maxUses) == 20);
static_assert(offsetof(ItemSheet, costPerUse) == 26);
static_assert(offsetof(ItemSheet, weaponExpGain) == 32);
constexpr uint32_t kItemSheetsAddress = 0x08F05DAC;  // the ROM table of ItemSheet

// The signed stat bonuses an item gives while it is the active weapon.
struct ItemStatBonuses {
  int8_t hp;
  int8_t power;
  int8_t skill;
  int8_t speed;
  int8_t defense;
  int8_t resistance;
  int8_t luck;
  int8_t movement;
  int8_t constitution;
};
static_assert(sizeof(ItemStatBonuses) == 9);

// Getters; only the low byte of the value selects the record.
int ItemIndexOf(int item);
const ItemSheet* ItemSheetOf(int item);
int ItemDescriptionTextId(int item);
int ItemUseTextId(int item);
int ItemWeaponType(int item);  // 255 for kind 0
uint32_t ItemAttributes(int item);
int ItemUsesLeft(int item);  // 255 when unbreakable
int ItemMaxUses(int item);   // 255 when unbreakable
int ItemMight(int item);
int ItemHitBonus(int item);
int ItemWeight(int item);
int ItemCritBonus(int item);
int ItemMinRange(int item);
int ItemMaxRange(int item);
int ItemRequiredRank(int item);
const ItemStatBonuses* ItemStatBonusList(int item);  // null: none
int ItemIconId(int item);                            // -1 for kind 0
int ItemUseEffect(int item);
int ItemWeaponEffect(int item);
int ItemCostPerUse(int item);
int ItemWeaponExpGain(int item);
int ItemHpBonus(int item);
int ItemPowerBonus(int item);
int ItemSkillBonus(int item);
int ItemSpeedBonus(int item);
int ItemDefenseBonus(int item);
int ItemResistanceBonus(int item);
int ItemLuckBonus(int item);

// Values and uses.
int ItemSaleWorth(int item);
int ItemWithFullUses(int kind);
int ItemAfterOneUse(int item);  // 0 when used up
bool ItemRangeIncludes(int item, int distance);
bool IsItemWeaponType9(int item);
bool IsItemWorn(int item);

// Unit rules.
bool UnitMayWieldWeapon(const MapUnit* unit, int item);
bool CanUnitWieldItemInBattle(const MapUnit* unit, int item);
bool UnitMayUseStaff(const MapUnit* unit, int item);
bool UnitMayUseItem(const MapUnit* unit, int item);
int UnitActiveWeapon(const MapUnit* unit);      // 0 when none
int UnitActiveWeaponSlot(const MapUnit* unit);  // -1 when none
void EquipInventorySlot(MapUnit* unit, int slot);
int FindItemSlot(const MapUnit* unit, int kind);  // -1 when none
bool IsWeaponEffectiveAgainst(int item, const MapUnit* unit);
bool HasEffectivenessProtection(const MapUnit* unit, const MapUnit* other);
int StaffHealAmount(const MapUnit* unit, int kind);

// Weapon ranks.
int WeaponRankFromExp(int exp);
void WeaponRankProgress(int exp, int* progress, int* width);
int WeaponRankTableValue(int exp);

// Ranges shown on the map, as masks.
int RangeByteMask(int rangeByte);                      // 0 for a range byte without a mask
int UnitSlotRangeMask(const MapUnit* unit, int slot);  // slot -1: every wieldable weapon
int UnitMaxItemRange(const MapUnit* unit, int slot);   // slot -1: every item with targets
int UnitStaffRangeMask(const MapUnit* unit);

// Worth.
int ArmyInventoryWorth();
int TotalArmyWorth();  // at most 9,999,999
