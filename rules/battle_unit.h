// The two battle records every fight is computed on (the actor, who starts
// the battle, and the target), the word that says what kind of battle they
// describe, and the strike list that the battle displays replay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/core/memory_map.h"
#include "rules/unit_table.h"

// BattleConfig bits.
constexpr uint16_t kBattleReal = 0x0001;        // random rolls are made, results applied
constexpr uint16_t kBattleForecast = 0x0002;    // no random number is drawn
constexpr uint16_t kBattleStatsOnly = 0x0004;   // statistics display: no range or status checks
constexpr uint16_t kBattleBallista = 0x0008;    // the actor's weapon is the ballista it stands on
constexpr uint16_t kBattleOneSided = 0x0010;    // an item, staff or class change shown as a battle
constexpr uint16_t kBattleArena = 0x0020;       // arena duel
constexpr uint16_t kBattleItemEffect = 0x0040;  // staff or item effect shown as a battle
constexpr uint16_t kBattleOnMap = 0x0080;       // shown on the map, not in the battle scene
constexpr uint16_t kBattleClassChange = 0x0100;
constexpr uint16_t kBattleNoRealBattle = 0x0200;

// Item attribute bits the battle reads (besides those of rules/items.h).
constexpr uint32_t kItemBrave = 0x20;
constexpr uint32_t kItemMagicSword = 0x40;
constexpr uint32_t kItemNoCounter = 0x80;
constexpr uint32_t kItemReverseTriangle = 0x100;
constexpr uint32_t kItemNoWeaponExp = 0x400;
constexpr uint32_t kItemNoCritAgainst = 0x8000;
constexpr uint32_t kItemIgnoreDefense = 0x20000;

// Weapon-effect codes (item sheet byte 31).
constexpr int kWeaponEffectPoison = 1;
constexpr int kWeaponEffectDrain = 2;
constexpr int kWeaponEffectHalve = 3;
constexpr int kWeaponEffectBackfire = 4;
constexpr int kWeaponEffectPetrify = 5;

// Ability bits the battle reads (character word | class word).
constexpr uint32_t kAbilityKillBonus = 0x8;
constexpr uint32_t kAbilityCritBonus = 0x40;
constexpr uint32_t kAbilityTrainee = 0x80000;
constexpr uint32_t kAbilityPincer = 0x600000;
constexpr uint32_t kAbilityNoLethal = 0x1000000;  // no lethal strike against it, gives no experience
constexpr uint32_t kAbilityLethal = 0x2000000;

// A shown value of 255 means "--".
constexpr int kBattleNoValue = 255;
constexpr uint8_t kNoStatusInflicted = 255;

// The battle-time copy of a unit. The battle scene, the map battle and quick
// saves read these raw, so the layout is fixed at 144 bytes.
struct BattleUnit {
  MapUnit unit;     // stats replaced by the effective values; con and move by their totals
  uint16_t weapon;  // uses go down strike by strike; 0: does not strike
  uint16_t weaponBefore;
  uint32_t weaponAttributes;  // adjusted for magic swords
  uint8_t weaponType;         // 0..7, 255 none
  uint8_t weaponSlot;         // 0..4, 255 when not an inventory item
  uint8_t canStrike;          // weapon uses are written back only when 1
  int8_t triangleHitBonus;
  int8_t triangleDamageBonus;
  uint8_t terrain;
  int8_t terrainDefense;
  int8_t terrainAvoid;
  int8_t terrainResistance;
  int16_t attack;
  int16_t defense;
  int16_t attackSpeed;
  int16_t hit;
  int16_t avoid;
  int16_t battleHit;
  int16_t critical;
  int16_t dodge;
  int16_t battleCritical;
  int16_t lethalChance;
  int8_t expGained;
  uint8_t statusInflicted;  // 255 none
  uint8_t levelBefore;
  uint8_t expBefore;
  uint8_t hpBefore;
  int8_t gains[8];  // HP, power, skill, speed, defence, resistance, luck, constitution
  uint8_t strikeCount;
  uint8_t dealtDamage;
  uint8_t weaponBroke;
  uint8_t itemTargetSet;
};
static_assert(sizeof(BattleUnit) == 144);
static_assert(offsetof(BattleUnit, weapon) == 88);
static_assert(offsetof(BattleUnit, terrain) == 101);
static_assert(offsetof(BattleUnit, attack) == 106);
static_assert(offsetof(BattleUnit, battleHit) == 116);
static_assert(offsetof(BattleUnit, itemTargetSet) == 142);

// Indexes of BattleUnit::gains.
enum BattleGain {
  kGainHp,
  kGainPower,
  kGainSkill,
  kGainSpeed,
  kGainDefense,
  kGainResistance,
  kGainLuck,
  kGainCon
};

extern BattleUnit gBattleActor;
extern BattleUnit gBattleTarget;
extern uint16_t gBattleConfig;
extern uint8_t gBattleDistance;
// The item the unit menu stores for units with a special ability (slot 5).
// It is the map screen's PendingNewItem: the discard screen's row 5 reads
// the same field.
extern uint16_t& gUnitMenuSpecialItem;

// StrikeEntry bits.
constexpr uint32_t kStrikeCritical = 0x1;
constexpr uint32_t kStrikeMiss = 0x2;
constexpr uint32_t kStrikeFollowUp = 0x4;
constexpr uint32_t kStrikeCounter = 0x8;
constexpr uint32_t kStrikeBraveFirst = 0x10;
constexpr uint32_t kStrikePoison = 0x40;
constexpr uint32_t kStrikeBackfire = 0x80;
constexpr uint32_t kStrikeDrain = 0x100;
constexpr uint32_t kStrikeHalve = 0x200;
constexpr uint32_t kStrikePincer = 0x400;
constexpr uint32_t kStrikeLethal = 0x800;
constexpr uint32_t kStrikePetrify = 0x2000;
constexpr uint32_t kStrikeSureHit = 0x4000;
constexpr uint32_t kStrikeShield = 0x8000;
constexpr uint32_t kStrikePierce = 0x10000;
constexpr uint32_t kStrikeSkills = kStrikeSureHit | kStrikeShield | kStrikePierce;
constexpr uint32_t kStrikeOpening = 0x80000;
constexpr uint32_t kStrikeBattleEnds = 0x100000;
constexpr uint32_t kStrikeTargetDied = 0x200000;
constexpr uint32_t kStrikeByTarget = 0x400000;
constexpr uint32_t kStrikeListEnd = 0x800000;
constexpr int kStrikeDamageShift = 24;

constexpr int kStrikeListSize = 7;

struct StrikeList {
  uint32_t entries[kStrikeListSize];
  uint8_t cursor;  // the entry being written
};
extern StrikeList gStrikeList;

// The values of the strike being computed, for the battle scene.
struct CurrentStrikeValues {
  int16_t damage;
  int16_t attack;
  int16_t defense;
  int16_t hit;
  int16_t critical;
  int16_t lethal;
};
extern CurrentStrikeValues gCurrentStrike;

// The first two units the pincer test found.
extern MapUnit* gPincerPartners[2];

// The arena counter of the last unit written back (internal RAM byte).
inline uint8_t& LastArenaCounterCopy() { return *ConsoleAddress<uint8_t>(0x03003078); }

// The abilities of a battle record's unit.
inline uint32_t BattleUnitAbilities(const BattleUnit* unit) { return UnitAbilities(&unit->unit); }
inline bool IsPlayerId(int id) { return id < kSideOther; }
