#include "mapplay/item_gain_popup.h"

#include "mapplay/item_discard.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

namespace {

constexpr uint32_t kUnitDropsLastItem = 0x1000;

}  // namespace

bool IsGoldItemKind(int kind) { return (kind >= 154 && kind <= 160) || kind == 184 || kind == 185; }

// NOT BUILT YET: the popups; the gold is given at once and the item goes
// straight to the unit or, into a full inventory, through the discard screen.
void StartItemGainPopup(MapUnit* unit, int item, Proc* parent) {
  if (IsGoldItemKind(ItemIndexOf(item))) {
    if ((unit->id & kSideMask) == kSidePlayer) SetPartyGold(GetPartyGold() + ItemSaleWorth(item));
    return;
  }
  if ((unit->id & kSideMask) == kSideEnemy) unit->state |= kUnitDropsLastItem;
  StartItemDiscard(unit, item, parent);
}

// NOT BUILT YET: the item-received popup; the item with full uses goes
// straight to the unit or, into a full inventory, through the discard screen.
void StartItemReceivedPopup(Proc* parent, MapUnit* unit, int item) {
  if ((unit->id & kSideMask) == kSideEnemy) unit->state |= kUnitDropsLastItem;
  StartItemDiscard(unit, ItemWithFullUses(ItemIndexOf(item)), parent);
}

// NOT BUILT YET: the gold popup; a player unit's party gets the gold at once.
void StartGoldReceivedPopup(Proc*, MapUnit* unit, int amount) {
  if ((unit->id & kSideMask) == kSidePlayer) SetPartyGold(GetPartyGold() + amount);
}
