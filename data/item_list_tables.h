// The item list's tabs by weapon type, and which characters may join a
// link-arena team.
#pragma once

#include <cstdint>

constexpr int kItemListTabCount = 9;

struct ItemListTab {
  uint8_t lowestType;
  uint8_t highestType;
};
extern const ItemListTab kItemListTabTable[kItemListTabCount];

// Characters kFirstArenaRuledCharacter onwards, one flag each; characters
// outside the table are eligible.
constexpr int kFirstArenaRuledCharacter = 30;
constexpr int kArenaRuledCharacterCount = 15;
extern const uint8_t kLinkArenaEligibleCharacters[kArenaRuledCharacterCount];
