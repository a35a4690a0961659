// Overrides of menu items by item id: events grey out, hide or answer items
// of the battle map's menus; the hidden ones go into suspend data.
#include "engine/ui/menu.h"
#include "port/core/log.h"

MenuOverrideEntry gMenuOverrides[kMenuOverrideCount];

namespace {

// The first entry of the kind for the item id, searching up to the first
// free entry.
const MenuOverrideEntry* FindOverride(int itemId, uint16_t kind) {
  for (const MenuOverrideEntry& entry : gMenuOverrides) {
    if (entry.kind == kMenuOverrideEnd) break;
    if (entry.kind == kind && entry.itemId == itemId) return &entry;
  }
  return nullptr;
}

}  // namespace

void ResetMenuOverrides() {
  for (MenuOverrideEntry& entry : gMenuOverrides) entry.kind = kMenuOverrideEnd;
}

void SetMenuOverride(int itemId, int kind, MenuOverrideCallback callback) {
  for (int i = 0; i < kMenuOverrideCount; ++i) {
    MenuOverrideEntry& entry = gMenuOverrides[i];
    if (entry.kind != kMenuOverrideEnd && (entry.kind != kind || entry.itemId != itemId)) continue;
    // The last entry stays free so that every search finds the end.
    if (entry.kind == kMenuOverrideEnd && i == kMenuOverrideCount - 1) break;
    entry = {static_cast<int16_t>(itemId), static_cast<uint16_t>(kind), callback};
    return;
  }
  LogWarning("menu overrides: all %d entries are in use; item %d is not overridden", kMenuOverrideCount - 1,
             itemId);
}

uint8_t CallMenuAvailabilityOverride(const MenuItemDef* item, int index) {
  const MenuOverrideEntry* entry = FindOverride(item->itemId, kMenuOverrideAvailability);
  return entry ? entry->callback.availability(item, index) : 0;
}

MenuAction CallMenuSelectOverride(MenuProc* menu, MenuItemProc* item) {
  const MenuOverrideEntry* entry = FindOverride(item->definition->itemId, kMenuOverrideSelect);
  return entry ? entry->callback.select(menu, item) : kMenuActionNone;
}

void SaveHiddenMenuItems(uint8_t* field) {
  for (int i = 0; i < kMenuOverrideCount; ++i) {
    const MenuOverrideEntry& entry = gMenuOverrides[i];
    const bool hidden =
        entry.kind == kMenuOverrideAvailability && entry.callback.availability == MenuItemHidden;
    field[i] = hidden ? static_cast<uint8_t>(entry.itemId) : 0;
  }
}

void LoadHiddenMenuItems(const uint8_t* field) {
  for (int i = 0; i < kMenuOverrideCount; ++i) {
    if (field[i] != 0) SetMenuOverride(field[i], kMenuOverrideAvailability, {.availability = MenuItemHidden});
  }
}
