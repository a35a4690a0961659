// One renderer for the item rows of every item screen: the icon, the name,
// the uses (or uses/max), dashes for unbreakable items, an optional price,
// greyed by the descriptor's rule.
#pragma once

#include <cstdint>

struct MapUnit;
struct TextLine;

enum ItemRowGreyRule : uint8_t {
  kItemRowNeverGrey,
  kItemRowGreyUnusable,                // UnitMayUseItem refuses; no unit: usable
  kItemRowGreyNotUsableOutsideBattle,  // IsItemUsableOutsideBattle refuses; no unit: usable
};

struct ItemRowsDesc {
  int8_t iconColumn;   // tile column; negative: none
  int8_t nameColumn;   // where the text line is put
  int8_t usesColumn;   // right end of the uses, counted from the name column; negative: none
  int8_t maxColumn;    // right end of the maximum ("uses/max"); negative: uses alone
  int8_t priceColumn;  // right end of a price; negative: none
  uint8_t greyRule;    // ItemRowGreyRule
  uint8_t iconPalette;
  uint8_t nameColor, nameGreyColor;
  uint8_t usesColor, usesGreyColor;
};

// The standard unit panel: icon, name, uses right-aligned at column 11.
extern const ItemRowsDesc kUnitItemRowsDesc;

// One row at map (two tile rows), drawn through `line`; a price below 0
// draws none.
void DrawItemRow(const ItemRowsDesc* desc, TextLine* line, uint16_t* map, const MapUnit* unit, int item,
                 int price = -1);
// The unit's items, one row of 16 pixels each; empty slots cleared.
void DrawUnitItemRowsWith(const ItemRowsDesc* desc, TextLine* lines, uint16_t* map, const MapUnit* unit);

// The unit panel of the item screens: a 12 x 10 tile block at map cleared,
// then the unit's items, greyed when the unit may not use them, or with
// `usableOutsideBattle` when they cannot be used outside battle.
void DrawUnitItemRows(uint16_t* map, TextLine* lines, const MapUnit* unit, bool usableOutsideBattle);
// Only the icons of the panel, after the icon slots were reset.
void DrawUnitItemIcons(uint16_t* map, const MapUnit* unit);
