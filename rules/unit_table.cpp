/*
 * Owns the unit records and answers questions about them. An id goes through a fixed slot table to
 * its record, whose character and class pointers lead to read-only sheets in the ROM. A record
 * without a character is free, which is what separates UnitInUse from UnitBySlot. Stat functions
 * combine the stored value with the active weapon's bonus, so their results change with the
 * weapon. The id field ties a record to its slot and side and therefore survives every wipe and
 * copy.
 */
#include "rules/unit_table.h"

#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/text/messages.h"
#include "port/core/log.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/rom_address.h"
#include "rules/supports.h"
#include "rules/traps.h"

namespace {

constexpr uint32_t kCharacterSheets = 0x08F00000;
constexpr uint32_t kClassSheets = 0x08F03400;
// The sheet tables lie back to back in the ROM, so a struct whose size drifts from the ROM layout
// stops the build here.
static_assert(kCharacterSheets + sizeof(CharacterSheet) * kCharacterSheetCount == kClassSheets);
static_assert(kClassSheets + sizeof(ClassSheet) * kClassSheetCount == kItemSheetsAddress);

// Where each side's records start among the 137, in their order.
constexpr int kPlayerFirst = 0;
constexpr int kEnemyFirst = kPlayerFirst + kPlayerRecordCount;
constexpr int kOtherFirst = kEnemyFirst + kEnemyRecordCount;
constexpr int kFourthFirst = kOtherFirst + kOtherRecordCount;
static_assert(kFourthFirst + kFourthRecordCount == kUnitRecordCount);

// Indexed by status kind. Kind 12 has no name and gives 0, while kinds 11 and 13 share one text.
constexpr int kStatusNames[] = {1304, 1270, 1271, 1272, 1273, 1277, 1278,
                                1279, 1280, 1274, 1275, 1276, 0,    1276};

constexpr int kStaffRangeCharacter = 190;
constexpr int kPortraitSwapChapter = 34;

// The record behind a slot, -1 for slots without one.
constexpr int RecordIndexOfSlot(int id) {
  // Ids count from 1 within a side and records from 0, so id 3 is record 2. The records are stored
  // player, enemy, other, fourth, which need not be the order of the ids.
  if (id >= 1 && id <= kPlayerRecordCount) return kPlayerFirst + id - 1;
  if (id >= kSideOther + 1 && id <= kSideOther + kOtherRecordCount) return kOtherFirst + id - kSideOther - 1;
  if (id >= kSideEnemy + 1 && id <= kSideEnemy + kEnemyRecordCount) return kEnemyFirst + id - kSideEnemy - 1;
  if (id >= kSideFourth + 1 && id <= kSideFourth + kFourthRecordCount) {
    return kFourthFirst + id - kSideFourth - 1;
  }
  return -1;
}

}  // namespace

EWRAM_DATA MapUnit gUnitRecords[kUnitRecordCount];

namespace {

struct UnitSlotTable {
  MapUnit* slots[kUnitSlotCount];
};

constexpr UnitSlotTable BuildSlotTable() {
  UnitSlotTable table{};
  for (int id = 0; id < kUnitSlotCount; ++id) {
    const int index = RecordIndexOfSlot(id);
    table.slots[id] = index < 0 ? nullptr : &gUnitRecords[index];
  }
  return table;
}

// Built at compile time, so lookups already work while other static objects are being initialised.
constinit const UnitSlotTable kUnitTable = BuildSlotTable();

int WeaponBonus(const MapUnit* unit, int (*bonus)(int)) { return bonus(UnitActiveWeapon(unit)); }

}  // namespace

// Only the low byte of the id counts: 257 finds slot 1. The result is null for a slot without a
// record.
MapUnit* UnitBySlot(int id) { return kUnitTable.slots[id & 0xFF]; }

MapUnit* UnitInUse(int id) {
  MapUnit* unit = UnitBySlot(id);
  return unit && unit->character ? unit : nullptr;
}

