#include "data/item_list_tables.h"

#include <array>

// Weapon type 8 and the types above 12 fall in no tab.
const ItemListTab kItemListTabTable[kItemListTabCount] = {
    {0, 0},   // 0
    {1, 1},   // 1
    {2, 2},   // 2
    {3, 3},   // 3
    {4, 4},   // 4
    {5, 5},   // 5
    {6, 6},   // 6
    {7, 7},   // 7
    {9, 12},  // 8
};
static_assert(std::size(kItemListTabTable) == 9);

const uint8_t kLinkArenaEligibleCharacters[kArenaRuledCharacterCount] = {
    0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // characters 30..44
};
static_assert(std::size(kLinkArenaEligibleCharacters) == 15);
