// The battle scene's set-up record: who stands left and right, which sides
// are animated, how far apart they are, each side's animation, palettes,
// platform, effect and the numbers the gauge shows. Filled once before a
// battle scene from the battle result; every part of the scene reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battleanim/round_table.h"

struct BattleUnit;
struct MapUnit;

constexpr int kBattleSides = 2;  // 0 left, 1 right

// Distance modes (BattleAnimState::distanceMode).
constexpr int kDistanceNear = 0;    // at most one tile apart
constexpr int kDistanceMiddle = 1;  // two or three tiles
constexpr int kDistanceFar = 2;     // four or more, or a weapon with attribute 0x80
constexpr int kDistanceOneAnimated = 3;
constexpr int kDistanceOneSided = 4;  // item or staff use, promotion

// Faction palettes.
constexpr int kFactionPalettePlayer = 0;
constexpr int kFactionPaletteEnemy = 1;
constexpr int kFactionPaletteOther = 2;
constexpr int kFactionPaletteFourth = 3;

constexpr uint16_t kNoBattleAnim = 0xFFFF;  // animId, FindBattleAnimIdFor*
constexpr int16_t kNoPlatform = -1;
constexpr int16_t kNoCharacterPalette = -1;
constexpr int16_t kNoShownNumber = -1;  // a gauge number shown as "--"
constexpr int16_t kRefusedEffectIndex = -2;

struct BattleAnimTile {
  int16_t x;
  int16_t y;
};

// Nine 16-bit entries: effect index per side, platform per side, distance
// mode, then each side's unit position in screen tiles.
struct BattleAnimState {
  int16_t effectIndex[kBattleSides];  // into EffectStarterTable
  int16_t platform[kBattleSides];     // kNoPlatform: none
  int16_t distanceMode;
  BattleAnimTile tile[kBattleSides];
};
static_assert(sizeof(BattleAnimState) == 18);
static_assert(offsetof(BattleAnimState, distanceMode) == 8);
static_assert(offsetof(BattleAnimState, tile) == 10);

// The numbers the gauge shows, each per side (left, right).
struct GaugeNumbers {
  int16_t currentHp[kBattleSides];  // moved by the HP bars during the battle
  int16_t maxHp[kBattleSides];
  int16_t gaugeOwned[kBattleSides];
  int16_t hitChance[kBattleSides];  // kNoShownNumber: "--"
  int16_t damageValue[kBattleSides];
  int16_t critChance[kBattleSides];
  int16_t expBefore[kBattleSides];
  int16_t expGain[kBattleSides];
  int16_t terrainId[kBattleSides];
  int16_t classSize[kBattleSides];  // class record byte 17: sound choice
  int16_t triangleValue[kBattleSides];
  int16_t weaponIconValue[kBattleSides];
};
static_assert(sizeof(GaugeNumbers) == 48);
static_assert(offsetof(GaugeNumbers, hitChance) == 12);
static_assert(offsetof(GaugeNumbers, terrainId) == 32);
static_assert(offsetof(GaugeNumbers, weaponIconValue) == 44);

struct BattleAnimSetup {
  uint16_t backgroundId;  // terrain background + 1, 0 none
  uint16_t initiatingSide;
  uint16_t weatherTint;
  uint16_t sideAnimated[kBattleSides];
  uint16_t actorSide;
  int16_t characterPalette[kBattleSides];  // into BattleAnimPaletteTable, kNoCharacterPalette
  uint16_t factionPalette[kBattleSides];
  BattleAnimState state;
  uint16_t rounds[kRoundTableSize];
  uint16_t hpIndex[kBattleSides];
  uint16_t roundHp[kRoundHpSize];
  uint16_t animId[kBattleSides];  // into BattleAnimEntry, kNoBattleAnim
  BattleUnit* leftUnit;
  BattleUnit* rightUnit;
  uint8_t characterId[kBattleSides];
  MapUnit* trianglePartner[kBattleSides];  // null: no triangle attack
  uint32_t secondPalette[kBattleSides];    // console addresses, 0 none
  GaugeNumbers gauge;
  uint16_t paletteSwap[kBattleSides];
  uint16_t eventBattle;
  uint16_t arenaBattle;
};
static_assert(offsetof(BattleAnimSetup, sideAnimated) == 6);
static_assert(offsetof(BattleAnimSetup, state) == 20);
static_assert(offsetof(BattleAnimSetup, rounds) == 38);
static_assert(offsetof(BattleAnimSetup, hpIndex) == 78);
static_assert(offsetof(BattleAnimSetup, roundHp) == 82);
static_assert(offsetof(BattleAnimSetup, animId) == 126);
static_assert(offsetof(BattleAnimSetup, leftUnit) == 136);
static_assert(offsetof(BattleAnimSetup, characterId) == 152);
static_assert(offsetof(BattleAnimSetup, trianglePartner) == 160);
static_assert(offsetof(BattleAnimSetup, secondPalette) == 176);
static_assert(offsetof(BattleAnimSetup, gauge) == 184);
static_assert(offsetof(BattleAnimSetup, paletteSwap) == 232);
static_assert(sizeof(BattleAnimSetup) == 240);

