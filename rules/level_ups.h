// Experience, level-ups, weapon experience and promotion. Results stay in
// the battle records until the end-of-battle write-back.
#pragma once

#include <cstdint>

#include "rules/battle_unit.h"

// The level cap, and the experience byte of a unit that gains none.
constexpr int kMaxLevel = 20;
constexpr uint8_t kNoExp = 255;

int GrowthRoll(int growth);  // growth / 100, plus one on a roll of growth mod 100
int ComputeBattleExperience(const BattleUnit* unit, const BattleUnit* opponent);  // 0..100
int ComputeKillBonus(const BattleUnit* unit, const BattleUnit* opponent);
void CheckBattleUnitLevelUp(BattleUnit* unit);
void ClampLevelUpGains(const MapUnit* unit, BattleUnit* battleUnit);
// Battle experience for both records, then their level-ups.
void AwardBattleExperience();
void ApplyArenaBattleExperience();
void ApplyStaffExperience();
int ScaledGrowthRoll(int growth, int levels);
int ComputeNewWeaponExp(const BattleUnit* unit);  // -1: none earned
bool HasWeaponRankUp(const BattleUnit* unit);
void WriteArenaResultToUnit(MapUnit* unit, const BattleUnit* battleUnit);
void PromoteUnit(MapUnit* unit);
void PromoteUnitToClass(MapUnit* unit, int klass);
void ComputeBattleUnitStatGains(BattleUnit* record, const BattleUnit* other);
