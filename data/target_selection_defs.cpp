#include "data/target_selection_defs.h"

#include "mapplay/menus/item_menus.h"
#include "mapplay/menus/unit_action_menu.h"

// Columns: onStart, onEnd, onStartLinked, onSwitchIn, onSwitchOut, onSelect,
// onCancel, onHelp.
const TargetSelectionTemplate kTargetSelectionDefs[kTargetSelectionDefCount] = {
    {HostileStaffTargetSelStart, nullptr, nullptr, HostileStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
     CancelToActionMenuWithCamera, nullptr},  // 0 HostileStaffTargetSel
    {BarrierStaffTargetSelStart, nullptr, nullptr, BarrierStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
     CancelToActionMenu, nullptr},  // 1 BarrierStaffTargetSel
    {CureStaffTargetSelStart, nullptr, nullptr, CureStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
     CancelToActionMenu, nullptr},  // 2 CureStaffTargetSel
    {HealStaffTargetSelStart, nullptr, nullptr, HealStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
     CancelToActionMenuWithCamera, nullptr},  // 3 HealStaffTargetSel
    {RefreshTargetSelStart, nullptr, nullptr, RefreshTargetSelSwitchIn, nullptr, RefreshTargetSelSelect,
     CancelToActionMenu, nullptr},  // 4 RefreshTargetSel
    {nullptr, StaffTargetSelEnd, nullptr, nullptr, nullptr, nullptr, CancelToActionMenu,
     nullptr},  // 5 StaffTileTargetSel
    {StaffUnitTargetSelStart, StaffTargetSelEnd, nullptr, StaffUnitTargetSelSwitchIn, nullptr, nullptr,
     CancelToActionMenuWithCamera, nullptr},  // 6 StaffUnitTargetSel
    {StealTargetSelStart, nullptr, nullptr, StealTargetSelSwitchIn, nullptr, StealTargetSelSelect,
     CancelToActionMenu, nullptr},  // 7 StealTargetSel
    {SummonTargetSelStart, nullptr, nullptr, nullptr, nullptr, SummonTargetSelSelect, CancelToActionMenu,
     nullptr},  // 8 SummonTargetSel
    {UnlockTargetSelStart, nullptr, nullptr, nullptr, nullptr, UnlockTargetSelSelect, CancelToActionMenu,
     nullptr},  // 9 UnlockTargetSel
    {SupportTargetSelStart, nullptr, nullptr, SupportTargetSelSwitchIn, nullptr, SupportTargetSelSelect,
     CancelToActionMenu, nullptr},  // 10 SupportTargetSel
    {TalkTargetSelStart, nullptr, nullptr, TalkTargetSelSwitchIn, nullptr, TalkTargetSelSelect,
     CancelToActionMenu, nullptr},  // 11 TalkTargetSel
    {RepairTargetSelStart, nullptr, nullptr, RepairTargetSelSwitchIn, nullptr, RepairTargetSelSelect,
     CancelToActionMenu, nullptr},  // 12 RepairTargetSel
    {TradeTargetSelStart, nullptr, nullptr, TradeTargetSelSwitchIn, nullptr, TradeTargetSelSelect,
     CancelToActionMenu, nullptr},  // 13 TradeTargetSel
    {AttackTargetSelStart, AttackTargetSelEnd, nullptr, AttackTargetSelSwitchIn, nullptr,
     AttackTargetSelSelect, AttackTargetSelCancel, AttackTargetSelHelp},  // 14 AttackTargetSel
    {GiveTargetSelStart, nullptr, nullptr, GiveTargetSelSwitchIn, nullptr, GiveTargetSelSelect,
     CancelToActionMenu, nullptr},  // 15 GiveTargetSel
    {TakeTargetSelStart, nullptr, nullptr, TakeTargetSelSwitchIn, nullptr, TakeTargetSelSelect,
     CancelToActionMenu, nullptr},  // 16 TakeTargetSel
    {DropTargetSelStart, nullptr, nullptr, nullptr, nullptr, DropTargetSelSelect, CancelToActionMenu,
     nullptr},  // 17 DropTargetSel
    {RescueTargetSelStart, nullptr, nullptr, RescueTargetSelSwitchIn, nullptr, RescueTargetSelSelect,
     CancelToActionMenu, RescueTargetSelHelp},  // 18 RescueTargetSel
};
