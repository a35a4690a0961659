/*
 * Answers rule questions about items: their figures, who may use them, their reach, healing and
 * worth. An item is packed with its kind in the low byte and its remaining uses in the next;
 * ItemSheetOf takes the kind to its fixed sheet, which supplies most answers. The permission
 * checks read the sheet's attributes to choose a weapon or staff rule, then weigh locks, status
 * and weapon exp. Weapon selection and the range masks run such checks over the inventory in slot
 * order. EquipInventorySlot is the one function here that writes to a unit's record.
 */
#include "rules/items.h"

#include <cstddef>

#include "engine/core/play_state.h"
#include "mapplay/menus/item_menus.h"
#include "rules/convoy.h"
#include "rules/rom_address.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Effectiveness lists that an item with attribute 0x4000 protects from.
constexpr uint32_t kProtectedListA = 0x08FAA18D;
// IsWeaponEffectiveAgainst compares a sheet's list address with these two, so it is the list's
// address and not its contents that decides whether protection applies.
constexpr uint32_t kProtectedListB = 0x08FAA1C6;
// Classes protected by class 43 and 44.
constexpr uint32_t kShieldedClasses = 0x08FAA1D5;

constexpr int kWeaponTypeLockBase = 0x1C;  // PlayState byte of weapon type 0's lock
constexpr int kReservedLockTypes = 4;      // types whose lock bytes are the reserved ones
constexpr int kThiefItem = 107;
constexpr int kRestrictedFirst = 124;
constexpr int kRestrictedLast = 128;
// Applied to the final sum in TotalArmyWorth; the worth of single items and of the inventories is
// not capped.
constexpr int kWorthCap = 9999999;

// Lock attributes and the ability each requires.
struct ItemLock {
  uint32_t attribute;
  uint32_t ability;
};
// An item carrying several of these attributes needs the ability for each one. The special weapon
// and character locks are tested separately in UnitMayWieldWeapon.
constexpr ItemLock kItemLocks[] = {
    {0x800, 0x10000},       {0x40000, 0x10000000},  {0x80000, 0x20000000},
    {0x100000, 0x40000000}, {0x200000, 0x80000000}, {0x1000, 0x20000},
};
constexpr uint32_t kAbilitySpecialWeapons = 0x40000;

// Each mask is a set of bits that can be ORed together: 0x11 gives 1 and 0x22 gives 2, so 0x12
// gives 3.
struct RangeMask {
  uint8_t range;
  uint8_t mask;
};
constexpr RangeMask kRangeMasks[] = {{0x11, 1}, {0x12, 3}, {0x13, 7},  {0x14, 9}, {0x22, 2},
                                     {0x23, 6}, {0x33, 4}, {0x3A, 12}, {0x3F, 20}};

// The highest exp of each rank: rank 1 runs from 1 to 30, rank 2 from 31 to 70.
constexpr int kRankLimits[kWeaponRankMax] = {0, 30, 70, 120, 180, 250};
constexpr int kRankLetters[kWeaponRankMax] = {59, 58, 57, 56, 55, 54};

// A unit's weapon exp for a weapon type; types above 7 read on into the
// record, as the rank checks always did.
int WeaponExpOfType(const MapUnit* unit, int type) {
  return reinterpret_cast<const uint8_t*>(unit)[offsetof(MapUnit, weaponExp) + type];
}

// Maximum range for the map masks: 0 (the whole map) counts as 99.
int MaskRange(int item) {
  const int range = ItemMaxRange(item);
  return range == 0 ? 99 : range;
}

// Takes a maximum range, not a range byte. Only these three values have a mask; a range of 3, for
// example, gives 0.
int MapRangeMask(int range) {
  switch (range) {
    case 1: return 1;
    case 2: return 3;
    case 99: return 32;
    default: return 0;
  }
}

// A zero byte ends the list, so class 0 never matches, and a null list matches nothing.
bool ClassInList(const uint8_t* list, int klass) {
  if (!list) return false;
  for (; *list; ++list) {
    if (*list == klass) return true;
  }
  return false;
}

}  // namespace

