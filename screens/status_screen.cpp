#include "screens/status_screen.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the status screen; it shows no unit.
const MapUnit* StatusScreenUnit() {
  NotBuilt("status screen", "StatusScreenUnit");
  return nullptr;
}

// NOT BUILT YET: the status screen does not open.
void OpenUnitStatusScreen(MapUnit*, Proc*) { NotBuilt("status screen", "OpenUnitStatusScreen"); }
// NOT BUILT YET: the status screen's unit filter.
void SetStatusScreenUnitFilter(int filter) {
  NotBuilt("status screen", "SetStatusScreenUnitFilter", {filter});
}
// NOT BUILT YET: the status screen does not open; no unit was shown.
MapUnit* GetStatusScreenLastUnit() {
  NotBuilt("status screen", "GetStatusScreenLastUnit");
  return nullptr;
}
// NOT BUILT YET: the status screen's last unit is not kept.
void SetStatusScreenLastUnit(int id) { NotBuilt("status screen", "SetStatusScreenLastUnit", {id}); }
