// The battle map's player phase.
#pragma once

struct Proc;

void ForceDestinationConfirm();  // confirms the chosen destination from an event

// Per-frame routines of the "E_PLAYERPHASE" process: the cursor moving
// freely, and the player choosing the selected unit's destination. Others
// tell the phase's state by comparing the installed routine with these.
void PlayerPhaseIdleRoutine(Proc* proc);
void PlayerPhaseChooseDestination(Proc* proc);

struct MapUnit;

// The player phase jumps to its unit-selected step with this unit.
void PlayerPhaseSelectUnitByEvent(MapUnit* unit);
