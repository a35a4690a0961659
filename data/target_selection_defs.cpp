#include "data/target_selection_defs.h"

// NOT BUILT YET: the definitions' callbacks; every slot is empty.
const TargetSelectionTemplate RefreshTargetSel = {};
const TargetSelectionTemplate StealTargetSel = {};
const TargetSelectionTemplate SummonTargetSel = {};
const TargetSelectionTemplate UnlockTargetSel = {};
const TargetSelectionTemplate SupportTargetSel = {};
const TargetSelectionTemplate TalkTargetSel = {};
const TargetSelectionTemplate TradeTargetSel = {};
const TargetSelectionTemplate AttackTargetSel = {};
const TargetSelectionTemplate GiveTargetSel = {};
const TargetSelectionTemplate TakeTargetSel = {};
const TargetSelectionTemplate DropTargetSel = {};
const TargetSelectionTemplate RescueTargetSel = {};
