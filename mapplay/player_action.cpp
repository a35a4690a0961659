#include "mapplay/player_action.h"

#include "engine/core/proc.h"

// NOT BUILT YET: the action steps; they pass straight through.
void PlayerPhaseOpenActionMenu(Proc* proc) { proc->routine = nullptr; }
int PlayerPhaseHandleAction(Proc*) { return 1; }
int RunAfterActionEvents(Proc*) { return 1; }
int ScrollToActiveUnit(Proc*) { return 1; }
void PlayerPhaseFinishAction(Proc*) {}
void ReturnToDestinationChoice(Proc*) {}
