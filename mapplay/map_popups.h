// Map popups, banners and notice windows.
#pragma once

#include <cstdint>

struct Proc;

// One step of a popup's text program, run once to measure and once to draw.
struct PopupCommand {
  int32_t kind;    // 0 ends the program
  uint64_t value;  // a number, message id, song id or string pointer
};
static_assert(sizeof(PopupCommand) == 16);

// A framed popup over the map (duration > 0 frames, 0 until ended, < 0 until
// a key is pressed); parent a proc (blocking child) or a tree number.
Proc* StartMapPopup(const PopupCommand* definition, int duration, int style, Proc* parent);
void StartItemStolenPopup(int item, Proc* parent);
void StartWeaponBrokePopup(int item, Proc* parent);
void StartWeaponRankUpPopup(int weaponType, Proc* parent);
// The sprite banner in a wide frame.
Proc* StartMapBanner(int x, int y, int message, int vramOffset, int palette, Proc* parent);
// The supply screen's ticker text, and its panel graphics.
void ShowSupplyNoticeText(int index, Proc* parent);
void LoadConvoyPanelGraphics(int vramOffset, int palette);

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
