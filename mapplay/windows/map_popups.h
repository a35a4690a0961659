// Map popups, banners and notice windows.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// One step of a popup's text program, run once to measure and once to draw.
struct PopupCommand {
  int32_t kind;    // 0 ends the program
  uint64_t value;  // a number, message id, song id or string pointer
};
static_assert(sizeof(PopupCommand) == 16);

enum PopupKind : int32_t {
  kPopupEnd = 0,
  kPopupGap = 1,              // pixels
  kPopupItemName = 2,         // PopupItem's name
  kPopupItemArticle1 = 3,     // PopupItem's name, article mode 1
  kPopupItemArticle0 = 4,     // PopupItem's name, article mode 0
  kPopupUnitName = 5,         // PopupUnit's character name
  kPopupMessage = 6,          // message id
  kPopupString = 7,           // string pointer
  kPopupColor = 8,            // text colour
  kPopupItemIcon = 9,         // PopupItem's icon
  kPopupWeaponTypeIcon = 10,  // PopupItem taken as a weapon type
  kPopupNumber = 11,          // PopupNumber in decimal
  kPopupSong = 12,            // song id
};

// The three parameters the start operations set before a popup measures.
extern int32_t PopupNumber;
extern int PopupItem;  // an item value or a weapon type
extern MapUnit* PopupUnit;

// The popup proc's user area.
struct MapPopupProc {
  const PopupCommand* definition;
  int32_t duration;  // > 0 frames; 0 until ended from outside; < 0 until a key is newly pressed
  int8_t x;          // window column; -1 centres it
  uint8_t y;         // window row; 255: row 8
  uint8_t frameStyle;
  uint8_t windowX, windowY, windowWidth, windowHeight;  // the painted rectangle (height stored as 3)
  uint8_t color;
  int16_t icon;  // -1 none
  uint16_t iconTile;
  uint16_t iconPalette;  // in the 32-slot numbering (20: sprite palette 4)
  int16_t iconX;         // inside the text line
  uint16_t textWidth;
  uint16_t song;  // 0 none
};

// The definitions of the game's popups.
extern const PopupCommand ItemGotPopup[];
extern const PopupCommand ItemGotOtherPopup[];
extern const PopupCommand GoldGotPopup[];
extern const PopupCommand GoldGotOtherPopup[];
extern const PopupCommand ItemStolenByPlayerPopup[];
extern const PopupCommand ItemStolenFromPlayerPopup[];
extern const PopupCommand WeaponBrokePopup[];
extern const PopupCommand WeaponRankUpPopup[];
extern const PopupCommand CharacterArrivedPopup[];
extern const PopupCommand VillageRaidPopup[];
extern PopupCommand EventTextPopup[4];  // filled by StartEventTextPopup

extern const ProcCommand kMapPopupScript[];
extern const ProcCommand kPopupIconSpriteScript[];

// The parent rule of every start operation: a proc takes the new proc as its
// blocking child, null puts it in tree 3, a number 1..7 (ProcTree) in that tree.
Proc* SpawnPopupUnder(const ProcCommand* script, Proc* parent);

// Measures the popup's definition: sets its text width, icon, icon x and song.
int MeasureMapPopup(MapPopupProc* popup);

// A framed popup over the map (duration > 0 frames, 0 until ended, < 0 until
// a key is pressed), shown after 10 frames.
Proc* StartMapPopup(const PopupCommand* definition, int duration, int style, Proc* parent);
void StartItemStolenPopup(int item, Proc* parent);  // by or from the active unit's side
void StartWeaponBrokePopup(int item, Proc* parent);
void StartWeaponRankUpPopup(int weaponType, Proc* parent);
// Announces that the character's unit has arrived.
void StartCharacterNoticePopup(Proc* parent, int character);
// The event notices: a text popup with a song, and a banner at a place.
void StartEventTextPopup(int message, int song, Proc* parent);
void StartEventBanner(int message, int x, int y, Proc* parent);

// The sprite banner in a wide frame.
struct MapBannerProc {
  int32_t x, y;
  int32_t vramOffset;  // sprite video memory from 0x06010000
  int32_t palette;     // sprite palette
  int32_t message;
  int32_t width;      // in 8-pixel units
  int16_t blendBits;  // 0x400 makes every frame piece semi-transparent
};
extern const ProcCommand kMapBannerScript[];
extern const ProcCommand kBannerFadeScript[];
Proc* StartMapBanner(int x, int y, int message, int vramOffset, int palette, Proc* parent);
void DrawMapBannerSprites(Proc* proc);

// The supply screen's ticker text, and its panel graphics.
void ShowSupplyNoticeText(int index, Proc* parent);
void LoadConvoyPanelGraphics(int vramOffset, int palette);

// Notice windows at row 8; each returns its blocking notice proc (icon -1:
// none), which ends on A or B or after 240 frames.
struct MapNoticeProc {
  int32_t timer;
};
extern const ProcCommand kMapNoticeScript[];
Proc* StartMapNoticeWithIcon(Proc* parent, int icon, const char* text);
Proc* ShowValueNoticeWindow(Proc* parent, int icon, const char* prefix, int number, const char* suffix);
// The item's name between two messages (before 0: none), with its icon.
Proc* ShowItemNoticeWindow(Proc* parent, int item, int messageBefore, int messageAfter);
// The item-discard screen's notices: the item given away was thrown away,
// or sent to the convoy.
Proc* ShowItemDiscardedNotice(Proc* parent, int item);
Proc* ShowItemSentNotice(Proc* parent, int item);
