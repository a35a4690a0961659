// Item records and item queries.
#pragma once

#include <cstdint>

// An item kind's record in the ROM (36 bytes).
struct ItemSheet {
  uint16_t nameTextId;
  uint16_t descriptionTextId;
  uint16_t useTextId;
  uint8_t unknown6;
  uint8_t weaponType;
  uint32_t attributes;
  uint32_t statBonuses;    // ROM address, 0 = none
  uint32_t effectiveness;  // ROM address, 0 = none
  uint8_t maxUses;
  uint8_t might;
  uint8_t hit;
  uint8_t weight;
  uint8_t critical;
  uint8_t range;
  uint16_t costPerUse;
  uint8_t requiredRank;
  uint8_t iconId;
  uint8_t useEffect;
  uint8_t weaponEffect;
  uint8_t weaponExpGain;
  uint8_t altPrefixForms;  // bit per language: the item's prefix takes its alternative form
  uint8_t unknown34[2];
};
static_assert(sizeof(ItemSheet) == 36);

const ItemSheet* ItemSheetOf(int item);  // the low byte selects the kind
char* ItemNameText(int item);            // decoded, with the player-name code expanded
int ItemRankText(int item);              // message id of the rank the item requires
int ItemRangeText(int item);             // message id of its range
int WeaponTypeNameText(int type);        // message id

// The item prefixes of the languages that put one before an item's name.
char* PrefixItemArticleName(int item, int flag);  // the item's name behind its prefix
const char* ItemPrefixText(int item, int flag);   // the prefix alone
int ItemTakesAltPrefix(int item);                 // the alternative-form flag
void InsertPrefixText(char* string, const char* text, int item, int flag);  // null text: the prefix
