/*
 * Changes an inventory in place: adding fills the first empty slot, and removal or wear ends in
 * CompactInventory, which closes the gap.
 */
#include "rules/unit_inventory.h"

#include "rules/items.h"
#include "rules/unit_table.h"

bool GiveItemToUnit(MapUnit* unit, int item) {
  for (uint16_t& slot : unit->items) {
    if (slot == 0) {
      slot = static_cast<uint16_t>(item);
      return true;
    }
  }
  return false;
}

void TakeItemFromSlot(MapUnit* unit, int slot) {
  unit->items[slot] = 0;
  CompactInventory(unit);
}

void CompactInventory(MapUnit* unit) {
  int to = 0;
  for (int from = 0; from < kUnitItemSlots; ++from) {
    // The write index never passes the read index, so no unread item is overwritten and order is
    // kept: A, 0, B, 0, C becomes A, B, C, 0, 0.
    if (unit->items[from]) unit->items[to++] = unit->items[from];
  }
  while (to < kUnitItemSlots) unit->items[to++] = 0;
}

void UseUpItemSlot(MapUnit* unit, int slot) {
  if (unit->items[slot] == 0) return;
  unit->items[slot] = static_cast<uint16_t>(ItemAfterOneUse(unit->items[slot]));
  CompactInventory(unit);
}

int UnitItemCount(const MapUnit* unit) {
  int count = 0;
  for (uint16_t item : unit->items) count += item ? 1 : 0;
  return count;
}

bool UnitCarriesItem(const MapUnit* unit, int kind) {
  for (uint16_t item : unit->items) {
    // Empty slots are skipped first, so they can't match kind 0.
    if (item && ItemIndexOf(item) == (kind & 0xFF)) return true;
  }
  return false;
}

int UnitLastItem(const MapUnit* unit) {
  for (int slot = kUnitItemSlots - 1; slot >= 0; --slot) {
    if (unit->items[slot]) return unit->items[slot];
  }
  return 0;
}
