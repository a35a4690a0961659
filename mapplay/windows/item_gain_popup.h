// The popups a unit gets an item or gold through.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// Gold items become gold (for a player unit), other items go to the unit.
void StartItemGainPopup(MapUnit* unit, int item, Proc* parent);
bool IsGoldItemKind(int kind);  // kinds 154..160, 184 and 185

// The item-received proc: the popup, then the item at full uses into the
// inventory (or the inventory-full screen). Its parent is a proc (blocking
// child), null (tree 3) or a tree number 1..7.
struct ItemReceivedProc {
  MapUnit* unit;
  int32_t item;
};
extern const ProcCommand kItemReceivedScript[];
void StartItemReceivedPopup(Proc* parent, MapUnit* unit, int item);    // an enemy will drop it
void StartGoldReceivedPopup(Proc* parent, MapUnit* unit, int amount);  // gold only for a player unit
