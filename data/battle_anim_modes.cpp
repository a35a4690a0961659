/*
 * Gives, by animation mode, the script sections and priorities of an instance's two layers, and by
 * distance mode, the standby animation and the units' positions.
 */
#include "data/battle_anim_modes.h"

#include <array>

// Rows must keep the order of AnimMode, which indexes them. Only the two near attack modes have a
// section for the second layer.
const AnimModeRow kAnimModeTable[kAnimModeCount] = {
    {0, 100, 1, 60},                   // kAnimModeAttackNear
    {2, 100, 3, 60},                   // kAnimModeCriticalNear
    {4, 100, kAnimSectionEmpty, 60},   // kAnimModeAttackFar
    {5, 100, kAnimSectionEmpty, 60},   // kAnimModeCriticalFar
    {6, 40, kAnimSectionEmpty, 40},    // kAnimModeDodgeNear
    {7, 40, kAnimSectionEmpty, 40},    // kAnimModeDodgeFar
    {8, 80, kAnimSectionEmpty, 40},    // kAnimModeStandbyNear
    {9, 80, kAnimSectionEmpty, 40},    // kAnimModeStandby
    {10, 80, kAnimSectionEmpty, 40},   // kAnimModeStandbyFar
    {11, 100, kAnimSectionEmpty, 40},  // kAnimModeAttackNoHit
};
static_assert(std::size(kAnimModeTable) == kAnimModeCount);

// Columns: distance modes 0..4.
const uint8_t kStandbyModeTable[kBattleDistanceModes] = {
    kAnimModeStandbyNear, kAnimModeStandbyFar,  kAnimModeStandbyFar,
    kAnimModeStandbyNear, kAnimModeStandbyNear,
};
static_assert(std::size(kStandbyModeTable) == kBattleDistanceModes);

// The left unit stands at leftX - leftShift: 68 - 32 = 36 at middle distance and 68 - 240 = -172,
// off screen, at far distance.
const BattleAnimPosition kBattleAnimPositions[kBattleDistanceModes] = {
    {92, 148, 0},    // near
    {68, 172, 32},   // middle
    {68, 172, 240},  // far
    {120, 120, 0},   // one side animated
    {92, 148, 0},    // one-sided
};
static_assert(std::size(kBattleAnimPositions) == kBattleDistanceModes);