int ItemIndexOf(int item) { return item & 0xFF; }

// The mask lets a packed item and a bare kind serve alike: 0x0536 and 0x36 both give sheet 54. An
// empty item gives sheet 0, so callers that care test for it themselves.
const ItemSheet* ItemSheetOf(int item) {
  return ConsoleAddress<const ItemSheet>(kItemSheetsAddress +
                                         sizeof(ItemSheet) * static_cast<uint32_t>(item & 0xFF));
}

int ItemDescriptionTextId(int item) { return ItemSheetOf(item)->descriptionTextId; }
int ItemUseTextId(int item) { return ItemSheetOf(item)->useTextId; }
// An empty item reports 255 instead of sheet 0's weapon type.
int ItemWeaponType(int item) { return ItemIndexOf(item) ? ItemSheetOf(item)->weaponType : 255; }
uint32_t ItemAttributes(int item) { return ItemSheetOf(item)->attributes; }

// Item 0x0536 has 5 uses left. An unbreakable item reports 255 whatever its uses byte holds.
int ItemUsesLeft(int item) { return ItemAttributes(item) & kItemUnbreakable ? 255 : (item >> 8 & 0xFF); }
// Matches the 255 of ItemUsesLeft, so an unbreakable item's uses and maximum agree.
int ItemMaxUses(int item) {
  return ItemAttributes(item) & kItemUnbreakable ? 255 : ItemSheetOf(item)->maxUses;
}

int ItemMight(int item) { return ItemSheetOf(item)->might; }
int ItemHitBonus(int item) { return ItemSheetOf(item)->hit; }
int ItemWeight(int item) { return ItemSheetOf(item)->weight; }
int ItemCritBonus(int item) { return ItemSheetOf(item)->critical; }
// The high half of the range byte is the minimum and the low half the maximum: 0x23 means 2 to 3.
int ItemMinRange(int item) { return ItemSheetOf(item)->range >> 4; }
int ItemMaxRange(int item) { return ItemSheetOf(item)->range & 0xF; }
int ItemRequiredRank(int item) { return ItemSheetOf(item)->requiredRank; }

const ItemStatBonuses* ItemStatBonusList(int item) {
  return WidenRomAddress<ItemStatBonuses>(ItemSheetOf(item)->statBonuses);
}

int ItemIconId(int item) { return ItemIndexOf(item) ? ItemSheetOf(item)->iconId : -1; }
int ItemUseEffect(int item) { return ItemSheetOf(item)->useEffect; }
int ItemWeaponEffect(int item) { return ItemSheetOf(item)->weaponEffect; }
int ItemCostPerUse(int item) { return ItemSheetOf(item)->costPerUse; }
int ItemWeaponExpGain(int item) { return ItemSheetOf(item)->weaponExpGain; }

namespace {

// Null for an empty item or a sheet without a list; the getters below turn that into a bonus of 0.
const ItemStatBonuses* BonusesOf(int item) { return ItemIndexOf(item) ? ItemStatBonusList(item) : nullptr; }

}  // namespace

int ItemHpBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->hp : 0; }
int ItemPowerBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->power : 0; }
int ItemSkillBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->skill : 0; }
int ItemSpeedBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->speed : 0; }
int ItemDefenseBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->defense : 0; }
int ItemResistanceBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->resistance : 0; }
int ItemLuckBonus(int item) { return BonusesOf(item) ? BonusesOf(item)->luck : 0; }

int ItemSaleWorth(int item) {
  // An unbreakable item is priced as a single use. ItemUsesLeft would give 255 here and multiply
  // its worth by that.
  const int uses = ItemAttributes(item) & kItemUnbreakable ? 1 : (item >> 8 & 0xFF);
  return uses * ItemCostPerUse(item);
}

