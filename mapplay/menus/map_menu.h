// The map menu that the idle cursor opens on an empty tile.
#pragma once

#include "engine/ui/menu.h"

void OpenMapMenu(int column);  // text column of the menu's left edge

// A menu over a map (the battle map, the arena's, the world map) holds its
// hand in its own window: the frame reaches kHandColumns columns further
// left (not past the screen's left edge), its words and their room where
// they were. Called as it opens, before its first drawing.
constexpr int kHandColumns = 2;
void HoldHandInWindow(MenuProc* menu);

// Its entries' callbacks.
uint8_t MapMenuGuideAvailability(const MenuItemDef* item, int index);
uint8_t MapMenuRecordsAvailability(const MenuItemDef* item, int index);
uint8_t MapMenuRetreatAvailability(const MenuItemDef* item, int index);
uint8_t MapMenuSuspendAvailability(const MenuItemDef* item, int index);
void DrawMapMenuGuide(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuUnitList(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuStatus(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuGuide(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuRecords(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuOptions(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuRetreat(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuSuspend(MenuProc* menu, MenuItemProc* item);
MenuAction MapMenuEnd(MenuProc* menu, MenuItemProc* item);
