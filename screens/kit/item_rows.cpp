// The item rows of the item screens.
#include "screens/kit/item_rows.h"

#include "engine/display/icons.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "mapplay/menus/item_menus.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSlotsPerUnit = kUnitItemSlots;
constexpr int kItemRowsMapStride = 32;

constexpr int kUnitPanelColumns = 12;
constexpr int kUnitPanelRows = 10;

bool Greyed(const ItemRowsDesc* desc, const MapUnit* unit, int item) {
  if (unit == nullptr) return false;
  switch (desc->greyRule) {
    case kItemRowGreyUnusable: return !UnitMayUseItem(unit, item);
    case kItemRowGreyNotUsableOutsideBattle: return !IsItemUsableOutsideBattle(unit, item);
    default: return false;
  }
}

ItemRowsDesc OutsideBattleRowsDesc() {
  ItemRowsDesc desc = kUnitItemRowsDesc;
  desc.greyRule = kItemRowGreyNotUsableOutsideBattle;
  return desc;
}

// Built at start-up from kUnitItemRowsDesc, which is defined further down. That works because the
// other descriptor has only constant initialisers and is filled in before any code runs; an
// initialiser needing a run-time call would leave zeros to be copied here.
const ItemRowsDesc kOutsideBattleItemRowsDesc = OutsideBattleRowsDesc();

}  // namespace

const ItemRowsDesc kUnitItemRowsDesc = {
    .iconColumn = 0,
    .nameColumn = 2,
    .usesColumn = 9,
    .maxColumn = -1,
    .priceColumn = -1,
    .greyRule = kItemRowGreyUnusable,
    .iconPalette = 4,
    .nameColor = 0,
    .nameGreyColor = 1,
    .usesColor = 2,
    .usesGreyColor = 1,
};

void DrawItemRow(const ItemRowsDesc* desc, TextLine* line, uint16_t* map, const MapUnit* unit, int item,
                 int price) {
  const bool grey = Greyed(desc, unit, item);
  if (desc->iconColumn >= 0) {
    // An empty slot passes -1 in place of an icon id. The shift puts the palette number in the top
    // four bits of a tile entry.
    DrawIcon(map + desc->iconColumn, item ? ItemIconId(item) : -1, desc->iconPalette << 12);
  }
  uint16_t* name = map + desc->nameColumn;
  // Cleared and put on the map even for an empty slot, so the previous name does not stay behind.
  ClearTextLine(line);
  if (item != 0) {
    SetTextColor(line, grey ? desc->nameGreyColor : desc->nameColor);
    // The name has the row up to the uses' first place where they follow
    // it: uses of one place leave it a column more than two.
    const int room =
        desc->usesColumn >= 0 ? NameRoomBeforeNumber(desc->usesColumn, ItemUsesLeft(item)) : 8 * line->width;
    DrawTextWithin(line, ItemNameText(item), room);
  }
  PutTextLineOnMap(line, name);
  if (item == 0) return;
  // The maximum and the price take this colour too, so greying affects the whole row.
  const int usesColor = grey ? desc->usesGreyColor : desc->usesColor;
  if (desc->usesColumn >= 0) PrintNumberOrDashes(name + desc->usesColumn, usesColor, ItemUsesLeft(item));
  if (desc->maxColumn >= 0) {
    // The slash stands one tile after the last digit of the uses, so a descriptor with a maximum
    // needs a valid uses column as well.
    PutSpecialGlyph(name + desc->usesColumn + 1, usesColor, kSlashGlyph);
    PrintNumberOrDashes(name + desc->maxColumn, usesColor, ItemMaxUses(item));
  }
  if (desc->priceColumn >= 0 && price >= 0) PrintNumber(name + desc->priceColumn, usesColor, price);
}

void DrawUnitItemRowsWith(const ItemRowsDesc* desc, TextLine* lines, uint16_t* map, const MapUnit* unit) {
  for (int slot = 0; slot < kSlotsPerUnit; ++slot) {
    const int item = unit ? unit->items[slot] : 0;
    // A row is two tile rows of 32 entries, so slot 3 starts 192 entries in. Without a unit every
    // slot is drawn as empty.
    DrawItemRow(desc, &lines[slot], map + 2 * kItemRowsMapStride * slot, unit, item);
  }
}

void DrawUnitItemRows(uint16_t* map, TextLine* lines, const MapUnit* unit, bool usableOutsideBattle) {
  // The block size is passed as width and height less one. Clearing first removes old numbers,
  // which DrawItemRow does not print over for an empty slot.
  FillTileBlock(map, kUnitPanelColumns - 1, kUnitPanelRows - 1, 0);
  DrawUnitItemRowsWith(usableOutsideBattle ? &kOutsideBattleItemRowsDesc : &kUnitItemRowsDesc, lines, map,
                       unit);
}

// Takes column and palette from the standard descriptor, so the icons land where DrawUnitItemRows
// puts them; names and uses are left alone.
void DrawUnitItemIcons(uint16_t* map, const MapUnit* unit) {
  for (int slot = 0; slot < kSlotsPerUnit; ++slot) {
    const int item = unit ? unit->items[slot] : 0;
    DrawIcon(map + 2 * kItemRowsMapStride * slot + kUnitItemRowsDesc.iconColumn, item ? ItemIconId(item) : -1,
             kUnitItemRowsDesc.iconPalette << 12);
  }
}
