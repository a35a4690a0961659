// The unit action menu that opens where a unit's move ends.
#pragma once

#include "engine/ui/menu.h"

struct Proc;

// Opens on the side of the screen away from the cursor.
void OpenActionMenu();

// The common cancels of the target selections: back to the action menu,
// the second after bringing the active unit into view.
MenuAction CancelToActionMenu(Proc* proc, TargetCandidate* candidate);
MenuAction CancelToActionMenuWithCamera(Proc* proc, TargetCandidate* candidate);

// The target selections' callbacks of the unit's commands.
void RefreshTargetSelStart(Proc* proc);
void RefreshTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction RefreshTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void StealTargetSelStart(Proc* proc);
void StealTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction StealTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void SummonTargetSelStart(Proc* proc);
MenuAction SummonTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void UnlockTargetSelStart(Proc* proc);
MenuAction UnlockTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void SupportTargetSelStart(Proc* proc);
void SupportTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction SupportTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void TalkTargetSelStart(Proc* proc);
void TalkTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction TalkTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void TradeTargetSelStart(Proc* proc);
void TradeTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction TradeTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void AttackTargetSelStart(Proc* proc);
void AttackTargetSelEnd(Proc* proc);
void AttackTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction AttackTargetSelSelect(Proc* proc, TargetCandidate* candidate);
MenuAction AttackTargetSelCancel(Proc* proc, TargetCandidate* candidate);
MenuAction AttackTargetSelHelp(Proc* proc, TargetCandidate* candidate);
void GiveTargetSelStart(Proc* proc);
void GiveTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction GiveTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void TakeTargetSelStart(Proc* proc);
void TakeTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction TakeTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void DropTargetSelStart(Proc* proc);
MenuAction DropTargetSelSelect(Proc* proc, TargetCandidate* candidate);
void RescueTargetSelStart(Proc* proc);
void RescueTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction RescueTargetSelSelect(Proc* proc, TargetCandidate* candidate);
MenuAction RescueTargetSelHelp(Proc* proc, TargetCandidate* candidate);
// onCancel of the lists the action menu opens: back to the action menu.
MenuAction CancelToActionMenuFromList(MenuProc* menu, MenuItemProc* item);