extern BattleAnimSetup gBattleAnimSetup;

inline int BattleAnimDistanceMode() { return gBattleAnimSetup.state.distanceMode; }
inline BattleUnit* BattleAnimUnit(int side) {
  return side ? gBattleAnimSetup.rightUnit : gBattleAnimSetup.leftUnit;
}

// An entry of a battle animation list (a class's list in the ROM, or one
// of CharacterAnimLists): {key, animation id + 1}, ended by key 0. A key
// below 256 is an item number, 256 + n weapon type n.
constexpr int kAnimListTypeKey = 256;

// The terrain tables of the chapter's battle tileset (1..20; others use the
// default pair), indexed by terrain number.
constexpr uint32_t kTerrainPlatformTables = 0x08F08AA3;
constexpr uint32_t kTerrainBackgroundTables = 0x08F08FF8;
constexpr uint32_t kDefaultTerrainPlatforms = 0x08F08A62;
constexpr uint32_t kDefaultTerrainBackgrounds = 0x08F08FB7;
constexpr int kTerrainTableStride = 65;
constexpr int kBattleTilesets = 20;

// The second sprite-bank palettes of animation 158 for items 53, 54, 55.
constexpr uint32_t kSecondPaletteItem53 = 0x087DCD44;
constexpr uint32_t kSecondPaletteItem54 = 0x087DCD24;
constexpr uint32_t kSecondPaletteItem55 = 0x087DCD64;

// Fills gBattleAnimSetup and the round table from the battle result; true
// when the battle is shown as a battle scene, false on the map.
bool PrepareBattleAnimData();

// `list` points at the first entry (a ROM list stops at its region's end);
// null gives kNoBattleAnim. `position` (may be null) gets the found entry's
// index.
uint16_t FindBattleAnimIdForItem(const MapUnit* unit, const uint8_t* list, int item, int* position);
// The list's entry for weapon type 9: a class's figure holding no weapon.
// The item search above gives none for no item; a picture of the class as
// such (the class choice's preview) takes this one then.
uint16_t FindUnarmedBattleAnimId(const uint8_t* list);
// The same, but a character may choose one of CharacterAnimLists instead.
uint16_t FindBattleAnimIdForUnit(const MapUnit* unit, const uint8_t* list, int item, int* position);
const uint8_t* ClassBattleAnimList(const MapUnit* unit);  // null: none
uint32_t GetWeaponSecondPalette(int animId, int weapon);  // 0: none
int FactionPaletteOf(int unitId);
uint16_t LookUpItemEffectIndex(int classNumber, int weapon);
int AdjustEffectIndexForSide(int index, int side, int weapon);
bool IsAnimatedSpecialItem(int item);  // items 125..128
int GetTerrainPlatform(int terrain, int tileset);
int GetTerrainBackground(int terrain, int tileset);
int GetInitialCameraSide();

// The mark of a battle an event script started; the set-up clears it.
void SetEventBattleAnimFlag();
void ClearEventBattleAnimFlag();
bool IsEventBattleAnim();

// The shown numbers by side.
int GetBattleAnimHitChance(int side);
int GetBattleAnimDamage(int side);
int GetBattleAnimCritChance(int side);

bool IsArenaBattleAnim();  // the set-up's flag: the battle is an arena match
