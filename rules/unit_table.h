// The unit table: 256 slots indexed by unit id, the 137 unit records behind
// them, the character and class records of the ROM, and each unit's derived
// statistics.
#pragma once

#include <cstddef>
#include <cstdint>

// Sides: the top two bits of a unit id.
constexpr int kSidePlayer = 0x00;
constexpr int kSideOther = 0x40;
constexpr int kSideEnemy = 0x80;
constexpr int kSideFourth = 0xC0;
constexpr int kSideMask = 0xC0;

// Unit ids: each side owns the ids side + 1 .. side + kSideLastSlot.
constexpr int kSideSize = 64;
constexpr int kSideLastSlot = 63;
constexpr int kFirstPlayerId = kSidePlayer + 1;
constexpr int kLastPlayerId = kSidePlayer + kSideLastSlot;
constexpr int kFirstOtherId = kSideOther + 1;
constexpr int kFirstEnemyId = kSideEnemy + 1;
constexpr int kLastEnemyId = kSideEnemy + kSideLastSlot;  // the last id before the fourth side

constexpr int kUnitSlotCount = 256;
constexpr int kUnitRecordCount = 137;
constexpr int kPlayerRecordCount = 62;
constexpr int kOtherRecordCount = 20;
constexpr int kEnemyRecordCount = 50;
constexpr int kFourthRecordCount = 5;

constexpr int kUnitItemSlots = 5;
constexpr int kWeaponTypeCount = 8;
constexpr int kSupportSlots = 7;

// Weapon types read beside the eight weapon ranks.
constexpr int kWeaponTypeStaff = 4;
constexpr int kWeaponTypeRing = 12;

// Unit state bits.
constexpr uint32_t kUnitHidden = 0x1;
constexpr uint32_t kUnitActed = 0x2;
constexpr uint32_t kUnitDead = 0x4;
constexpr uint32_t kUnitUndeployed = 0x8;
constexpr uint32_t kUnitCarrying = 0x10;
constexpr uint32_t kUnitCarried = 0x20;
constexpr uint32_t kUnitOnTerrain34 = 0x80;
constexpr uint32_t kUnitFogSeen = 0x100;
constexpr uint32_t kUnitOnBallista = 0x800;
constexpr uint32_t kUnitDefinitionFlag = 0x1000;
constexpr uint32_t kUnitGrowthBoost = 0x2000;
constexpr uint32_t kUnitGone = 0x10000;

// Ability bits (character word ORed with class word).
constexpr uint32_t kAbilityMounted = 0x1;
constexpr uint32_t kAbilityThief = 0x8;
constexpr uint32_t kAbilityPromoted = 0x100;
constexpr uint32_t kAbilityLightMount = 0x4000;
constexpr uint32_t kAbilityBoss = 0x8000;
constexpr uint32_t kAbilityPreviousCharacter = 0x800000;

// Classes whose units are immobile objects with fixed stats.
constexpr int kObjectClassA = 52;
constexpr int kObjectClassB = 98;

// Status kinds (status word bits 0-3).
constexpr int kStatusPoison = 1;
constexpr int kStatusSleep = 2;
constexpr int kStatusSilence = 3;
constexpr int kStatusBerserk = 4;
constexpr int kStatusPetrify = 10;
constexpr int kStatusStoneA = 11;
constexpr int kStatusStoneB = 13;  // freshly turned; becomes kStatusStoneA at the next phase

// A character's record in the ROM (52 bytes), read in place.
struct CharacterSheet {
  uint16_t nameTextId;
  uint16_t descriptionTextId;
  uint8_t number;
  uint8_t defaultClass;
  uint16_t portraitId;  // 0: the class's portrait
  uint8_t altPortrait;  // nonzero v: small portrait 0x7F00 + v
  uint8_t affinity;
  uint8_t orderByte;
  int8_t baseLevel;
  int8_t baseHp;
  int8_t basePower;
  int8_t baseSkill;
  int8_t baseSpeed;
  int8_t baseDefense;
  int8_t baseResistance;
  int8_t baseLuck;
  int8_t conBonus;
  uint8_t weaponExp[kWeaponTypeCount];
  uint8_t growths[7];
  uint8_t unread35[2];
  uint8_t battleAnimList;          // 1..18: one of the character battle animation lists, 0 none
  uint8_t promotedBattleAnimList;  // the same while ability bit 0x100 is set
  uint8_t unread39;
  uint32_t abilities;
  uint32_t supportList;  // ROM address of the CharacterSupports, 0 none
  uint8_t unread48[4];
};
static_assert(sizeof(CharacterSheet) == 52);
static_assert(offsetof(CharacterSheet, baseLevel) == 11);
static_assert(offsetof(CharacterSheet, weaponExp) == 20);
static_assert(offsetof(CharacterSheet, battleAnimList) == 37);
static_assert(offsetof(CharacterSheet, abilities) == 40);
static_assert(offsetof(CharacterSheet, supportList) == 44);