const ClassSheet* ClassSheetOf(int klass) {
  // Past the last class the item sheets begin: no class there.
  if (klass <= 0 || klass > kClassSheetCount) return nullptr;
  // Class numbers start at 1, so class 1 is the first sheet; 0 means no class.
  return ConsoleAddress<const ClassSheet>(kClassSheets +
                                          sizeof(ClassSheet) * static_cast<uint32_t>(klass - 1));
}

const CharacterSheet* CharacterSheetOf(int character) {
  if (character <= 0 || character > kCharacterSheetCount) return nullptr;
  return ConsoleAddress<const CharacterSheet>(kCharacterSheets +
                                              sizeof(CharacterSheet) * static_cast<uint32_t>(character - 1));
}

const CharacterSupports* CharacterSupportsOf(const CharacterSheet* character) {
  if (!character || character->supportList == 0) return nullptr;
  // Support data must lie in the ROM; anything else means no supports.
  if (!IsRomRange(character->supportList, sizeof(CharacterSupports))) {
    LogWarning("character %d: support data at 0x%08X lies outside the ROM", character->number,
               static_cast<unsigned>(character->supportList));
    // Treated like a character without supports, so callers need only the one null check.
    return nullptr;
  }
  return WidenRomAddress<CharacterSupports>(character->supportList);
}

void WipeAllUnitRecords() {
  for (int id = 0; id < kUnitSlotCount; ++id) {
    if (MapUnit* unit = UnitBySlot(id)) {
      std::memset(unit, 0, sizeof *unit);
      // The memset also cleared the id, which the side tests and rescue links rely on, so it is
      // written back from the slot number.
      unit->id = static_cast<uint8_t>(id);
    }
  }
}

void WipeUnitRecord(MapUnit* unit) {
  const uint8_t id = unit->id;
  std::memset(unit, 0, sizeof *unit);
  unit->id = id;
}

void CopyUnitRecordKeepId(const MapUnit* from, MapUnit* to) {
  const uint8_t id = to->id;
  // memmove allows source and destination to be the same record.
  std::memmove(to, from, sizeof *to);
  to->id = id;
}

int UnitCharacterNumber(const MapUnit* unit) { return unit && unit->character ? unit->character->number : 0; }

int UnitClassNumber(const MapUnit* unit) { return unit && unit->unitClass ? unit->unitClass->number : 0; }

uint32_t UnitAbilities(const MapUnit* unit) {
  // Combines the bits of character and class, so either can grant an ability. A missing sheet adds
  // nothing, but the unit itself must not be null.
  return (unit->character ? unit->character->abilities : 0) |
         (unit->unitClass ? unit->unitClass->abilities : 0);
}

// The lowest id wins. Fallen player units can be found too, since KillUnit leaves them their
// character.
MapUnit* FindUnitByCharacter(int character) {
  for (int id = 1; id < kUnitSlotCount; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && unit->character->number == character) return unit;
  }
  return nullptr;
}

MapUnit* FindNextUnitByCharacter(int character, int id) {
  // Looks at no more than the 63 ids after the given one: from 0 that is 1 to 63. Passing the id
  // of the last match continues the search.
  for (int next = id + 1; next <= id + 63 && next < kUnitSlotCount; ++next) {
    MapUnit* unit = UnitBySlot(next);
    if (unit && unit->character && unit->character->number == character) return unit;
  }
  return nullptr;
}

int UnitMaxHp(const MapUnit* unit) { return unit->maxHp + WeaponBonus(unit, ItemHpBonus); }

int UnitHp(MapUnit* unit) {
  const int limit = UnitMaxHp(unit);
  // The lower value is stored, not just returned. With 24 HP and a limit that falls from 25 to 20
  // on a weapon change, the unit has 20 from then on, even if the bonus comes back.
  if (unit->hp > limit) unit->hp = static_cast<int8_t>(limit);
  return unit->hp;
}

int UnitPower(const MapUnit* unit) { return unit->power + WeaponBonus(unit, ItemPowerBonus); }

