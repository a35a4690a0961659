#include "rules/unit_create.h"

#include "events/event_effects.h"
#include "mapplay/ai/unit_ai.h"
#include "port/core/log.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/generated_units.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/map_grids.h"
#include "rules/mapview/event_unit_movement.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSideFieldNone = 3;
constexpr int kHiddenTerrain = 34;
constexpr int kEnemyMaxHp = 120;
constexpr int kOtherMaxHp = 60;
constexpr int kMaxLuck = 30;
constexpr int kMaxMovement = 15;
constexpr int kLastStoryCharacter = 63;   // characters up to it level like the player's own
constexpr uint16_t kObjectStatus = 0x5A;  // kind 10 for 5 turns
constexpr int kObjectHp = 5;
constexpr uint8_t kDefinitionSideBase[3] = {kSidePlayer, kSideOther, kSideEnemy};

bool IsObjectClass(int klass) { return klass == kObjectClassA || klass == kObjectClassB; }

// The first record of the side's 63 slots whose character is null.
MapUnit* FreeUnitOfSide(int base) {
  for (int id = base + 1; id < base + 64; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && !unit->character) return unit;
  }
  return nullptr;
}

// Whether auto-levelling this definition levels it in a borrowed player
// record: bosses and story characters off the player's side.
bool LevelsInBorrowedRecord(const UnitDefinition* definition, int side) {
  if (!(UnitDefinitionWord(definition) & kDefinitionAutoLevel) || side == 0) return false;
  const CharacterSheet* character = CharacterSheetOf(definition->character);
  if (!character) return false;
  const ClassSheet* klass =
      ClassSheetOf(definition->unitClass ? definition->unitClass : character->defaultClass);
  const uint32_t abilities = character->abilities | (klass ? klass->abilities : 0);
  return (abilities & kAbilityBoss) || character->number <= kLastStoryCharacter;
}

// Real level-ups from the character's base level up to the definition's:
// each runs through a scratch battle record, as a battle's level-up does.
void LevelUpToDefinition(MapUnit* unit, const UnitDefinition* definition) {
  unit->level = unit->character->baseLevel;
  const int target = UnitDefinitionLevel(definition);
  // A unit defined at level 20 starts with experience 255, which would bar
  // every level-up on the way there; the last level-up sets it again.
  if (unit->level < target && unit->exp == 255) unit->exp = 0;
  for (int level = unit->level; level < target; ++level) {
    BattleUnit scratch{};
    InitBattleUnit(&scratch, unit);
    scratch.weaponType = 0xFF;  // no weapon: no weapon experience
    scratch.unit.exp = static_cast<uint8_t>(scratch.unit.exp + 100);
    CheckBattleUnitLevelUp(&scratch);
    UpdateUnitFromBattle(unit, &scratch);
  }
}

// Auto-levelling of a new unit: player units and bosses level up for real,
// other units get the class's average growth.
void AutoLevelFromDefinition(MapUnit* unit, const UnitDefinition* definition) {
  if (unit->id < kSideOther) {
    LevelUpToDefinition(unit, definition);
    RaiseWeaponExpForItems(unit, definition);
  } else {
    if ((UnitAbilities(unit) & kAbilityBoss) || unit->character->number <= kLastStoryCharacter) {
      // Levelled in a borrowed player record, which is free again afterwards.
      MapUnit* borrowed = FreeUnitOfSide(kSidePlayer);
      CopyUnitRecordKeepId(unit, borrowed);
      borrowed->exp = 0;
      LevelUpToDefinition(borrowed, definition);
      CopyUnitRecordKeepId(borrowed, unit);
      WipeUnitRecord(borrowed);
      unit->exp = 255;
      unit->level = static_cast<int8_t>(UnitDefinitionLevel(definition));
    } else {
      if (UnitAbilities(unit) & kAbilityPromoted) AddAverageGrowth(unit, PromotedAutoLevelCount());
      AddAverageGrowth(unit, unit->level - 1);
    }
    RaiseWeaponExpForItems(unit, definition);
    unit->supports[kSupportSlots - 1] = definition->leader;
  }
  if (IsObjectClass(UnitClassNumber(unit))) unit->maxHp = static_cast<int8_t>(unit->level * 5 + 5);
}

bool IsPromotedClass(const MapUnit* unit) { return UnitAbilities(unit) & kAbilityPromoted; }

}  // namespace

int LoadUnitDefinitions(const UnitDefinition* list) {
  int count = 0;
  for (; list->character; ++list, ++count) LoadUnitDefinition(list);
  return count;
}