// A character's support list in the ROM.
struct CharacterSupports {
  uint8_t partners[kSupportSlots];  // character numbers
  uint8_t initialPoints[kSupportSlots];
  uint8_t growth[kSupportSlots];
  uint8_t partnerCount;
};
static_assert(sizeof(CharacterSupports) == 22);

// A class's record in the ROM (84 bytes), read in place.
struct ClassSheet {
  uint16_t nameTextId;
  uint16_t descriptionTextId;
  uint8_t number;
  uint8_t promotion;
  uint8_t mapSprite;
  uint8_t walkSpeed;
  uint16_t portraitId;
  uint8_t orderByte;
  int8_t baseHp;
  int8_t basePower;
  int8_t baseSkill;
  int8_t baseSpeed;
  int8_t baseDefense;
  int8_t baseResistance;
  int8_t constitution;
  int8_t movement;
  int8_t maxHp;
  int8_t maxPower;
  int8_t maxSkill;
  int8_t maxSpeed;
  int8_t maxDefense;
  int8_t maxResistance;
  int8_t maxConstitution;
  int8_t expFactor;
  uint8_t hpGrowth;
  uint8_t growths[6];  // power, skill, speed, defence, resistance, luck
  int8_t promotionGains[6];
  uint32_t abilities;
  uint8_t weaponExp[kWeaponTypeCount];
  uint32_t battleAnims;      // ROM address of the battle animation list, 0 none
  uint32_t moveCosts[3];     // ROM addresses: clear weather, weather 4, weathers 1 and 2
  uint32_t terrainBonus[3];  // ROM addresses: avoid, defence, resistance by terrain
  uint8_t unread80[4];
};
static_assert(sizeof(ClassSheet) == 84);
static_assert(offsetof(ClassSheet, baseHp) == 11);
static_assert(offsetof(ClassSheet, maxHp) == 19);
static_assert(offsetof(ClassSheet, hpGrowth) == 27);
static_assert(offsetof(ClassSheet, abilities) == 40);
static_assert(offsetof(ClassSheet, weaponExp) == 44);
static_assert(offsetof(ClassSheet, battleAnims) == 52);
static_assert(offsetof(ClassSheet, moveCosts) == 56);
static_assert(offsetof(ClassSheet, terrainBonus) == 68);

struct MapSprite;

// One unit. Quick saves and the second screen read these records raw, so
// the layout (natural alignment, 88 bytes) is fixed.
struct MapUnit {
  const CharacterSheet* character;  // null: free record
  const ClassSheet* unitClass;
  int8_t level;
  uint8_t exp;  // 255: gains none
  uint8_t aiFlags;
  uint8_t id;
  uint32_t state;
  uint8_t x;  // 255: off the map
  uint8_t y;
  int8_t maxHp;
  int8_t hp;
  int8_t power;
  int8_t skill;
  int8_t speed;
  int8_t defense;
  int8_t resistance;
  int8_t luck;
  int8_t conBonus;
  uint8_t rescue;
  uint8_t ballistaEntry;
  int8_t moveBonus;
  uint16_t items[kUnitItemSlots];
  uint8_t weaponExp[kWeaponTypeCount];
  uint16_t status;                  // kind, turns, torch, barrier nibbles
  uint8_t supports[kSupportSlots];  // non-player units: the last is the leader
  uint8_t supportMarks;
  MapSprite* mapSprite;
  uint16_t aiWord;
  uint8_t ai1Script;
  uint8_t ai1Position;
  uint8_t ai2Script;
  uint8_t ai2Position;
  uint8_t aiCounter;
};
static_assert(sizeof(MapUnit) == 88);
static_assert(offsetof(MapUnit, character) == 0);
static_assert(offsetof(MapUnit, unitClass) == 8);
static_assert(offsetof(MapUnit, level) == 16);
static_assert(offsetof(MapUnit, exp) == 17);
static_assert(offsetof(MapUnit, aiFlags) == 18);
static_assert(offsetof(MapUnit, id) == 19);
static_assert(offsetof(MapUnit, state) == 20);
static_assert(offsetof(MapUnit, x) == 24);
static_assert(offsetof(MapUnit, y) == 25);
static_assert(offsetof(MapUnit, maxHp) == 26);
static_assert(offsetof(MapUnit, hp) == 27);
static_assert(offsetof(MapUnit, speed) == 30);
static_assert(offsetof(MapUnit, conBonus) == 34);
static_assert(offsetof(MapUnit, rescue) == 35);
static_assert(offsetof(MapUnit, moveBonus) == 37);
static_assert(offsetof(MapUnit, items) == 38);
static_assert(offsetof(MapUnit, weaponExp) == 48);
static_assert(offsetof(MapUnit, status) == 56);
static_assert(offsetof(MapUnit, supports) + 6 == 64);
static_assert(offsetof(MapUnit, supportMarks) == 65);
static_assert(offsetof(MapUnit, aiWord) == 80);
static_assert(offsetof(MapUnit, ai1Script) == 82);
static_assert(offsetof(MapUnit, ai1Position) == 83);
static_assert(offsetof(MapUnit, ai2Script) == 84);
static_assert(offsetof(MapUnit, ai2Position) == 85);
static_assert(offsetof(MapUnit, aiCounter) == 86);

