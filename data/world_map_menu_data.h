// The world map's two menus: the world-map menu that A opens on empty
// ground and the node menu that A opens on the lord's node.
#pragma once

#include "engine/ui/menu.h"

extern const MenuDef kWorldMapFieldMenu;
extern const MenuDef kWorldMapNodeMenu;

constexpr int kWorldMapFieldMenuItemCount = 5;
constexpr int kWorldMapNodeMenuItemCount = 4;
