#include "mapplay/map_popups.h"

// NOT BUILT YET: notice windows; nothing is shown.
Proc* StartMapNoticeWithIcon(Proc*, int, const char*) { return nullptr; }
Proc* ShowValueNoticeWindow(Proc*, int, const char*, int, const char*) { return nullptr; }
void StartCharacterNoticePopup(Proc*, int) {}

ItemNoticeStandIn gItemNoticeStandIn;

// NOT BUILT YET: the item notices; the call is recorded and nothing is shown.
Proc* ShowItemDiscardedNotice(Proc*, int item) {
  ++gItemNoticeStandIn.discardedCalls;
  gItemNoticeStandIn.item = item;
  return nullptr;
}

Proc* ShowItemSentNotice(Proc*, int item) {
  ++gItemNoticeStandIn.sentCalls;
  gItemNoticeStandIn.item = item;
  return nullptr;
}

// NOT BUILT YET: the event text popup and banner; nothing is shown.
void StartEventTextPopup(int, int, Proc*) {}
void StartEventBanner(int, int, int, Proc*) {}

// NOT BUILT YET: the popups, banner and supply pieces; nothing is shown.
Proc* StartMapPopup(const PopupCommand*, int, int, Proc*) { return nullptr; }
void StartItemStolenPopup(int, Proc*) {}
void StartWeaponBrokePopup(int, Proc*) {}
void StartWeaponRankUpPopup(int, Proc*) {}
Proc* StartMapBanner(int, int, int, int, int, Proc*) { return nullptr; }
void ShowSupplyNoticeText(int, Proc*) {}
void LoadConvoyPanelGraphics(int, int) {}
