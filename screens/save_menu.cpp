#include "screens/save_menu.h"

// NOT BUILT YET: the save-file menu; no slot records anything.
const char* GetSaveSlotLocationName() { return nullptr; }
int GetSaveSlotLeaderLevel() { return -1; }
