// The menu engine: a MenuDef with its MenuItemDef list becomes a running menu
// (a framed window with one text row per item, a pointing hand and a
// highlighted row) that moves its cursor with the direction keys and answers
// A, B and R through the definition's callbacks. A small table of overrides
// greys out or hides items by item id. The map target selection follows the
// same conventions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/font.h"
#include "engine/ui/common.h"

struct Proc;
struct MenuProc;
struct MenuItemProc;
struct MenuItemDef;

// What onSelect, onCancel, onIdle and the select overrides return.
using MenuAction = uint8_t;
constexpr MenuAction kMenuActionHandled = 0x01;  // no hand this frame
constexpr MenuAction kMenuActionClose = 0x02;
constexpr MenuAction kMenuActionSoundConfirm = 0x04;  // sound 106
constexpr MenuAction kMenuActionSoundCancel = 0x08;   // sound 107
constexpr MenuAction kMenuActionClearLayers = 0x10;
constexpr MenuAction kMenuActionEndFace = 0x20;  // face slot 0
constexpr MenuAction kMenuActionCloseNextFrame = 0x80;
constexpr MenuAction kMenuActionNone = 0xFF;  // A with nothing to answer it

// Item availability.
constexpr uint8_t kMenuItemUsable = 1;
constexpr uint8_t kMenuItemGreyed = 2;
constexpr uint8_t kMenuItemHidden = 3;

// MenuProc flags.
constexpr uint8_t kMenuFlagPausedLogic = 0x01;
constexpr uint8_t kMenuFlagClosing = 0x04;
constexpr uint8_t kMenuFlagHidden = 0x08;
constexpr uint8_t kMenuFlagFrozen = 0x40;
constexpr uint8_t kMenuFlagCloseNextFrame = 0x80;

constexpr int kMenuMaxItems = 11;
// A menu's window stands from this column at the least: its words start a
// column further in, and the moving hand beside them (its 16-pixel box and
// 4 pixels of wobble, ending clear of the words) needs 20 pixels left of
// them, which a window at column 0 or 1 cannot give without the hand running
// off the screen's left edge. A window asked for further left is moved in.
constexpr int kMenuFirstColumn = 2;
constexpr int kMenuOverrideCount = 16;

using MenuItemAvailability = uint8_t (*)(const MenuItemDef* item, int index);
using MenuItemRoutine = void (*)(MenuProc* menu, MenuItemProc* item);
using MenuItemAction = MenuAction (*)(MenuProc* menu, MenuItemProc* item);
using MenuRoutine = void (*)(MenuProc* menu);

struct MenuItemDef {
  const char* label;  // drawn when nameId is 0 and there is no onDraw
  uint16_t nameId;
  uint16_t helpId;
  uint8_t color;  // 0: leave the text line's colour
  uint8_t itemId;
  MenuItemAvailability isAvailable;  // null ends the list
  MenuItemRoutine onDraw;
  MenuItemAction onSelect;
  MenuItemAction onIdle;
  MenuItemRoutine onSwitchIn;
  MenuItemRoutine onSwitchOut;
};
static_assert(sizeof(MenuItemDef) == 64);

struct MenuDef {
  int8_t x;
  int8_t y;
  uint8_t width;
  uint8_t height;  // 0: sized by the engine; bit 7 opens the menu hidden
  uint8_t frameStyle;
  const MenuItemDef* items;
  MenuRoutine onInit;
  MenuRoutine onEnd;
  MenuRoutine spare;  // never called
  MenuItemAction onCancel;
  MenuRoutine onHelpKey;
  MenuItemRoutine onHelpItem;
};
static_assert(sizeof(MenuDef) == 64);
static_assert(offsetof(MenuDef, items) == 8);

// The state of a running menu, in its process's user area.
struct MenuProc {
  Proc* proc;
  int8_t x;
  int8_t y;
  int8_t width;
  int8_t height;
  const MenuDef* definition;
  MenuItemProc* items[kMenuMaxItems];
  uint8_t itemCount;
  uint8_t current;
  uint8_t previous;
  uint8_t flags;
  uint8_t layers;  // bits 0-1 frame layer, bits 2-3 text layer
  uint16_t frameTileBase;
  uint16_t userValue;
};

// One shown item, in the user area of a child process of the menu.
struct MenuItemProc {
  int16_t column;
  int16_t row;
  const MenuItemDef* definition;
  TextLine textLine;
  uint8_t index;  // in the definition list
  uint8_t availability;
};

union MenuOverrideCallback {
  MenuItemAvailability availability;  // kind 1
  MenuItemAction select;              // kind 2
};

constexpr uint16_t kMenuOverrideEnd = 0;
constexpr uint16_t kMenuOverrideAvailability = 1;
constexpr uint16_t kMenuOverrideSelect = 2;

struct MenuOverrideEntry {
  int16_t itemId;
  uint16_t kind;  // 0 ends the table
  MenuOverrideCallback callback;
};

extern MenuOverrideEntry gMenuOverrides[kMenuOverrideCount];

// Packed rectangle: byte 0 x, 1 y, 2 width, 3 height.
constexpr uint32_t PackMenuRect(int x, int y, int width, int height) {
  return static_cast<uint32_t>((x & 0xFF) | (y & 0xFF) << 8 | (width & 0xFF) << 16 | (height & 0xFF) << 24);
}