int UnitSkill(const MapUnit* unit) {
  // Carrying halves the unit's own skill, rounded down, before the weapon bonus is added: 15 with
  // a bonus of 2 gives 7 + 2 = 9. Speed works the same way.
  const int skill = unit->state & kUnitCarrying ? unit->skill / 2 : unit->skill;
  return skill + WeaponBonus(unit, ItemSkillBonus);
}

int UnitSpeed(const MapUnit* unit) {
  const int speed = unit->state & kUnitCarrying ? unit->speed / 2 : unit->speed;
  return speed + WeaponBonus(unit, ItemSpeedBonus);
}

int UnitDefense(const MapUnit* unit) { return unit->defense + WeaponBonus(unit, ItemDefenseBonus); }

int UnitResistance(const MapUnit* unit) {
  // The barrier nibble adds its value directly, so 0x7000 gives 7 more, and the bonus shrinks by 1
  // each time TickUnitStatuses counts it down.
  return unit->resistance + WeaponBonus(unit, ItemResistanceBonus) + (unit->status >> 12 & 0xF);
}

int UnitLuck(const MapUnit* unit) { return unit->luck + WeaponBonus(unit, ItemLuckBonus); }

void AssignUnitHp(MapUnit* unit, int hp) {
  const int limit = UnitMaxHp(unit);
  // Only the upper limit is applied; AddUnitHp also stops at 0.
  unit->hp = static_cast<int8_t>(hp > limit ? limit : hp);
}

void AddUnitHp(MapUnit* unit, int delta) {
  // Summed as an int and limited before the narrowing cast: 18 + 10 with a limit of 20 stores 20,
  // and 3 - 5 stores 0.
  int hp = unit->hp + delta;
  const int limit = UnitMaxHp(unit);
  if (hp > limit) hp = limit;
  if (hp < 0) hp = 0;
  unit->hp = static_cast<int8_t>(hp);
}

int UnitConstitution(const MapUnit* unit) {
  // Reads both sheets without a check, so the unit needs a class and a character. UnitAid and
  // CanUnitRescue inherit this.
  return unit->unitClass->constitution + unit->character->conBonus + unit->conBonus;
}

int UnitAid(const MapUnit* unit) {
  const uint32_t abilities = UnitAbilities(unit);
  const int constitution = UnitConstitution(unit);
  // A mounted unit's aid falls as its constitution rises, while on foot it grows. Constitution 9
  // gives 25 - 9 = 16, or 11 on a light mount, and 8 on foot.
  if (abilities & kAbilityMounted) return (abilities & kAbilityLightMount ? 20 : 25) - constitution;
  return constitution - 1;
}

bool CanUnitRescue(const MapUnit* unit, const MapUnit* other) {
  return UnitAid(unit) >= UnitConstitution(other);
}

int UnitStaffRange(const MapUnit* unit) {
  if (UnitCharacterNumber(unit) == kStaffRangeCharacter) return ItemMaxRange(kLongRangeStaff);
  // Half the power, but at least 5: power 14 reaches 7, and power 9 gives 4, raised to 5.
  const int range = UnitPower(unit) / 2;
  return range < 5 ? 5 : range;
}

bool UnitUsesMagic(const MapUnit* unit) {
  if (!unit) return false;
  // Decided by weapon experience in types 4 and up, not by the items carried.
  for (int type = 4; type < kWeaponTypeCount; ++type) {
    if (unit->weaponExp[type]) return true;
  }
  return false;
}

int UnitPortraitId(const MapUnit* unit) {
  int portrait = unit->character->portraitId;
  if (portrait == 0) portrait = unit->unitClass->portraitId;
  // Comes after the class fallback, so a class portrait 74 is swapped in this chapter too.
  if (gPlayState.chapter == kPortraitSwapChapter && portrait == 74) portrait = 70;
  return portrait;
}

int UnitSmallPortraitId(const MapUnit* unit) {
  if (unit->character->altPortrait) return 0x7F00 + unit->character->altPortrait;
  return UnitPortraitId(unit);
}

