// The unit action menu and the lists it opens, and the summoners' table.
#pragma once

#include <cstdint>

#include "engine/ui/menu.h"

extern const MenuDef kUnitActionMenu;
extern const MenuDef kWeaponListMenu;
extern const MenuDef kBallistaListMenu;
extern const MenuDef kRingListMenu;
extern const MenuDef kStealListMenu;

// Who may summon whom.
struct SummonPair {
  uint8_t summoner;  // character
  uint8_t summoned;  // character
};

constexpr int kSummonPairCount = 3;
extern const SummonPair SummonPairTable[kSummonPairCount];
