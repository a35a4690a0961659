#include "screens/save_menu.h"

// NOT BUILT YET: the save-file menu; no slot records anything.
const char* GetSaveSlotLocationName() { return nullptr; }
int GetSaveSlotLeaderLevel() { return -1; }

// NOT BUILT YET: the save-slot picker; nothing is shown.
void StartSaveSlotPicker(Proc* parent) { (void)parent; }
