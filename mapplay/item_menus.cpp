#include "mapplay/item_menus.h"

// NOT BUILT YET: the item list; nothing opens.
void OpenItemList(MapUnit*) {}

// NOT BUILT YET: the staff list; nothing opens.
void OpenStaffList(MapUnit*) {}

// NOT BUILT YET: item uses; nothing starts.
void StartItemUse(MapUnit*, int) {}
