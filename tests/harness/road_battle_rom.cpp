#include "tests/harness/road_battle_rom.h"

#include <string>

#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/rules_rom.h"

namespace road_battle {
namespace {

// Texts of the items: name n and description n + 1.
constexpr int kItemTexts = 0xA00;
constexpr int kDornNameText = 0xA40;
constexpr int kItemUseTexts =
    0xA30;  // + the item's place in the list: what a staff's or an item's window says

// Every weapon: sure to hit (hit 120 with the skill of 1 everyone has, less
// at most 15 for the weapon triangle and 6 for the opponent's speed), never
// a critical (critical 0, skill 1), no weight to slow its bearer.
constexpr int kWeaponHit = 120;

struct RoadItem {
  int kind;
  const char* name;
  const char* description;
  int type;
  uint32_t attributes;
  int uses, might, range, useEffect;
  const char* use;  // the item window's words in place of a weapon's figures; null: none
};

// The use effect of the vulnerary only needs to be nonzero: the program
// keys the heal on the kind.
constexpr RoadItem kItems[] = {
    {kSword, "Sword", "A plain sword.", kSwordType, kItemWeapon, kWeaponUses, 5, 0x11, 0, nullptr},
    {kLance, "Lance", "A plain lance.", kLanceType, kItemWeapon, kWeaponUses, 5, 0x11, 0, nullptr},
    {kAxe, "Axe", "A plain axe.", kAxeType, kItemWeapon, kWeaponUses, 6, 0x11, 0, nullptr},
    {kHealStaff, "Heal", "Heals a unit next to you.", kStaffType, kItemStaff, 20, 0, 0x11, 0,
     "Restores HP\x01"
     "to an ally\x01"
     "next to you"},
    {kVulnerary, "Vulnerary", "Heals 10 HP.", 9, 0, 3, 0, 0, 1, "Restores 10 HP"},
};

// Base stats (levels come from the chapters' unit lists). Speed 3 for all:
// nobody strikes twice. Growths of 100 or 0: every level-up gains the same.
struct Fighter {
  int character;
  int hp, power, skill, speed, defense, luck;
  uint8_t growths[7];  // HP, power, skill, speed, defence, resistance, luck
  uint32_t abilities;
};
constexpr uint32_t kKillBonus = 0x8;  // defeating the unit is worth 20 more
constexpr Fighter kFighters[] = {
    {kArdan, 18, 5, 1, 3, 5, 0, {100, 100, 0, 0, 100, 0, 0}, 0},
    {kBrisa, 18, 3, 1, 3, 5, 0, {100, 0, 100, 0, 0, 100, 0}, 0},
    {kCorvo, 12, 4, 1, 3, 8, 0, {}, kKillBonus},
    {kDorn, 14, 4, 1, 3, 1, 0, {}, 0},
};

}  // namespace

std::vector<int> Kit(int character) {
  switch (character) {
    case kArdan: return {kSword};
    case kBrisa: return {kLance, kHealStaff, kVulnerary};
    case kCorvo: return {kAxe};
    case kDorn: return {kLance};
  }
  return {};
}

void PutItems(RulesRom& rom) {
  int text = kItemTexts;
  for (const RoadItem& item : kItems) {
    ItemSheet sheet{};
    sheet.nameTextId = static_cast<uint16_t>(text);
    sheet.descriptionTextId = static_cast<uint16_t>(text + 1);
    rom.SetText(text, item.name);
    rom.SetText(text + 1, item.description);
    text += 2;
    if (item.use) {
      sheet.useTextId = static_cast<uint16_t>(kItemUseTexts + (&item - kItems));
      rom.SetText(sheet.useTextId, item.use);
    }
    sheet.number = static_cast<uint8_t>(item.kind);
    sheet.weaponType = static_cast<uint8_t>(item.type);
    sheet.attributes = item.attributes;
    sheet.maxUses = static_cast<uint8_t>(item.uses);
    sheet.might = static_cast<uint8_t>(item.might);
    sheet.hit = item.attributes & kItemWeapon ? kWeaponHit : 0;
    sheet.range = static_cast<uint8_t>(item.range);
    sheet.costPerUse = kCostPerUse;
    sheet.useEffect = static_cast<uint8_t>(item.useEffect);
    sheet.weaponExpGain = item.attributes & (kItemWeapon | kItemStaff) ? 1 : 0;
    rom.PutItem(item.kind, sheet);
  }
}

void PutFighters(RulesRom& rom, int footClass) {
  rom.SetText(kDornNameText, kDornName);
  for (const Fighter& f : kFighters) {
    CharacterSheet person{};
    person.number = static_cast<uint8_t>(f.character);
    person.defaultClass = static_cast<uint8_t>(footClass);
    if (f.character == kDorn) person.nameTextId = kDornNameText;
    person.baseHp = static_cast<int8_t>(f.hp);
    person.basePower = static_cast<int8_t>(f.power);
    person.baseSkill = static_cast<int8_t>(f.skill);
    person.baseSpeed = static_cast<int8_t>(f.speed);
    person.baseDefense = static_cast<int8_t>(f.defense);
    person.baseLuck = static_cast<int8_t>(f.luck);
    for (int stat = 0; stat < 7; ++stat) person.growths[stat] = f.growths[stat];
    person.abilities = f.abilities;
    person.portraitId = static_cast<uint16_t>(road_faces::PortraitOf(f.character));
    // Rank E in the weapons each carries from the start.
    for (const int kind : Kit(f.character)) {
      const int type = kind == kSword       ? kSwordType
                       : kind == kLance     ? kLanceType
                       : kind == kAxe       ? kAxeType
                       : kind == kHealStaff ? kStaffType
                                            : -1;
      if (type >= 0) person.weaponExp[type] = 1;
    }
    rom.PutCharacter(f.character, person);
  }
}

void QueueFirstBattleStrikes(EventScript& opening) {
  // A value of the event queue that the battle command turns into a
  // strike: side (1 the target's), damage and attributes; 0xFF ends them.
  auto strike = [](int side, int damage, int attributes) {
    return static_cast<uint32_t>(side | damage << 8 | attributes << 16);
  };
  constexpr int kCritical = 0x1;
  constexpr int kMiss = 0x2;
  constexpr uint32_t kEnd = 0xFF;
  const uint32_t strikes[] = {strike(0, kFirstHitDamage, 0), strike(1, 0, kMiss),
                              strike(0, kFirstCriticalDamage, kCritical), kEnd};
  for (const uint32_t value : strikes) opening.SetSlot(1, value).Push(1);
  // The battle command's variant 2 keeps the strikes for the next battle.
  opening.Op(0x3F, 2, {0, 0, 0});
}

}  // namespace road_battle
