// The unit action menu that opens where a unit's move ends.
#pragma once

#include "engine/ui/menu.h"

// Opens on the side of the screen away from the cursor.
void OpenActionMenu();

// onCancel of the lists the action menu opens: back to the action menu.
MenuAction CancelToActionMenuFromList(MenuProc* menu, MenuItemProc* item);
