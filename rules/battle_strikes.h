// Battle rounds: the strike list a battle is played out as, the scripted
// lists events supply, and the end-of-battle write-back to the units.
#pragma once

#include <cstdint>

#include "rules/battle_unit.h"

struct Proc;

void GenerateBattleRounds();
void ApplyScriptedBattleRounds();
void SetScriptedStrikeList(const uint8_t* script);  // little-endian 32-bit entries
bool CanFollowUpStrike(BattleUnit** faster, BattleUnit** slower);

void ClearStrikeList();
void AdvanceStrikeCursor();
void AppendEndStrike();  // the next entry becomes the end
int FirstStrikeSkillFlag();
bool DidBattleUnitWeaponBreak(const BattleUnit* unit);

void ApplyBattleResults();
void UpdateUnitFromBattle(MapUnit* unit, const BattleUnit* battleUnit);
void WriteBackActorBattleUnit();
void FinishItemEffectWithExp(Proc* proc);
void FinishStaffEffect(Proc* proc);
void StartBattleDisplay();
int GetBattleAnimationMode();  // 0..3
