#include "mapplay/item_menus.h"

// NOT BUILT YET: the staff target selections' callbacks; they do nothing
// and answer 0.
MenuAction StaffUnitChosen(Proc*, TargetCandidate*) { return 0; }
void HostileStaffTargetSelStart(Proc*) {}
void HostileStaffTargetSelSwitchIn(Proc*, TargetCandidate*) {}
void BarrierStaffTargetSelStart(Proc*) {}
void BarrierStaffTargetSelSwitchIn(Proc*, TargetCandidate*) {}
void CureStaffTargetSelStart(Proc*) {}
void CureStaffTargetSelSwitchIn(Proc*, TargetCandidate*) {}
void HealStaffTargetSelStart(Proc*) {}
void HealStaffTargetSelSwitchIn(Proc*, TargetCandidate*) {}
void StaffTargetSelEnd(Proc*) {}
void StaffUnitTargetSelStart(Proc*) {}
void StaffUnitTargetSelSwitchIn(Proc*, TargetCandidate*) {}
void RepairTargetSelStart(Proc*) {}
void RepairTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction RepairTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
