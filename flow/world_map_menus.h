// The world map's menus: the world-map menu (unit list, status, guide,
// options, save) and the node menu (the lord's node's shops and the item
// management). Their items only send the world-map main process to the
// label of the screen; the main process does the rest.
#pragma once

#include "engine/ui/menu.h"

struct Proc;

// Both hide the cursor, set up the menus' font and open the menu as a
// blocking child of the main process. The node menu stands on the side of
// the screen away from the cursor and opens on the item chosen last.
void OpenWorldMapFieldMenu(Proc* main);
void OpenWorldMapNodeMenu(Proc* main);

// Where the node menu opens: column 19 while the cursor's screen x is
// below 152, else column 1.
int WorldMapNodeMenuColumn();

// The menus' callbacks.
void RequestWorldMapMenuLayer(MenuProc* menu);  // on init: BG0's map uploaded
void EndWorldMapMenu(MenuProc* menu);           // on end: the text layers cleared
MenuAction CancelWorldMapFieldMenu(MenuProc* menu, MenuItemProc* item);
MenuAction CancelWorldMapNodeMenu(MenuProc* menu, MenuItemProc* item);  // also forgets the choice
uint8_t WorldMapMenuGuideAvailability(const MenuItemDef* item, int index);
void DrawGuideMenuItem(MenuProc* menu, MenuItemProc* item);
MenuAction WorldMapMenuUnitList(MenuProc* menu, MenuItemProc* item);
MenuAction WorldMapMenuStatus(MenuProc* menu, MenuItemProc* item);
MenuAction WorldMapMenuGuide(MenuProc* menu, MenuItemProc* item);
MenuAction WorldMapMenuOptions(MenuProc* menu, MenuItemProc* item);
MenuAction WorldMapMenuSave(MenuProc* menu, MenuItemProc* item);
uint8_t NodeMenuArmoryAvailability(const MenuItemDef* item, int index);
uint8_t NodeMenuVendorAvailability(const MenuItemDef* item, int index);
uint8_t NodeMenuSecretShopAvailability(const MenuItemDef* item, int index);
MenuAction NodeMenuArmory(MenuProc* menu, MenuItemProc* item);
MenuAction NodeMenuVendor(MenuProc* menu, MenuItemProc* item);
MenuAction NodeMenuSecretShop(MenuProc* menu, MenuItemProc* item);
MenuAction NodeMenuItems(MenuProc* menu, MenuItemProc* item);