MapUnit* LoadUnitDefinition(const UnitDefinition* definition) {
  UnitDefinition generic;
  if (UnitDefinitionWord(definition) & kDefinitionGeneric) {
    generic = *definition;
    // A set that does not exist, or a draw that names no class, creates
    // nothing rather than reading past the class sets.
    const int drawn = PickGeneratedClass(generic.unitClass);
    if (drawn == kGeneratedNoClass) return nullptr;
    generic.unitClass = static_cast<uint8_t>(drawn);
    int level = RandomLevelBonus(UnitDefinitionLevel(&generic));
    level = level < 1 ? 1 : level > kMaxLevel ? kMaxLevel : level;
    generic.word[0] = static_cast<uint8_t>((generic.word[0] & 0x07) | level << 3 | kDefinitionAutoLevel);
    GenerateDefinitionItems(&generic);
    const ClassSheet* klass = ClassSheetOf(generic.unitClass);
    if (klass && klass->weaponExp[3]) generic.aiByte = static_cast<uint8_t>((generic.aiByte & 7) | 0x28);
    definition = &generic;
  }

  const int side = UnitDefinitionSide(definition);
  if (side == kSideFieldNone) return nullptr;
  // A unit is in use while its character is set, and every step below reads
  // the character and class sheets: a definition that leaves either missing
  // creates nothing, and no record changes.
  const CharacterSheet* character = CharacterSheetOf(definition->character);
  if (!character) {
    LogWarning("unit definition of character %d: no such character; no unit is created",
               definition->character);
    return nullptr;
  }
  // Class 0 takes the character's default class; when that is 0 too the unit
  // would have no class sheet.
  const int classNumber = definition->unitClass ? definition->unitClass : character->defaultClass;
  if (classNumber == 0) {
    LogWarning("unit definition of character %d names no class; no unit is created", definition->character);
    return nullptr;
  }
  const ClassSheet* klass = ClassSheetOf(classNumber);
  if (!klass) {
    LogWarning("unit definition of character %d: class %d is not in the class table; no unit is created",
               definition->character, classNumber);
    return nullptr;
  }
  // The previous character's record is taken after levelling; below number 2
  // there is none, and the unit would be left without a character.
  if (((character->abilities | klass->abilities) & kAbilityPreviousCharacter) && character->number < 2) {
    LogWarning(
        "unit definition of character %d: no previous character to take the record of; no unit is created",
        definition->character);
    return nullptr;
  }
  MapUnit* unit = FreeUnitOfSide(kDefinitionSideBase[side]);
  if (!unit) return nullptr;
  // A unit that levels in a borrowed player record needs one; without it
  // nothing is created and no record changes.
  if (LevelsInBorrowedRecord(definition, side) && !FreeUnitOfSide(kSidePlayer)) return nullptr;

  WipeUnitRecord(unit);
  InitUnitFromDefinition(unit, definition);
  SetUnitBaseStats(unit);
  if (TerrainAt(unit->x, unit->y) == kHiddenTerrain) unit->state |= kUnitOnTerrain34 | kUnitHidden;
  const bool object = IsObjectClass(UnitClassNumber(unit));
  if (object) unit->status = static_cast<uint16_t>((unit->status & 0xFF00) | kObjectStatus);

  const uint32_t word = UnitDefinitionWord(definition);
  if (word & kDefinitionAutoLevel) AutoLevelFromDefinition(unit, definition);

  if (UnitAbilities(unit) & kAbilityPreviousCharacter) {
    unit->character = CharacterSheetOf(unit->character->number - 1);  // number 2 or more, checked above
  }
  // After the leader: a non-player unit whose character has seven partners
  // keeps the seventh initial support value in its leader byte.
  if (const CharacterSupports* supports = CharacterSupportsOf(unit->character)) {
    const int count = supports->partnerCount < kSupportSlots ? supports->partnerCount : kSupportSlots;
    for (int i = 0; i < count; ++i) unit->supports[i] = supports->initialPoints[i];
  }
  if (word & kDefinitionDrop) unit->state |= kUnitDefinitionFlag;

  ClampUnitStats(unit);
  const int hp = unit->maxHp + ItemHpBonus(UnitActiveWeapon(unit));
  unit->hp = static_cast<int8_t>(object && hp > 4 ? kObjectHp : hp);
  return unit;
}

void InitUnitFromDefinition(MapUnit* unit, const UnitDefinition* definition) {
  unit->character = CharacterSheetOf(definition->character);
  unit->unitClass =
      ClassSheetOf(definition->unitClass ? definition->unitClass : unit->character->defaultClass);
  unit->level = static_cast<int8_t>(UnitDefinitionLevel(definition));
  int x = 0;
  int y = 0;
  GetUnitDefinitionDestination(definition, &x, &y,
                               (UnitDefinitionWord(definition) & kDefinitionPathFlag) != 0);
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  if (IsObjectClass(UnitClassNumber(unit))) {
    for (int i = 0; i < 4; ++i) unit->items[i + 1] = definition->items[i];
  } else {
    for (int i = 0; i < 4 && definition->items[i]; ++i)
      GiveItemToUnit(unit, ItemWithFullUses(definition->items[i]));
  }
  CopyAiFromUnitDefinition(unit, definition);
}

