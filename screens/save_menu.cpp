#include "screens/save_menu.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the save-file menu; no slot records a location.
const char* GetSaveSlotLocationName() {
  NotBuilt("save menu", "GetSaveSlotLocationName");
  return nullptr;
}
// NOT BUILT YET: the save-file menu; no slot records a leader.
int GetSaveSlotLeaderLevel() { return NotBuiltAnswer("save menu", "GetSaveSlotLeaderLevel", -1); }

// NOT BUILT YET: the save-slot picker; nothing is shown.
void StartSaveSlotPicker(Proc* parent) { NotBuilt("save menu", "StartSaveSlotPicker", {parent != nullptr}); }
