#include "mapplay/unit_action_menu.h"

#include "engine/ui/menu.h"
#include "rules/action_data.h"
#include "rules/map_screen_state.h"
#include "rules/unit_actions.h"

namespace {

// Columns of the menu's left edge: the screen's left side while the cursor
// is on the right half, else the right side.
constexpr int kColumnLeft = 1;
constexpr int kColumnRight = 22;
constexpr int kTilePixels = 16;

constexpr uint8_t kWaitItemId = 0x6B;
constexpr uint16_t kWaitName = 0x677;
constexpr uint16_t kWaitHelp = 0x6A1;

MenuAction SelectWait(MenuProc*, MenuItemProc*) {
  gActionData.actionId = kUnitActionWait;
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;
}

// NOT BUILT YET: the unit's other commands; Wait alone is listed.
constexpr MenuItemDef kActionMenuItems[] = {
    {nullptr, kWaitName, kWaitHelp, 0, kWaitItemId, MenuItemAlwaysUsable, nullptr, SelectWait, nullptr,
     nullptr, nullptr},
    {},
};

// B closes without choosing: the action id stays 0 and the player phase
// takes that as a cancelled move.
const MenuDef kActionMenu = {kColumnLeft,
                             3,
                             7,
                             0,
                             0,
                             kActionMenuItems,
                             nullptr,
                             nullptr,
                             nullptr,
                             MenuCancelClose,
                             StartMenuHelpMode,
                             ShowMenuItemHelp};

}  // namespace

void OpenActionMenu() {
  const int screenX = gMapScreenState.cursorX * kTilePixels - gMapScreenState.cameraX;
  OpenMenuCompact(&kActionMenu, screenX, kColumnLeft, kColumnRight);
}

// NOT BUILT YET: the lists' cancel reopens the action menu and does no more.
MenuAction CancelToActionMenuFromList(MenuProc*, MenuItemProc*) {
  OpenActionMenu();
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel | kMenuActionClearLayers |
         kMenuActionEndFace;
}
