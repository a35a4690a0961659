// Battle set-up and battle statistics: filling the actor and target battle
// records for forecasts, map battles, ballista shots, arena duels, walls,
// item and staff battles and statistics displays.
#pragma once

#include <cstdint>

#include "rules/battle_unit.h"

struct TrapEntry;

// Set-ups; each leaves both records complete and the strike list written.
void SetupBattleForecast(MapUnit* actor, MapUnit* target, int x, int y, int slot);  // x, y < 0: own tile
void SetupBallistaBattleForecast(MapUnit* actor, MapUnit* target, int x, int y);
void SetupMapBattle(MapUnit* actor, MapUnit* target);
void SetupMapBallistaBattle(MapUnit* actor, MapUnit* target);
void SetupBattle(MapUnit* actor, MapUnit* target, int x, int y, int slot);
void SetupBattleAtUnitPositions(MapUnit* actor, MapUnit* target);
// The actor alone, for status and item screens. slot -1: the equipped
// weapon; 8: the ballista on the unit's tile.
void ComputeBattleStatsForDisplay(MapUnit* unit, int8_t slot);
void SetupArenaBattle(MapUnit* unit);
void SetupWallTargetBattleUnit();
void BeginItemEffect(MapUnit* unit, int slot);
void SetItemEffectTarget(MapUnit* unit);
int ComputeOffensiveStaffHit(const MapUnit* user, const MapUnit* target);  // 0..100

// The pieces.
void InitBattleUnit(BattleUnit* battleUnit, const MapUnit* unit);  // nothing for null
void InitBattleUnitBaseStats(BattleUnit* battleUnit, const MapUnit* unit);
void SetBattleUnitWeapon(BattleUnit* battleUnit, int slot);
void SetBattleUnitBallistaWeapon(BattleUnit* battleUnit);
void ApplyNoCounterRules();
void ApplyWeaponTriangle(BattleUnit* actor, BattleUnit* target);
void SetBattleUnitTerrain(BattleUnit* battleUnit);
void SetBattleUnitTerrainId(BattleUnit* battleUnit, int terrain);
void ComputeBattleHitAndCrit(const MapUnit* targetUnit);  // null: no target unit
void ClearBattleUnitDisplayStats(BattleUnit* battleUnit);
void EnsureBattleUnitWeapon(BattleUnit* battleUnit);
void ComputeBattleUnitStats(BattleUnit* unit, BattleUnit* opponent);
void ComputeCritAgainst(BattleUnit* unit, const BattleUnit* opponent);
int ComputeLethalChance(const BattleUnit* unit, const BattleUnit* opponent);
void ApplySpecialWeaponEffects(BattleUnit* unit, BattleUnit* opponent);

// Ballistas: trap entries of kind 1.
bool IsBallistaEntry(const TrapEntry* entry);
int GetBallistaUses(const TrapEntry* entry);  // 0 when not a ballista
TrapEntry* GetBallistaAt(int x, int y);       // the one there with uses left
int GetBallistaItemAt(int x, int y);          // uses << 8 | kind; 0 when none or empty
int GetBallistaItemOneUse(int x, int y);      // kind + 256; 0 when none
TrapEntry* AddBallistaEntry(int x, int y, int item);
void MountBallista(MapUnit* unit);
void UnmountBallista(MapUnit* unit);
