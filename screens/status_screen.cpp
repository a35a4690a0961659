#include "screens/status_screen.h"

// NOT BUILT YET: the status screen; it shows no unit.
const MapUnit* StatusScreenUnit() { return nullptr; }

// NOT BUILT YET: the status screen does not open; no unit was shown.
void OpenUnitStatusScreen(MapUnit*, Proc*) {}
void SetStatusScreenUnitFilter(int) {}
MapUnit* GetStatusScreenLastUnit() { return nullptr; }
