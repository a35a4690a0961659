// A unit's five-slot inventory. Slot 0 is the front and the items never
// have a gap: every empty slot follows the last item.
#pragma once

struct MapUnit;

bool GiveItemToUnit(MapUnit* unit, int item);  // false (nothing changed) when all five are used
void TakeItemFromSlot(MapUnit* unit, int slot);
void CompactInventory(MapUnit* unit);
void UseUpItemSlot(MapUnit* unit, int slot);  // one use; a used-up item leaves
int UnitItemCount(const MapUnit* unit);
bool UnitCarriesItem(const MapUnit* unit, int kind);  // by kind, whatever the uses
int UnitLastItem(const MapUnit* unit);                // 0 for an empty inventory
