/*
 * Converts a live MapUnit to and from the 36-byte saved form. PackSavedUnit writes bit fields into
 * the first 20 bytes, then the character number and the weapon experience and support bytes behind
 * them. UnpackSavedUnit wipes the unit and reads the same places back. Both directions work from
 * one set of position constants, so a change to a field's place or width alters the meaning of
 * forms already stored.
 */
#include "rules/game_slots.h"

#include <cstring>

#include "engine/core/bit_field.h"
#include "rules/unit_table.h"

namespace {

// A run of bits counted from bit 0 of the form. kLevel, for example, takes bits 7 to 11 and holds
// 0 to 31.
struct SavedField {
  int first;
  int width;
};

constexpr SavedField kClass = {0, 7};
constexpr SavedField kLevel = {7, 5};
constexpr SavedField kExp = {12, 7};
constexpr SavedField kX = {19, 6};
constexpr SavedField kY = {25, 6};
constexpr SavedField kMaxHp = {44, 6};
constexpr SavedField kStats[] = {{50, 5}, {55, 5}, {60, 5}, {65, 5}, {70, 5}, {75, 5}, {80, 5}, {85, 5}};
// Eight one-bit flags fill bits 31 to 38. Bits 39 to 43, before kMaxHp, belong to no field and
// stay 0.
constexpr int kStateBitsFirst = 31;
constexpr int kItemsFirst = 90;
// Five items of 14 bits run from bit 90 to bit 159, which ends exactly where byte 20, the
// character number, begins.
constexpr int kItemBits = 14;
constexpr int kCharacterByte = 20;
constexpr int kWeaponExpByte = 21;
constexpr int kSupportsByte = 29;

// State bits the form keeps, in bit order from 31, and what each reads back as.
struct SavedState {
  uint32_t saved;
  uint32_t restored;
};
// The first two states come back with bit 0 set as well: a unit saved with 0x4 returns with 0x5.
constexpr SavedState kSavedStates[] = {
    {0x4, 0x5},       {0x8, 0x9},         {0x4000, 0x4000},       {0x8000, 0x8000},
    {0x2000, 0x2000}, {0x10000, 0x10000}, {0x2000000, 0x2000000}, {0x200000, 0x200000},
};

// A coordinate or experience at the field's all-ones value means "none".
constexpr uint32_t kNoCoordinate = 63;
constexpr uint32_t kExpLimit = 100;
constexpr uint8_t kNone = 255;

// The stats and bonuses, in the order of kStats.
int8_t MapUnit::*const kStatMembers[] = {&MapUnit::power,    &MapUnit::skill,      &MapUnit::speed,
                                         &MapUnit::defense,  &MapUnit::resistance, &MapUnit::luck,
                                         &MapUnit::conBonus, &MapUnit::moveBonus};

}  // namespace

void PackSavedUnit(const MapUnit* unit, uint8_t destination[kSavedUnitBytes]) {
  std::memset(destination, 0, kSavedUnitBytes);
  // An empty unit leaves 36 zero bytes. Character number 0 is what UnpackSavedUnit takes as the
  // empty mark.
  if (!unit->character) return;
  auto put = [&](SavedField field, uint32_t value) {
    WriteBitField(destination, field.first, field.width, value);
  };
  put(kClass, static_cast<uint32_t>(UnitClassNumber(unit)));
  put(kLevel, static_cast<uint32_t>(unit->level));
  put(kExp, unit->exp & 0x7Fu);
  put(kX, unit->x);
  put(kY, unit->y);
  for (int i = 0; i < 8; ++i) {
    WriteBitField(destination, kStateBitsFirst + i, 1, (unit->state & kSavedStates[i].saved) != 0);
  }
  put(kMaxHp, static_cast<uint32_t>(unit->maxHp));
  for (int i = 0; i < 8; ++i) put(kStats[i], static_cast<uint32_t>(unit->*kStatMembers[i]));
  for (int i = 0; i < kUnitItemSlots; ++i) {
    WriteBitField(destination, kItemsFirst + kItemBits * i, kItemBits, unit->items[i]);
  }
  destination[kCharacterByte] = static_cast<uint8_t>(unit->character->number);
  std::memcpy(destination + kWeaponExpByte, unit->weaponExp, kWeaponTypeCount);
  std::memcpy(destination + kSupportsByte, unit->supports, kSupportSlots);
}

void UnpackSavedUnit(const uint8_t source[kSavedUnitBytes], MapUnit* unit) {
  WipeUnitRecord(unit);
  if (source[kCharacterByte] == 0) return;
  auto get = [&](SavedField field) { return ReadBitField(source, field.first, field.width); };
  unit->character = CharacterSheetOf(source[kCharacterByte]);
  unit->unitClass = ClassSheetOf(static_cast<int>(get(kClass)));
  unit->level = static_cast<int8_t>(get(kLevel));
  const uint32_t exp = get(kExp);
  // The seven bits can hold up to 127, so 100 to 127 are free to mean "none". An experience of 255
  // is packed as 127 and returns as 255.
  unit->exp = exp >= kExpLimit ? kNone : static_cast<uint8_t>(exp);
  const uint32_t x = get(kX);
  const uint32_t y = get(kY);
  // Because 63 stands for "none", only coordinates 0 to 62 come back as they were.
  unit->x = x == kNoCoordinate ? kNone : static_cast<uint8_t>(x);
  unit->y = y == kNoCoordinate ? kNone : static_cast<uint8_t>(y);
  for (int i = 0; i < 8; ++i) {
    // The bits are added to the state that WipeUnitRecord left, so the wipe has to come first.
    if (ReadBitField(source, kStateBitsFirst + i, 1)) unit->state |= kSavedStates[i].restored;
  }
  unit->maxHp = static_cast<int8_t>(get(kMaxHp));
  unit->hp = unit->maxHp;
  for (int i = 0; i < 8; ++i) unit->*kStatMembers[i] = static_cast<int8_t>(get(kStats[i]));
  for (int i = 0; i < kUnitItemSlots; ++i) {
    unit->items[i] = static_cast<uint16_t>(ReadBitField(source, kItemsFirst + kItemBits * i, kItemBits));
  }
  std::memcpy(unit->weaponExp, source + kWeaponExpByte, kWeaponTypeCount);
  std::memcpy(unit->supports, source + kSupportsByte, kSupportSlots);
}

// NOT BUILT YET: suspend saves and the extra map; there is no suspend save
// to drop.
void IsSuspendOnExtraMap() {}
