/*
 * Defines the two world map menus as tables of rows with handlers. Rows have no name string, only
 * message numbers, and their ids are all 0, so a choice is told apart by its select handler and
 * not by id. Both menus use the same init and end handlers but cancel in their own way.
 */
#include "data/world_map_menu_data.h"

#include <array>

#include "flow/world_map_menus.h"

namespace {

constexpr uint8_t kWorldMapMenuFrameStyle = 0;

// Each item sends the main process to the label of its screen.
constexpr MenuItemDef kWorldMapFieldMenuItems[] = {
    {nullptr, 1575, 1729, 0, 0, MenuItemAlwaysUsable, nullptr, WorldMapMenuUnitList, nullptr, nullptr,
     nullptr},
    {nullptr, 1576, 1730, 0, 0, MenuItemAlwaysUsable, nullptr, WorldMapMenuStatus, nullptr, nullptr, nullptr},
    {nullptr, 1577, 1735, 0, 0, WorldMapMenuGuideAvailability, DrawGuideMenuItem, WorldMapMenuGuide, nullptr,
     nullptr, nullptr},
    {nullptr, 1578, 1731, 0, 0, MenuItemAlwaysUsable, nullptr, WorldMapMenuOptions, nullptr, nullptr,
     nullptr},
    {nullptr, 1579, 1627, 0, 0, MenuItemAlwaysUsable, nullptr, WorldMapMenuSave, nullptr, nullptr, nullptr},
    {},
};
// Five items and the closing empty row; the header's count leaves that row out.
static_assert(std::size(kWorldMapFieldMenuItems) == kWorldMapFieldMenuItemCount + 1);

// The lord's node's shops and the item management.
constexpr MenuItemDef kWorldMapNodeMenuItems[] = {
    {nullptr, 1616, 1713, 0, 0, NodeMenuArmoryAvailability, nullptr, NodeMenuArmory, nullptr, nullptr,
     nullptr},
    {nullptr, 1617, 1714, 0, 0, NodeMenuVendorAvailability, nullptr, NodeMenuVendor, nullptr, nullptr,
     nullptr},
    {nullptr, 1618, 1715, 0, 0, NodeMenuSecretShopAvailability, nullptr, NodeMenuSecretShop, nullptr, nullptr,
     nullptr},
    {nullptr, 1619, 1626, 0, 0, MenuItemAlwaysUsable, nullptr, NodeMenuItems, nullptr, nullptr, nullptr},
    {},
};
// The three shops depend on their availability handlers, but item management is usable at any
// time, so this menu has at least one choice.
static_assert(std::size(kWorldMapNodeMenuItems) == kWorldMapNodeMenuItemCount + 1);

}  // namespace

// The init handler requests the menu's layer, so a new world map menu should name both it and the
// end handler, as these two do.
const MenuDef kWorldMapFieldMenu = {
    .x = 1,
    .y = 1,
    .width = 6,
    .height = 0,
    .frameStyle = kWorldMapMenuFrameStyle,
    .items = kWorldMapFieldMenuItems,
    .onInit = RequestWorldMapMenuLayer,
    .onEnd = EndWorldMapMenu,
    .spare = nullptr,
    .onCancel = CancelWorldMapFieldMenu,
    .onHelpKey = StartMenuHelpMode,
    .onHelpItem = ShowMenuItemHelp,
};

// Differs from the field menu in place, width, rows and cancel handler.
const MenuDef kWorldMapNodeMenu = {
    .x = 20,
    .y = 10,
    .width = 8,
    .height = 0,
    .frameStyle = kWorldMapMenuFrameStyle,
    .items = kWorldMapNodeMenuItems,
    .onInit = RequestWorldMapMenuLayer,
    .onEnd = EndWorldMapMenu,
    .spare = nullptr,
    .onCancel = CancelWorldMapNodeMenu,
    .onHelpKey = StartMenuHelpMode,
    .onHelpItem = ShowMenuItemHelp,
};
