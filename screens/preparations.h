// The preparations screen before a chapter's battle.
#pragma once

#include "engine/core/proc.h"

// Its process script ("SALLYCURSOR"); event command 0x3E starts it as a
// blocking child of the event.
extern const ProcCommand kSallyCursorScript[];

// Whether the character may be moved on the preparations map.
bool IsUnitFreeToSwap(int character);

// The preparations items screen as a blocking child of the parent. On the
// world map it reads the base menu's kind and stores the picked unit's
// character in the base menu (0 when the player leaves).
Proc* StartPrepItems(Proc* parent);

// Ends the preparations: the records of who went out, the units kept on an
// extra map, and "SALLYCURSOR" ends so that the event script goes on.
void FinishPreparations();
// The save-slot picker under the parent, for a save during preparations.
void StartPrepSave(Proc* parent);
