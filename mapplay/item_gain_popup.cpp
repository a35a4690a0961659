#include "mapplay/item_gain_popup.h"

#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

namespace {

constexpr uint32_t kUnitDropsLastItem = 0x1000;

}  // namespace

bool IsGoldItemKind(int kind) { return (kind >= 154 && kind <= 160) || kind == 184 || kind == 185; }

// NOT BUILT YET: the popups and the discard choice; the item or gold is
// given at once, and an item for a full inventory is lost.
void StartItemGainPopup(MapUnit* unit, int item, Proc*) {
  if (IsGoldItemKind(ItemIndexOf(item))) {
    if ((unit->id & kSideMask) == kSidePlayer) SetPartyGold(GetPartyGold() + ItemSaleWorth(item));
    return;
  }
  if ((unit->id & kSideMask) == kSideEnemy) unit->state |= kUnitDropsLastItem;
  GiveItemToUnit(unit, item);
}

// NOT BUILT YET: the item-received popup; the item is given at once with
// full uses, and an item for a full inventory is lost.
void StartItemReceivedPopup(Proc*, MapUnit* unit, int item) {
  if ((unit->id & kSideMask) == kSideEnemy) unit->state |= kUnitDropsLastItem;
  GiveItemToUnit(unit, ItemWithFullUses(ItemIndexOf(item)));
}

// NOT BUILT YET: the gold popup; a player unit's party gets the gold at once.
void StartGoldReceivedPopup(Proc*, MapUnit* unit, int amount) {
  if ((unit->id & kSideMask) == kSidePlayer) SetPartyGold(GetPartyGold() + amount);
}
