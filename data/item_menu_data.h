// The menus of the item and staff commands and the map menu.
#pragma once

#include "engine/ui/menu.h"

extern const MenuDef kMapMenu;
extern const MenuDef kItemListMenu;
extern const MenuDef kItemSubMenu;
extern const MenuDef kDiscardQuestionMenu;
extern const MenuDef kStaffListMenu;
extern const MenuDef kRepairListMenu;
