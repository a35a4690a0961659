// Sides: which units are friends, whose phase it is and how many units of a
// side can still act.
#pragma once

#include <cstdint>

struct MapUnit;

// State bits of units that cannot act: acted, dead, undeployed, carried,
// 0x80 and gone.
constexpr uint32_t kUnitCannotAct = 0x100AE;
// Ability of units that never count as able to act.
constexpr uint32_t kAbilityNeverActs = 0x100000;

bool AreUnitsAllied(int a, int b);  // bit 7 of both ids equal
bool IsSameFaction(int a, int b);   // bits 6..7 equal
int GetPhaseFaction();              // 0x80 in the enemy phase, else 0
int GetOpposingSideBase();          // 0x80 unless the enemy phase runs
int CountActiveUnitsInFaction(int base);
int CountUnitsWithStateClear(int base, uint32_t mask);