// Any uses already in the argument are dropped. A maximum of 45 (0x2D) on kind 0x36 gives 0x2D36;
// an unbreakable kind keeps an empty uses byte.
int ItemWithFullUses(int kind) {
  kind &= 0xFF;
  if (ItemAttributes(kind) & kItemUnbreakable) return kind;
  return kind | ItemSheetOf(kind)->maxUses << 8;
}

int ItemAfterOneUse(int item) {
  if (ItemAttributes(item) & kItemUnbreakable) return item;
  // Taking 0x100 lowers the uses byte by one and leaves the kind: 0x0236 becomes 0x0136. The last
  // use gives 0, an empty slot, not a kind with no uses.
  if ((item >> 8 & 0xFF) >= 2) return item - 0x100;
  return 0;
}

bool ItemRangeIncludes(int item, int distance) {
  return ItemMinRange(item) <= distance && distance <= ItemMaxRange(item);
}

bool IsItemWeaponType9(int item) { return ItemWeaponType(item) == 9; }

// Only weapons and staves can be worn, and the attributes excluded next rule some of those out.
// Any difference from the maximum counts.
bool IsItemWorn(int item) {
  const uint32_t attributes = ItemAttributes(item);
  if (!(attributes & (kItemWeapon | kItemStaff))) return false;
  if (attributes & (kItemUnbreakable | kItemNeverWornA | kItemSpecialWeapon)) return false;
  return ItemUsesLeft(item) != ItemMaxUses(item);
}

bool UnitMayWieldWeapon(const MapUnit* unit, int item) {
  const uint32_t attributes = ItemAttributes(item);
  // The empty item has to be turned away before the exp lookup, where its weapon type of 255 would
  // read far beyond the exp bytes.
  if (ItemIndexOf(item) == 0 || !(attributes & kItemWeapon)) return false;
  if (attributes & kItemLockBits) {
    const uint32_t abilities = UnitAbilities(unit);
    for (const ItemLock& lock : kItemLocks) {
      if ((attributes & lock.attribute) && !(abilities & lock.ability)) return false;
    }
    // The ability alone decides here: the character lock, silence and exp tests below are not
    // reached for these weapons.
    if (attributes & kItemSpecialWeapon) return (abilities & kAbilitySpecialWeapons) != 0;
    if (attributes & kItemCharacterLock) {
      // Only the reserved lock bytes of types 0..3 exist; above them lies
      // the player's name, which locks nothing, so nobody may wield those.
      const int type = ItemWeaponType(item);
      if (type >= kReservedLockTypes) return false;
      // The byte holds the character number that may wield the type: for type 2 it is byte 0x1E of
      // the play state.
      const uint8_t lock = reinterpret_cast<const uint8_t*>(&gPlayState)[kWeaponTypeLockBase + type];
      if (lock != UnitCharacterNumber(unit)) return false;
    }
  }
  if (UnitStatusKind(unit) == kStatusSilence && (attributes & kItemMagic)) return false;
  return WeaponExpOfType(unit, ItemWeaponType(item)) >= ItemRequiredRank(item);
}

// Adds the seal to the rules of UnitMayWieldWeapon; it stops magic weapons only.
bool CanUnitWieldItemInBattle(const MapUnit* unit, int item) {
  const uint32_t attributes = ItemAttributes(item);
  if (!(attributes & kItemWeapon)) return false;
  if ((attributes & kItemMagic) && IsUnitSealed(unit)) return false;
  return UnitMayWieldWeapon(unit, item);
}

// Unlike weapons, staves are not tested against the lock attributes: only status and weapon exp
// count.
bool UnitMayUseStaff(const MapUnit* unit, int item) {
  if (!(ItemAttributes(item) & kItemStaff)) return false;
  const int status = UnitStatusKind(unit);
  if (status == kStatusSleep || status == kStatusSilence || status == kStatusBerserk) return false;
  return WeaponExpOfType(unit, ItemWeaponType(item)) >= ItemRequiredRank(item);
}

