// Map popups, banners and notice windows.
#pragma once

struct Proc;

// Notice windows; each returns its blocking notice proc (icon -1: none).
Proc* StartMapNoticeWithIcon(Proc* parent, int icon, const char* text);
Proc* ShowValueNoticeWindow(Proc* parent, int icon, const char* prefix, int number, const char* suffix);
// The item-discard screen's notices: the item given away was thrown away,
// or sent to the convoy.
Proc* ShowItemDiscardedNotice(Proc* parent, int item);
Proc* ShowItemSentNotice(Proc* parent, int item);
// NOT BUILT YET: the two notices above only record their last call here.
struct ItemNoticeStandIn {
  int discardedCalls;
  int sentCalls;
  int item;
};
extern ItemNoticeStandIn gItemNoticeStandIn;
// Announces that the character's unit has arrived.
void StartCharacterNoticePopup(Proc* parent, int character);

// The event notices: a text popup with a song, and a banner at a place.
void StartEventTextPopup(int message, int song, Proc* parent);
void StartEventBanner(int message, int x, int y, Proc* parent);
