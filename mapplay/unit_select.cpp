#include "mapplay/unit_select.h"

// NOT BUILT YET: the cursor and selection rules; nothing moves, nothing is selectable.
void MovePlayerCursorByKeys() {}
int UnitSelectKind(const MapUnit*) { return kSelectNone; }
bool IsRegularClassUnit(const MapUnit*) { return true; }
void SelectNextUnitFromTile() {}