bool UnitMayUseItem(const MapUnit* unit, int item) {
  const uint32_t attributes = ItemAttributes(item);
  if (attributes & kItemWeapon) return UnitMayWieldWeapon(unit, item);
  if (attributes & kItemStaff) return UnitMayUseStaff(unit, item);
  // Items without a use effect pass before the status tests, so sleep and berserk do not affect
  // the answer for them.
  if (ItemUseEffect(item) == 0) return true;
  const int status = UnitStatusKind(unit);
  if (status == kStatusSleep || status == kStatusBerserk) return false;
  const int kind = ItemIndexOf(item);
  if (kind == kThiefItem) return (UnitAbilities(unit) & kAbilityThief) != 0;
  // Either of the two ability bits is enough.
  if (kind >= kRestrictedFirst && kind <= kRestrictedLast) return (UnitAbilities(unit) & 0x30) != 0;
  return true;
}

// The first wieldable item in slot order, with its uses, or 0 for none. The seal is not
// considered, so for a sealed unit carrying magic this can differ from UnitActiveWeaponSlot.
int UnitActiveWeapon(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (UnitMayWieldWeapon(unit, item)) return item;
  }
  return 0;
}

int UnitActiveWeaponSlot(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    const uint32_t attributes = ItemAttributes(item);
    if (!(attributes & kItemWeapon)) continue;
    // A sealed unit's magic weapon is passed over and the search goes on to later slots.
    if ((attributes & kItemMagic) && IsUnitSealed(unit)) continue;
    if (UnitMayWieldWeapon(unit, item)) return slot;
  }
  return -1;
}

// Moves the item to the front and keeps the others in order: A, B, C with slot 2 becomes C, A, B.
// The slot must be a valid index.
void EquipInventorySlot(MapUnit* unit, int slot) {
  const uint16_t item = unit->items[slot];
  // Runs from the chosen slot down so that each item is copied before its place is overwritten;
  // the chosen one was saved above.
  for (int i = slot; i > 0; --i) unit->items[i] = unit->items[i - 1];
  unit->items[0] = item;
}

// The kind must come without uses, since only the low byte of each slot is compared. Kind 0 finds
// the first empty slot.
int FindItemSlot(const MapUnit* unit, int kind) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    if (ItemIndexOf(unit->items[slot]) == kind) return slot;
  }
  return -1;
}

bool IsWeaponEffectiveAgainst(int item, const MapUnit* unit) {
  const uint32_t list = ItemSheetOf(item)->effectiveness;
  if (!ClassInList(WidenRomAddress(list), UnitClassNumber(unit))) return false;
  if (list != kProtectedListA && list != kProtectedListB) return true;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    // Carrying the protecting item in any slot is enough; whether the unit could use it is not
    // asked.
    if (ItemAttributes(unit->items[slot]) & kItemProtects) return false;
  }
  return true;
}

bool HasEffectivenessProtection(const MapUnit* unit, const MapUnit* other) {
  const int klass = UnitClassNumber(unit);
  if (klass != 43 && klass != 44) return false;
  return ClassInList(WidenRomAddress(kShieldedClasses), UnitClassNumber(other));
}

// Items that are not staves heal their fixed base. Staves add the user's power, up to 80: a base
// of 20 with power 15 heals 35. A staff without a case here heals by power alone.
int StaffHealAmount(const MapUnit* unit, int kind) {
  int base = 0;
  switch (kind & 0xFF) {
    case 75:
    case 78:
    case 79:
    case 108:
    case 162: base = 10; break;
    case 77:
    case 109: base = 80; break;
    case 76: base = 20; break;
    default: break;
  }
  if (!(ItemAttributes(kind) & kItemStaff)) return base;
  const int amount = base + UnitPower(unit);
  return amount > 80 ? 80 : amount;
}

// Exp of 0 is rank 0, and exp above the last limit is the top rank.
int WeaponRankFromExp(int exp) {
  for (int rank = 0; rank < kWeaponRankMax; ++rank) {
    if (exp <= kRankLimits[rank]) return rank;
  }
  return kWeaponRankMax;
}