int UnitMapSpriteId(const MapUnit* unit) {
  if (unit->state & kUnitOnBallista) {
    // Ballista data bytes 53 to 55 map to sprites 88 to 90; any other byte gives 0.
    const int kind = BallistaEntryDataByte(unit->ballistaEntry) - 53;
    return kind >= 0 && kind <= 2 ? 88 + kind : 0;
  }
  return unit->unitClass->mapSprite;
}

int ClassMapSpriteId(int klass) {
  const ClassSheet* sheet = ClassSheetOf(klass);
  return sheet ? sheet->mapSprite : -1;
}

int UnitStatusKind(const MapUnit* unit) { return unit ? unit->status & 0xF : 0; }

// From id 64 on, the last support slot holds this extra value instead of support points.
int UnitStatusExtra(const MapUnit* unit) { return unit->id >= 64 ? unit->supports[kSupportSlots - 1] : 0; }

void ApplyUnitStatus(MapUnit* unit, int kind) {
  const uint16_t high = unit->status & 0xFF00;
  // Sets five turns and keeps the torch and barrier nibbles: 0x3021 with kind 2 becomes 0x3052.
  // Kind 0 ends the status and leaves 0x3000.
  unit->status = static_cast<uint16_t>(kind ? high | 0x50 | (kind & 0xF) : high);
}

void SetUnitStatus(MapUnit* unit, int kind, int turns) {
  // Replaces the whole word, unlike ApplyUnitStatus: 3 turns of kind 2 give 0x0032, with torch and
  // barrier at 0.
  unit->status = static_cast<uint16_t>(turns << 4 | kind);
}

int StatusNameTextId(int kind) {
  return kind >= 0 && kind < static_cast<int>(std::size(kStatusNames)) ? kStatusNames[kind] : 0;
}

char* UnitStatusNameText(const MapUnit* unit) {
  return GetMessageText(StatusNameTextId(UnitStatusKind(unit)));
}

uint16_t UnitItemAt(const MapUnit* unit, int slot) {
  if (!unit || slot < 0 || slot >= kUnitItemSlots) return 0;
  return unit->items[slot];
}

int UnitCharacterDescriptionId(const MapUnit* unit) {
  return unit && unit->character ? unit->character->descriptionTextId : 0;
}

int UnitClassDescriptionId(const MapUnit* unit) {
  return unit && unit->unitClass ? unit->unitClass->descriptionTextId : 0;
}

namespace {

constexpr int kPhantomClass = 81;

// The unit's support points with every partner of its own side go to 0,
// both ways.
void ClearSupportsOnSide(MapUnit* unit) {
  const int character = UnitCharacterNumber(unit);
  for (int slot = 0; slot < kSupportSlots; ++slot) {
    const int partnerCharacter = GetSupportPartner(unit, slot);
    if (!partnerCharacter) continue;
    // The side bits of the unit's id give the start of its own side, so a partner on another side
    // keeps its points.
    const int base = unit->id & kSideMask;
    for (int id = base + 1; id < base + kSideSize; ++id) {
      MapUnit* partner = UnitBySlot(id);
      if (!partner || UnitCharacterNumber(partner) != partnerCharacter) continue;
      unit->supports[slot] = 0;
      // The partner keeps its points in a slot of its own numbering, which is negative when it
      // does not list this character.
      const int back = GetSupportSlotOf(partner, character);
      if (back >= 0) partner->supports[back] = 0;
      break;
    }
  }
}

}  // namespace

void KillUnit(MapUnit* unit) {
  // A fallen player unit keeps its record and character, marked dead, and loses its support
  // points. Other units and class 81 lose their character instead, which makes UnitInUse return
  // null and frees the slot for CopyUnitToFreeSlot.
  if ((unit->id & kSideMask) == kSidePlayer && UnitClassNumber(unit) != kPhantomClass) {
    unit->state |= kUnitHidden | kUnitDead;
    ClearSupportsOnSide(unit);
  } else {
    unit->character = nullptr;
  }
}
