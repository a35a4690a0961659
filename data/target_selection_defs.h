// The target selections of the battle map, one definition per kind of
// target, in the order the game data holds them.
#pragma once

#include "engine/ui/menu.h"

constexpr int kTargetSelectionDefCount = 19;

extern const TargetSelectionTemplate kTargetSelectionDefs[kTargetSelectionDefCount];

extern const TargetSelectionTemplate& HostileStaffTargetSel;  // staves that weaken or hinder an enemy
extern const TargetSelectionTemplate& BarrierStaffTargetSel;
extern const TargetSelectionTemplate& CureStaffTargetSel;
extern const TargetSelectionTemplate& HealStaffTargetSel;
extern const TargetSelectionTemplate& RefreshTargetSel;    // play and dance
extern const TargetSelectionTemplate& StaffTileTargetSel;  // started with a select override
extern const TargetSelectionTemplate& StaffUnitTargetSel;  // started with a select override
extern const TargetSelectionTemplate& StealTargetSel;
extern const TargetSelectionTemplate& SummonTargetSel;
extern const TargetSelectionTemplate& UnlockTargetSel;
extern const TargetSelectionTemplate& SupportTargetSel;
extern const TargetSelectionTemplate& TalkTargetSel;
extern const TargetSelectionTemplate& RepairTargetSel;
extern const TargetSelectionTemplate& TradeTargetSel;
extern const TargetSelectionTemplate& AttackTargetSel;  // weapons and the ballista
extern const TargetSelectionTemplate& GiveTargetSel;
extern const TargetSelectionTemplate& TakeTargetSel;
extern const TargetSelectionTemplate& DropTargetSel;
extern const TargetSelectionTemplate& RescueTargetSel;
