// The battle map's target selection definitions.
#pragma once

#include "engine/ui/menu.h"

extern const TargetSelectionTemplate RefreshTargetSel;
extern const TargetSelectionTemplate StealTargetSel;
extern const TargetSelectionTemplate SummonTargetSel;
extern const TargetSelectionTemplate UnlockTargetSel;
extern const TargetSelectionTemplate SupportTargetSel;
extern const TargetSelectionTemplate TalkTargetSel;
extern const TargetSelectionTemplate TradeTargetSel;
extern const TargetSelectionTemplate AttackTargetSel;
extern const TargetSelectionTemplate GiveTargetSel;
extern const TargetSelectionTemplate TakeTargetSel;
extern const TargetSelectionTemplate DropTargetSel;
extern const TargetSelectionTemplate RescueTargetSel;