// Class and character bases summed; luck comes from the character alone.
static void SumBaseStats(MapUnit* unit) {
  const CharacterSheet* character = unit->character;
  const ClassSheet* klass = unit->unitClass;
  unit->maxHp = static_cast<int8_t>(klass->baseHp + character->baseHp);
  unit->power = static_cast<int8_t>(klass->basePower + character->basePower);
  unit->skill = static_cast<int8_t>(klass->baseSkill + character->baseSkill);
  unit->speed = static_cast<int8_t>(klass->baseSpeed + character->baseSpeed);
  unit->defense = static_cast<int8_t>(klass->baseDefense + character->baseDefense);
  unit->resistance = static_cast<int8_t>(klass->baseResistance + character->baseResistance);
  unit->luck = character->baseLuck;
}

void SetUnitBaseStats(MapUnit* unit) {
  const CharacterSheet* character = unit->character;
  const ClassSheet* klass = unit->unitClass;
  SumBaseStats(unit);
  unit->conBonus = 0;
  for (int type = 0; type < kWeaponTypeCount; ++type) {
    unit->weaponExp[type] = character->weaponExp[type] ? character->weaponExp[type] : klass->weaponExp[type];
  }
  unit->exp = unit->id >= kSideOther || unit->level == kMaxLevel ? 255 : 0;
}

void ClampUnitStats(MapUnit* unit) {
  const ClassSheet* klass = unit->unitClass;
  auto clamp = [](int8_t& stat, int limit) {
    if (stat > limit) stat = static_cast<int8_t>(limit);
  };
  // Max HP is read unsigned: class and character bases above 127 together
  // wrap the signed byte, and such a unit is still held to its cap.
  const int hpCap = (unit->id & kSideMask) == kSideEnemy ? kEnemyMaxHp : kOtherMaxHp;
  if (static_cast<uint8_t>(unit->maxHp) > hpCap) unit->maxHp = static_cast<int8_t>(hpCap);
  clamp(unit->power, klass->maxPower);
  clamp(unit->skill, klass->maxSkill);
  clamp(unit->speed, klass->maxSpeed);
  clamp(unit->defense, klass->maxDefense);
  clamp(unit->resistance, klass->maxResistance);
  clamp(unit->luck, kMaxLuck);
  clamp(unit->conBonus, klass->maxConstitution - klass->constitution - unit->character->conBonus);
  clamp(unit->moveBonus, kMaxMovement - klass->movement);
}

void RaiseWeaponExpForItems(MapUnit* unit, const UnitDefinition* definition) {
  if (!(UnitDefinitionWord(definition) & kDefinitionAutoLevel)) return;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    const uint32_t attributes = ItemAttributes(item);
    if (!(attributes & (kItemWeapon | kItemStaff)) || (attributes & kItemLockBits)) continue;
    const bool usable =
        attributes & kItemWeapon ? UnitMayWieldWeapon(unit, item) : UnitMayUseStaff(unit, item);
    if (usable) continue;
    uint8_t& exp = unit->weaponExp[ItemWeaponType(item)];
    exp = static_cast<uint8_t>(exp ? ItemRequiredRank(item) : ItemRequiredRank(0));
  }
}

void AddAverageGrowth(MapUnit* unit, int levels) {
  if (levels == 0) return;
  const ClassSheet* klass = unit->unitClass;
  unit->maxHp = static_cast<int8_t>(unit->maxHp + ScaledGrowthRoll(klass->hpGrowth, levels));
  int8_t* stats[6] = {&unit->power,   &unit->skill,      &unit->speed,
                      &unit->defense, &unit->resistance, &unit->luck};
  for (int i = 0; i < 6; ++i)
    *stats[i] = static_cast<int8_t>(*stats[i] + ScaledGrowthRoll(klass->growths[i], levels));
}

void RemoveAverageGrowth(MapUnit* unit, int levels) {
  const CharacterSheet* character = unit->character;
  if (levels == 0 || character->baseLevel >= unit->level) return;
  SumBaseStats(unit);
  const int8_t level = unit->level;
  if (character->baseLevel < level - levels) {
    unit->level = static_cast<int8_t>(level - levels);
    if (IsPromotedClass(unit)) AddAverageGrowth(unit, PromotedAutoLevelCount());
    AddAverageGrowth(unit, unit->level - 1);
  }
  unit->level = level;
}

void ApplyAverageLevelGrowth(MapUnit* unit) {
  if (IsPromotedClass(unit)) AddAverageGrowth(unit, PromotedAutoLevelCount());
  AddAverageGrowth(unit, unit->level - 1);
}

void ChangeUnitMaxHpBy(MapUnit* unit, int levels) {
  if (levels == 0 || IsObjectClass(UnitClassNumber(unit))) return;
  if (levels > 0) {
    AddAverageGrowth(unit, levels);
  } else {
    RemoveAverageGrowth(unit, -levels);
  }
  ClampUnitStats(unit);
  unit->hp = static_cast<int8_t>(unit->maxHp + ItemHpBonus(UnitActiveWeapon(unit)));
}
