#include "battleanim/battle_anim_setup.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA BattleAnimSetup gBattleAnimSetup;

bool PrepareBattleAnimData() {
  ClearEventBattleAnimFlag();
  return false;
}

uint16_t FindBattleAnimIdForItem(const MapUnit*, const uint8_t*, int, int*) { return kNoBattleAnim; }
uint16_t FindBattleAnimIdForUnit(const MapUnit*, const uint8_t*, int, int*) { return kNoBattleAnim; }
const uint8_t* ClassBattleAnimList(const MapUnit*) { return nullptr; }
uint32_t GetWeaponSecondPalette(int, int) { return 0; }
int FactionPaletteOf(int) { return kFactionPalettePlayer; }
uint16_t LookUpItemEffectIndex(int, int) { return 0xFFFF; }
int AdjustEffectIndexForSide(int index, int, int) { return index; }
bool IsAnimatedSpecialItem(int item) { return item >= 125 && item <= 128; }
int GetTerrainPlatform(int, int) { return kNoPlatform; }
int GetTerrainBackground(int, int) { return 0; }
int GetInitialCameraSide() { return 1; }

void SetEventBattleAnimFlag() { gBattleAnimSetup.eventBattle = 1; }
void ClearEventBattleAnimFlag() { gBattleAnimSetup.eventBattle = 0; }
bool IsEventBattleAnim() { return gBattleAnimSetup.eventBattle != 0; }

int GetBattleAnimHitChance(int side) { return gBattleAnimSetup.gauge.hitChance[side & 1]; }
int GetBattleAnimDamage(int side) { return gBattleAnimSetup.gauge.damageValue[side & 1]; }
int GetBattleAnimCritChance(int side) { return gBattleAnimSetup.gauge.critChance[side & 1]; }