// The records, in the order player, enemy, other army, fourth side; the
// slot table behind UnitBySlot is fixed data pointing into them.
extern MapUnit gUnitRecords[kUnitRecordCount];

// The ROM's sheet tables: the character sheets fill the space up to the
// class sheets, and the class sheets the space up to the item sheets.
constexpr int kCharacterSheetCount = 256;  // numbers 1..256
constexpr int kClassSheetCount = 127;      // numbers 1..127

// Table and sheets.
MapUnit* UnitBySlot(int id);                            // slot id & 0xFF
MapUnit* UnitInUse(int id);                             // null unless it has a character
const ClassSheet* ClassSheetOf(int klass);              // null outside 1..127
const CharacterSheet* CharacterSheetOf(int character);  // null outside 1..256
const CharacterSupports* CharacterSupportsOf(const CharacterSheet* character);  // null: none
void WipeAllUnitRecords();
void WipeUnitRecord(MapUnit* unit);                           // zero, own id kept
void CopyUnitRecordKeepId(const MapUnit* from, MapUnit* to);  // the destination's id kept
MapUnit* FindUnitByCharacter(int character);                  // slots 1..255
// A fallen player unit stays dead and hidden (without supports on its side);
// a phantom or any other unit is freed.
void KillUnit(MapUnit* unit);
MapUnit* FindNextUnitByCharacter(int character, int id);  // the 63 slots after id
int UnitCharacterNumber(const MapUnit* unit);             // 0 for a free record
int UnitClassNumber(const MapUnit* unit);                 // 0 without a class
uint32_t UnitAbilities(const MapUnit* unit);              // character's | class's

// Statistics with the stat bonuses of the active weapon.
int UnitMaxHp(const MapUnit* unit);
int UnitHp(MapUnit* unit);  // lowers and stores HP above the maximum
int UnitPower(const MapUnit* unit);
int UnitSkill(const MapUnit* unit);
int UnitSpeed(const MapUnit* unit);
int UnitDefense(const MapUnit* unit);
int UnitResistance(const MapUnit* unit);
int UnitLuck(const MapUnit* unit);
void AssignUnitHp(MapUnit* unit, int hp);
void AddUnitHp(MapUnit* unit, int delta);
int UnitConstitution(const MapUnit* unit);
int UnitAid(const MapUnit* unit);
bool CanUnitRescue(const MapUnit* unit, const MapUnit* other);
int UnitStaffRange(const MapUnit* unit);
bool UnitUsesMagic(const MapUnit* unit);

// Portraits, map sprite, status.
int UnitPortraitId(const MapUnit* unit);
int UnitSmallPortraitId(const MapUnit* unit);
int UnitMapSpriteId(const MapUnit* unit);
int ClassMapSpriteId(int klass);           // -1 for a class without a sheet
int UnitStatusKind(const MapUnit* unit);   // status word bits 0-3; 0 for null
int UnitStatusExtra(const MapUnit* unit);  // the leader of non-player units
void ApplyUnitStatus(MapUnit* unit, int kind);
void SetUnitStatus(MapUnit* unit, int kind, int turns);
int StatusNameTextId(int kind);
char* UnitStatusNameText(const MapUnit* unit);

// What the status screen's help reads.
uint16_t UnitItemAt(const MapUnit* unit, int slot);   // 0 for an empty slot or null unit
int UnitCharacterDescriptionId(const MapUnit* unit);  // 0 when the character has none
int UnitClassDescriptionId(const MapUnit* unit);
