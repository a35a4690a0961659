// The item and staff lists that hang off the unit action menu.
#pragma once

struct MapUnit;

void OpenItemList(MapUnit* unit);   // with the unit's portrait
void OpenStaffList(MapUnit* unit);  // with the unit's portrait
void StartItemUse(MapUnit* unit, int item);
