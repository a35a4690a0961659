// Story routines that event scripts call by console address, and the route
// menu one of them opens.
#pragma once

#include <cstdint>

#include "engine/ui/menu.h"

struct Proc;

void HideNonLordPlayerUnits(Proc* proc);
void RestorePlayerUnitsAfterSplit(Proc* proc);
void OpenRouteChoiceMenu(Proc* proc);
void BoostRouteLord(Proc* proc);
void PrepareEventEnemyWave(Proc* proc);

// True when an enemy unit (slots 129-191) has a character and is not dead.
bool HasLivingEnemy();

// The route menu: two items, each setting the route byte and slot C.
extern const MenuDef kRouteChoiceMenu;
void DrawRouteChoiceItem(MenuProc* menu, MenuItemProc* item);
MenuAction ChooseRouteA(MenuProc* menu, MenuItemProc* item);
MenuAction ChooseRouteB(MenuProc* menu, MenuItemProc* item);

// The enemy wave's working area in internal work RAM: the group index, four
// one-point paths and four unit definitions that command 0x2C loads from
// kEnemyWaveDefinitions, ended by a 0 byte.
constexpr uint32_t kEnemyWaveGroupIndex = 0x03001CC0;
constexpr uint32_t kEnemyWavePaths = 0x03001CC8;        // 4 x 8 bytes
constexpr uint32_t kEnemyWaveDefinitions = 0x03001CE8;  // 4 x 20 bytes and the terminator
constexpr int kEnemyWaveUnits = 4;
