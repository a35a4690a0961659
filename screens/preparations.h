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

// The party item list's remembered tab while preparations run, kept by the
// preparations main menu.
int GetPrepMenuItemListTab();
void SetPrepMenuItemListTab(int tab);

// The convoy screen's remembered tab while preparations run, kept by the
// preparations main menu.
int GetPrepMenuConvoyTab();
void SetPrepMenuConvoyTab(int tab);
