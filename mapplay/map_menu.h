// The map menu that the idle cursor opens on an empty tile.
#pragma once

void OpenMapMenu(int column);  // text column of the menu's left edge