// Opening; each returns the new menu.
MenuProc* CreateMenuFromDef(const MenuDef* definition, uint32_t rect, int frameLayer, int frameTileBase,
                            int textLayer, int userValue, Proc* parent);  // the core
MenuProc* OpenMenuDefault(const MenuDef* definition);
MenuProc* OpenMenuAt(const MenuDef* definition, uint32_t rect);
MenuProc* OpenMenuUnderProc(const MenuDef* definition, Proc* parent);
MenuProc* OpenMenuAtWithParent(const MenuDef* definition, uint32_t rect, Proc* parent);
MenuProc* OpenMenuWithLayers(const MenuDef* definition, int frameLayer, int frameTileBase, int textLayer,
                             int userValue, Proc* parent);
MenuProc* OpenMenuWithParams(const MenuDef* definition, uint32_t rect, int frameLayer, int frameTileBase,
                             int textLayer, int userValue);
MenuProc* OpenMenuDefaultWithParams(const MenuDef* definition, int frameLayer, int frameTileBase,
                                    int textLayer, int userValue);
MenuProc* OpenMenuSideAware(const MenuDef* definition, int pixelX, int columnA, int columnB);
MenuProc* OpenMenuSideAwareEx(const MenuDef* definition, int pixelX, int columnA, int columnB, int frameLayer,
                              int frameTileBase, int textLayer, int userValue);
MenuProc* OpenMenuCompact(const MenuDef* definition, int pixelX, int columnA, int columnB);  // long menus up

MenuProc* MenuOfProc(Proc* proc);  // the state of a menu process
MenuProc* FindMenu();              // the first running menu, or null
void CloseMenu(MenuProc* menu);
void CloseAllMenus();
void FreezeMenu();  // flag 0x40 of the first menu
void UnfreezeMenu();
void SyncMenuLayers(MenuProc* menu);   // requests both layers' upload
void ClearMenuLayers(MenuProc* menu);  // both layers emptied
bool MenuCursorMoved(const MenuProc* menu);
void MenuCursorPixelPos(const MenuProc* menu, int* x, int* y);
void MenuScrollOffset(MenuProc* menu, int* y);  // scrolls long menus; y moves with them
void SetMenuItemHighlight(MenuProc* menu, int index, int on);

// The steps of a running menu, for menus that drive themselves.
void StartMenuCallbacks(MenuProc* menu);
void DrawMenu(MenuProc* menu);
void MenuInputLoop(MenuProc* menu);
void MenuMoveCursor(MenuProc* menu);
MenuAction MenuHandleKeys(MenuProc* menu);

// Ready-made callbacks.
uint8_t MenuItemAlwaysUsable(const MenuItemDef* item, int index);  // 1
uint8_t MenuItemGreyed(const MenuItemDef* item, int index);        // 2
uint8_t MenuItemHidden(const MenuItemDef* item, int index);        // 3
MenuAction MenuCancelClose(MenuProc* menu, MenuItemProc* item);    // handled, close, sound 107, clear
void ShowMenuItemHelp(MenuProc* menu, MenuItemProc* item);         // the item's help box
void StartMenuHelpMode(MenuProc* menu);                            // help for the item under the cursor
MenuAction PinHandCursor(MenuProc* menu, int messageId);           // a help box at the hand until B or R
MenuAction PauseMenuUntilConfirm(MenuProc* menu);                  // until A or B

// Overrides by item id.
void ResetMenuOverrides();
void SetMenuOverride(int itemId, int kind, MenuOverrideCallback callback);
uint8_t CallMenuAvailabilityOverride(const MenuItemDef* item, int index);  // 0 without one
MenuAction CallMenuSelectOverride(MenuProc* menu, MenuItemProc* item);     // 0xFF without one
void SaveHiddenMenuItems(uint8_t* field);                                  // 16 bytes
void LoadHiddenMenuItems(const uint8_t* field);

// Map target selection: a ring of target candidates walked with the
// direction keys.
struct TargetCandidate {
  int8_t x;
  int8_t y;
  uint8_t unitId;
  uint8_t extra;
  TargetCandidate* previous;
  TargetCandidate* next;
};
static_assert(sizeof(TargetCandidate) == 24);

using TargetRoutine = void (*)(Proc* proc);
using TargetEntryRoutine = void (*)(Proc* proc, TargetCandidate* entry);
using TargetAction = MenuAction (*)(Proc* proc, TargetCandidate* entry);

struct TargetSelectionTemplate {
  TargetRoutine onStart;
  TargetRoutine onEnd;
  TargetRoutine onStartLinked;
  TargetEntryRoutine onSwitchIn;
  TargetEntryRoutine onSwitchOut;
  TargetAction onSelect;
  TargetAction onCancel;
  TargetAction onHelp;
};

constexpr uint8_t kTargetFlagPausedLogic = 0x01;
constexpr uint8_t kTargetFlagFrozen = 0x40;

// In the target-selection process's user area.
struct TargetSelectionState {
  const TargetSelectionTemplate* definition;
  TargetCandidate* current;
  uint8_t flags;
  TargetAction selectOverride;  // or null
};

void TargetSelectionLoop(Proc* proc);  // the target selection's per-frame routine