// Progress counts from 0 within the rank: exp 50 is rank 2, so progress is 50 - 30 - 1 = 19 of a
// width of 40.
void WeaponRankProgress(int exp, int* progress, int* width) {
  const int rank = WeaponRankFromExp(exp);
  // Rank 0 and the top rank have no limit on one side, so the lookups below would leave the table.
  // Both outputs are 0 then, and a caller must not divide by the width.
  if (rank == 0 || rank == kWeaponRankMax) {
    *progress = 0;
    *width = 0;
    return;
  }
  *progress = exp - kRankLimits[rank - 1] - 1;
  *width = kRankLimits[rank] - kRankLimits[rank - 1];
}

// Exp below 1 has rank 0 and would index before the table, so it is answered first. Exp 31 is rank
// 2 and gives 58.
int WeaponRankTableValue(int exp) { return exp < 1 ? 50 : kRankLetters[WeaponRankFromExp(exp) - 1]; }

int RangeByteMask(int rangeByte) {
  for (const RangeMask& entry : kRangeMasks) {
    if (entry.range == rangeByte) return entry.mask;
  }
  return 0;
}

// A given slot is read without asking whether the unit may wield it. A negative slot joins the
// masks of all wieldable weapons: ranges 0x11 and 0x23 give 1 | 6 = 7.
int UnitSlotRangeMask(const MapUnit* unit, int slot) {
  if (slot >= 0) return RangeByteMask(ItemSheetOf(unit->items[slot])->range);
  int mask = 0;
  for (int i = 0; i < kUnitItemSlots; ++i) {
    const int item = unit->items[i];
    if (UnitMayWieldWeapon(unit, item)) mask |= RangeByteMask(ItemSheetOf(item)->range);
  }
  return mask;
}

int UnitMaxItemRange(const MapUnit* unit, int slot) {
  if (slot >= 0) {
    const int item = unit->items[slot];
    // An item with nothing to use it on has no reach, whatever its sheet says.
    if (!ItemHasUsableTargets(unit, item)) return 0;
    return MapRangeMask(MaskRange(item));
  }
  int largest = 0;
  for (int i = 0; i < kUnitItemSlots; ++i) {
    const int item = unit->items[i];
    if (ItemIndexOf(item) == 0 || !ItemHasUsableTargets(unit, item)) continue;
    // The largest range is picked first and turned into a mask once at the end, so the masks of
    // smaller ranges are not added.
    if (MaskRange(item) > largest) largest = MaskRange(item);
  }
  return MapRangeMask(largest);
}

int UnitStaffRangeMask(const MapUnit* unit) {
  int largest = 0;
  for (int i = 0; i < kUnitItemSlots; ++i) {
    const int item = unit->items[i];
    if (!UnitMayUseStaff(unit, item)) continue;
    // This staff counts as reaching the whole map, regardless of the range in its sheet.
    const int range = ItemIndexOf(item) == kLongRangeStaff ? 99 : MaskRange(item);
    if (range > largest) largest = range;
  }
  return MapRangeMask(largest);
}

int ArmyInventoryWorth() {
  int worth = 0;
  for (int id = 1; id < kSideOther; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    // Dead and departed units keep their record, but their items do not count towards the worth.
    if (!unit || !unit->character || (unit->state & (kUnitDead | kUnitGone))) continue;
    for (uint16_t item : unit->items) {
      if (item) worth += ItemSaleWorth(item);
    }
  }
  return worth;
}

int TotalArmyWorth() {
  int worth = 0;
  // Stops at the first empty entry, so convoy items must lie without gaps from the start to be
  // counted.
  for (int i = 0; i < kConvoySize && gConvoy[i]; ++i) worth += ItemSaleWorth(gConvoy[i]);
  worth += ArmyInventoryWorth() + GetPartyGold();
  return worth > kWorthCap ? kWorthCap : worth;
}
