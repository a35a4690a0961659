// The item and staff menus that hang off the unit action menu, and the
// staff target selections' callbacks.
#pragma once

#include "engine/ui/menu.h"

struct Proc;

// The staff on the candidate unit (action 3); the select of the staff
// selections, and their override where a unit is chosen.
MenuAction StaffUnitChosen(Proc* proc, TargetCandidate* candidate);

void HostileStaffTargetSelStart(Proc* proc);
void HostileStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void BarrierStaffTargetSelStart(Proc* proc);
void BarrierStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void CureStaffTargetSelStart(Proc* proc);
void CureStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void HealStaffTargetSelStart(Proc* proc);
void HealStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void StaffTargetSelEnd(Proc* proc);  // the help box and the text layers cleared
void StaffUnitTargetSelStart(Proc* proc);
void StaffUnitTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void RepairTargetSelStart(Proc* proc);
void RepairTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction RepairTargetSelSelect(Proc* proc, TargetCandidate* candidate);
