/*
 * Opens the world map's two menus and answers their items. Opening one hides the cursor in the
 * shared world map state, sets up the glyph font and creates the menu under the main process. A
 * chosen item moves the running main script to the label of its screen and returns flags that
 * close the menu. Which shops appear depends on the node of the lord, unit slot 0. The node menu's
 * last choice is kept in the shared state, so it outlives the menu and the next opening can
 * restore it.
 */
#include "flow/world_map_menus.h"

#include "data/world_map_menu_data.h"
#include "data/world_map_tables.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "mapplay/menus/map_menu.h"
#include "screens/guide.h"

namespace {

// The menus' glyph font: BG tiles from video memory 0x06001000, tile 128,
// palette 0.
constexpr uint32_t kMenuFontVram = 0x06001000;
constexpr int kMenuFontFirstTile = 128;
constexpr int kMenuFontPalette = 0;

constexpr int kFieldMenuColumn = kMenuFirstColumn;  // room for the hand left of the words
constexpr int kFieldMenuRow = 1;
constexpr int kFieldMenuWidth = 7;
constexpr int kNodeMenuRightColumn = 19;
constexpr int kNodeMenuLeftColumn = kMenuFirstColumn;
constexpr int kNodeMenuRow = 1;
constexpr int kNodeMenuWidth = 10;
constexpr int kNodeMenuSideX = 152;  // cursor screen x below it: the menu on the right

constexpr int kGuideColorGreyed = 1;
constexpr int kGuideColorUnread = 4;

constexpr MenuAction kWorldMapMenuChosen =
    kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;

constexpr int kMenusLordSlot = 0;

WorldMapState& State() { return GetWorldMapState(); }

// Bits 2 and 3 of the packed layers hold the text layer. The shift is applied before the mask, so
// 0x14 gives 5 & 3 = 1.
int TextLayerOf(const MenuProc* menu) { return menu->layers >> 2 & 3; }

// Without a main process the jump is skipped, but the same flags are returned, so the menu closes
// either way.
MenuAction SendMainTo(int label) {
  if (Proc* main = FindWorldMapMainProc()) ProcGotoLabel(main, static_cast<int16_t>(label));
  return kWorldMapMenuChosen;
}

// A hidden cursor also holds the minimap in its corner, because StepMinimap looks for a new one
// only while cursorShown is above 0.
void PrepareMenu() {
  State().cursorShown = 0;
  SetUpGlyphFont(nullptr, kMenuFontVram, kMenuFontFirstTile, kMenuFontPalette);
}

// The lord's node's shop list of one kind; null outside the node table.
enum class ShopKind { kArmory, kVendor, kSecretShop };

ShopItemList LordNodeShop(ShopKind kind) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(State().units[kMenusLordSlot].node);
  if (def == nullptr) return nullptr;
  switch (kind) {
    case ShopKind::kArmory: return def->armory;
    case ShopKind::kVendor: return def->vendor;
    case ShopKind::kSecretShop: return def->secretShop;
  }
  return nullptr;
}

// A shop is offered on a node without the story-destination mark whose list
// holds something.
bool ShopOffered(ShopKind kind) {
  const int node = State().units[kMenusLordSlot].node;
  // The bound is tested first because the same number then indexes nodeStates.
  if (node >= kWorldMapNodeCount || (State().nodeStates[node] & kWorldMapNodeMarked)) return false;
  const ShopItemList list = LordNodeShop(kind);
  return list != nullptr && list[0] != 0;
}

// Keeps the item's position, not its label, for OpenWorldMapNodeMenu to select again.
MenuAction ChooseNodeMenuItem(MenuProc* menu, int label) {
  State().nodeMenuChoice = menu->current;
  return SendMainTo(label);
}

}  // namespace

// cursorX has 8 fractional bits and counts from the map's edge, so the camera is subtracted after
// the shift: cursorX 0x12000 is pixel 288, and with the camera at 200 the screen x is 88, which
// puts the menu in column 19.
int WorldMapNodeMenuColumn() {
  const WorldMapState& state = State();
  const int screenX = (state.cursorX >> 8) - state.cameraX;
  return screenX < kNodeMenuSideX ? kNodeMenuRightColumn : kNodeMenuLeftColumn;
}

void OpenWorldMapFieldMenu(Proc* main) {
  PrepareMenu();
  HoldHandInWindow(OpenMenuAtWithParent(
      &kWorldMapFieldMenu, PackMenuRect(kFieldMenuColumn, kFieldMenuRow, kFieldMenuWidth, 0), main));
}

