#include "mapplay/map_menu.h"

#include "engine/core/proc.h"
#include "engine/ui/menu.h"
#include "mapplay/battle_map_main.h"

namespace {

constexpr uint8_t kEndItemId = 0x78;
constexpr uint16_t kEndName = 0x682;
constexpr uint16_t kEndHelp = 0x6C8;

// Ending the player phase hands the turn to the next phase.
MenuAction SelectEnd(MenuProc*, MenuItemProc*) {
  EndProcsOfScript(kPlayerPhaseScript);
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;
}

// NOT BUILT YET: the map menu's other entries; End alone is listed.
constexpr MenuItemDef kMapMenuItems[] = {
    {nullptr, kEndName, kEndHelp, 0, kEndItemId, MenuItemAlwaysUsable, nullptr, SelectEnd, nullptr, nullptr,
     nullptr},
    {},
};

const MenuDef kMapMenu = {1,
                          2,
                          7,
                          0,
                          0,
                          kMapMenuItems,
                          nullptr,
                          nullptr,
                          nullptr,
                          MenuCancelClose,
                          StartMenuHelpMode,
                          ShowMenuItemHelp};

}  // namespace

void OpenMapMenu(int column) {
  OpenMenuAt(&kMapMenu, PackMenuRect(column, kMapMenu.y, kMapMenu.width, kMapMenu.height));
}
