// The target selections of the battle map, one definition per kind of
// target, in the order the game data holds them.
#pragma once

#include "engine/ui/menu.h"

constexpr int kTargetSelectionDefCount = 19;

extern const TargetSelectionTemplate kTargetSelectionDefs[kTargetSelectionDefCount];

// Each definition by name. Bound at compile time, so tables in other files
// may take their addresses before any start-up code runs.

inline constexpr const TargetSelectionTemplate& HostileStaffTargetSel =
    kTargetSelectionDefs[0];  // staves that weaken or hinder an enemy
inline constexpr const TargetSelectionTemplate& BarrierStaffTargetSel = kTargetSelectionDefs[1];
inline constexpr const TargetSelectionTemplate& CureStaffTargetSel = kTargetSelectionDefs[2];
inline constexpr const TargetSelectionTemplate& HealStaffTargetSel = kTargetSelectionDefs[3];
inline constexpr const TargetSelectionTemplate& RefreshTargetSel = kTargetSelectionDefs[4];  // play and dance
inline constexpr const TargetSelectionTemplate& StaffTileTargetSel =
    kTargetSelectionDefs[5];  // started with a select override
inline constexpr const TargetSelectionTemplate& StaffUnitTargetSel =
    kTargetSelectionDefs[6];  // started with a select override
inline constexpr const TargetSelectionTemplate& StealTargetSel = kTargetSelectionDefs[7];
inline constexpr const TargetSelectionTemplate& SummonTargetSel = kTargetSelectionDefs[8];
inline constexpr const TargetSelectionTemplate& UnlockTargetSel = kTargetSelectionDefs[9];
inline constexpr const TargetSelectionTemplate& SupportTargetSel = kTargetSelectionDefs[10];
inline constexpr const TargetSelectionTemplate& TalkTargetSel = kTargetSelectionDefs[11];
inline constexpr const TargetSelectionTemplate& RepairTargetSel = kTargetSelectionDefs[12];
inline constexpr const TargetSelectionTemplate& TradeTargetSel = kTargetSelectionDefs[13];
inline constexpr const TargetSelectionTemplate& AttackTargetSel =
    kTargetSelectionDefs[14];  // weapons and the ballista
inline constexpr const TargetSelectionTemplate& GiveTargetSel = kTargetSelectionDefs[15];
inline constexpr const TargetSelectionTemplate& TakeTargetSel = kTargetSelectionDefs[16];
inline constexpr const TargetSelectionTemplate& DropTargetSel = kTargetSelectionDefs[17];
inline constexpr const TargetSelectionTemplate& RescueTargetSel = kTargetSelectionDefs[18];
