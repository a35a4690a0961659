// The inventory-full screen: a unit given a sixth item chooses which of the
// six to give up, to the convoy or thrown away; the item stat window beside
// it (also used by the item menus); and the small item sparkle.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

struct MapUnit;
struct MenuDef;

constexpr int kDiscardNewItemRow = 5;  // the menus' row of the item that did not fit
constexpr int kConvoyCapacity = 100;   // the convoy menu opens below this count
constexpr int kItemStatWindowLines = 3;
constexpr int kItemStatLineTiles = 12;  // each line's room: the window's inside

// The item stat window proc's user area. The baseline it compares against
// (attack, hit, avoid, critical) lives in gBattleTarget.
struct ItemStatWindowProc {
  MapUnit* unit;
  uint8_t column;
  uint8_t row;
  uint8_t iconBank;
  int8_t activeWeaponSlot;  // negative when the unit has none
  TextLine lines[kItemStatWindowLines];
  uint8_t visible;
};

extern uint8_t DiscardConvoyCount;  // the convoy's item count when the menu opened
extern const ProcCommand kItemDiscardScript[];
extern const ProcCommand kItemStatWindowScript[];
extern const MenuDef ConvoyDiscardMenu;
extern const MenuDef ThrowAwayMenu;

// Gives the unit the item; when all five slots are used, opens the screen
// as a blocking child of the parent.
void StartItemDiscard(MapUnit* unit, int item, Proc* parent);

void StartItemStatWindow(Proc* parent, MapUnit* unit, int column, int row);  // once
void DrawDiscardItemStats(int row);  // rows 0-4 the unit's items, 5 the new one, else none
void EndItemStatWindow();

// The sparkle over a tile, as a blocking child.
void StartItemSparkle(Proc* parent, int x, int y);
