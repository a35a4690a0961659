/*
 * Holds one pulse: six frames up to level 16, then a slower fall.
 */
#include "data/weapon_icon_flash_table.h"

#include <array>

const WeaponIconFlashFrame kWeaponIconFlashFrames[] = {
    {0, 1}, {4, 2}, {7, 1}, {10, 1}, {13, 1}, {16, 2}, {13, 3}, {10, 3}, {7, 4}, {4, 5}, {0, 9},
};
static_assert(std::size(kWeaponIconFlashFrames) == kWeaponIconFlashFrameCount);
