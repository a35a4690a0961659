// The map animations of trap damage: one unit hit, a unit hit from the
// trap-list work list, and a hit that also sets a status. Each plays the
// strike list the trap's damage display has just written.
#pragma once

void BeginTrapDamageAnimForUnit();
void BeginTrapDamageAnimFromList();
void BeginTrapDamageAnimWithStatus();
