/*
 * Announces an item or gold gain with a popup and credits it to the unit or the party. Gold items
 * are turned into their sale worth and paid out on the spot; other items go through a small proc
 * that shows the popup first and hands the item over in a later step. PopupItem and PopupNumber
 * are shared globals, so each is set just before the popup that goes with it is started.
 */
#include "mapplay/windows/item_gain_popup.h"

#include "mapplay/menus/item_discard.h"
#include "mapplay/windows/map_popups.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_table.h"

namespace {

constexpr uint32_t kUnitDropsLastItem = 0x1000;
constexpr int kPopupDuration = 96;

bool IsPlayerUnit(const MapUnit* unit) { return (unit->id & kSideMask) == kSidePlayer; }

void StartItemReceivedPopupWindow(Proc* proc) {
  const ItemReceivedProc* received = ProcUserArea<ItemReceivedProc>(proc);
  PopupItem = received->item;
  StartMapPopup(IsPlayerUnit(received->unit) ? ItemGotPopup : ItemGotOtherPopup, kPopupDuration, 0, proc);
}

void GiveReceivedItem(Proc* proc) {
  const ItemReceivedProc* received = ProcUserArea<ItemReceivedProc>(proc);
  StartItemDiscard(received->unit, ItemWithFullUses(ItemIndexOf(received->item)), proc);
}

}  // namespace

// The first yield gives StartItemReceivedPopup time to store the unit and item in the new proc
// before a routine reads them.
const ProcCommand kItemReceivedScript[] = {
    ProcCmdYield(), ProcCmdCall(StartItemReceivedPopupWindow),
    ProcCmdYield(), ProcCmdCall(GiveReceivedItem),
    ProcCmdYield(), ProcCmdEnd(),
};

bool IsGoldItemKind(int kind) { return (kind >= 154 && kind <= 160) || kind == 184 || kind == 185; }

void StartItemGainPopup(MapUnit* unit, int item, Proc* parent) {
  if (IsGoldItemKind(ItemIndexOf(item))) {
    StartGoldReceivedPopup(parent, unit, ItemSaleWorth(item));
  } else {
    StartItemReceivedPopup(parent, unit, item);
  }
}

void StartItemReceivedPopup(Proc* parent, MapUnit* unit, int item) {
  if ((unit->id & kSideMask) == kSideEnemy) unit->state |= kUnitDropsLastItem;
  Proc* proc = SpawnPopupUnder(kItemReceivedScript, parent);
  if (proc) *ProcUserArea<ItemReceivedProc>(proc) = {unit, item};
}

void StartGoldReceivedPopup(Proc* parent, MapUnit* unit, int amount) {
  PopupNumber = amount;
  if (IsPlayerUnit(unit)) {
    // The party's gold rises at once, before the popup is started; for another side only the
    // message appears.
    SetPartyGold(GetPartyGold() + amount);
    StartMapPopup(GoldGotPopup, kPopupDuration, 0, parent);
  } else {
    StartMapPopup(GoldGotOtherPopup, kPopupDuration, 0, parent);
  }
}