void OpenWorldMapNodeMenu(Proc* main) {
  PrepareMenu();
  MenuProc* menu = OpenMenuAtWithParent(
      &kWorldMapNodeMenu, PackMenuRect(WorldMapNodeMenuColumn(), kNodeMenuRow, kNodeMenuWidth, 0), main);
  HoldHandInWindow(menu);
  const int choice = State().nodeMenuChoice;
  // The menu may now hold fewer items than when the choice was stored, so it is limited to the
  // last one: choice 3 in a menu of 2 items selects item 1.
  menu->current = static_cast<uint8_t>(choice < menu->itemCount ? choice : menu->itemCount - 1);
}

void RequestWorldMapMenuLayer(MenuProc*) { RequestOneBgMapUpload(0); }

void EndWorldMapMenu(MenuProc*) { ClearTextLayers(); }

// The main script is moved to the free cursor as well as the menu being closed;
// CancelWorldMapNodeMenu ends through here too.
MenuAction CancelWorldMapFieldMenu(MenuProc* menu, MenuItemProc* item) {
  if (Proc* main = FindWorldMapMainProc()) ProcGotoLabel(main, kWorldMapLabelFreeCursor);
  return MenuCancelClose(menu, item);
}

MenuAction CancelWorldMapNodeMenu(MenuProc* menu, MenuItemProc* item) {
  State().nodeMenuChoice = 0;
  return CancelWorldMapFieldMenu(menu, item);
}

uint8_t WorldMapMenuGuideAvailability(const MenuItemDef*, int) {
  return AllListedEventFlagsClear() ? kMenuItemHidden : kMenuItemUsable;
}

void DrawGuideMenuItem(MenuProc* menu, MenuItemProc* item) {
  if (menu->flags & kMenuFlagClosing) return;
  if (!AreAllGuideEntriesRead()) SetTextColor(&item->textLine, kGuideColorUnread);
  // Set after the unread colour so that grey wins when both apply.
  if (item->availability == kMenuItemGreyed) SetTextColor(&item->textLine, kGuideColorGreyed);
  DrawTextString(&item->textLine, GetMessageText(item->definition->nameId));
  // Map rows are 32 entries wide: row 3, column 2 is entry 98.
  PutTextLineOnMap(&item->textLine, BgMapBuffer(TextLayerOf(menu)) + item->row * 32 + item->column);
}

// These five store no choice, and OpenWorldMapFieldMenu restores none.
MenuAction WorldMapMenuUnitList(MenuProc*, MenuItemProc*) { return SendMainTo(kWorldMapLabelUnitList); }
MenuAction WorldMapMenuStatus(MenuProc*, MenuItemProc*) { return SendMainTo(kWorldMapLabelStatus); }
MenuAction WorldMapMenuGuide(MenuProc*, MenuItemProc*) { return SendMainTo(kWorldMapLabelGuide); }
MenuAction WorldMapMenuOptions(MenuProc*, MenuItemProc*) { return SendMainTo(kWorldMapLabelOptions); }
MenuAction WorldMapMenuSave(MenuProc*, MenuItemProc*) { return SendMainTo(kWorldMapLabelSave); }

uint8_t NodeMenuArmoryAvailability(const MenuItemDef*, int) {
  return ShopOffered(ShopKind::kArmory) ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t NodeMenuVendorAvailability(const MenuItemDef*, int) {
  return ShopOffered(ShopKind::kVendor) ? kMenuItemUsable : kMenuItemHidden;
}

// The secret shop opens only in post-game.
uint8_t NodeMenuSecretShopAvailability(const MenuItemDef*, int) {
  // Post-game alone is not enough: the node must pass the common shop test first, and failing
  // either test hides the item rather than greying it.
  if (!ShopOffered(ShopKind::kSecretShop)) return kMenuItemHidden;
  return (gPlayState.flags & kPlayStatePostGame) ? kMenuItemUsable : kMenuItemHidden;
}

MenuAction NodeMenuArmory(MenuProc* menu, MenuItemProc*) {
  return ChooseNodeMenuItem(menu, kWorldMapLabelArmory);
}
MenuAction NodeMenuVendor(MenuProc* menu, MenuItemProc*) {
  return ChooseNodeMenuItem(menu, kWorldMapLabelVendor);
}
MenuAction NodeMenuSecretShop(MenuProc* menu, MenuItemProc*) {
  return ChooseNodeMenuItem(menu, kWorldMapLabelSecretShop);
}
MenuAction NodeMenuItems(MenuProc* menu, MenuItemProc*) {
  return ChooseNodeMenuItem(menu, kWorldMapLabelItems);
}
