// The player phase from the end of a unit's move to the end of its action:
// the action menu's opening, carrying out the chosen action, the events that
// follow it, and moving again where the class allows.
#pragma once

struct Proc;

// A routine that runs once: the unit stands on its destination and the
// action menu opens (unless the move was cut short).
void PlayerPhaseOpenActionMenu(Proc* proc);
// Steps of carrying out the action; each continues the script when it
// answers non-zero and waits a frame otherwise.
int PlayerPhaseHandleAction(Proc* proc);
int RunAfterActionEvents(Proc* proc);
int ScrollToActiveUnit(Proc* proc);
void PlayerPhaseFinishAction(Proc* proc);
// Back from the status screen to the destination choice.
void ReturnToDestinationChoice(Proc* proc);
