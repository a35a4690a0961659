/*
 * Describes six menus as constant data: the map menu, the three inventory lists, the item sub menu
 * and its discard question. Each menu has a private array of rows that ends with an empty one, and
 * a public MenuDef that gives its place, its rows and its menu-wide callbacks. The behaviour sits
 * in the callbacks named here, so adding a row means choosing its availability test and select
 * function, and updating the size check below the array.
 */
#include "data/item_menu_data.h"

#include <array>

#include "mapplay/menus/item_menus.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/menus/unit_action_menu.h"

namespace {

// The ids do not follow the row order: the guide, 0x74, stands third, between 0x6F and 0x70. New
// rows go before the empty one, which has to stay last.
constexpr MenuItemDef kMapMenuItems[] = {
    {"　部隊", 0x67C, 0x6C1, 0, 0x6E, MenuItemAlwaysUsable, nullptr, MapMenuUnitList, nullptr, nullptr,
     nullptr},
    {"　状況", 0x672, 0x6C2, 0, 0x6F, MenuItemAlwaysUsable, nullptr, MapMenuStatus, nullptr, nullptr,
     nullptr},
    {"　辞書", 0x67E, 0x6C7, 4, 0x74, MapMenuGuideAvailability, DrawMapMenuGuide, MapMenuGuide, nullptr,
     nullptr, nullptr},
    {"　戦績", 0x680, 0x6C5, 0, 0x70, MapMenuRecordsAvailability, nullptr, MapMenuRecords, nullptr, nullptr,
     nullptr},
    {"　設定", 0x67D, 0x6C3, 0, 0x71, MenuItemAlwaysUsable, nullptr, MapMenuOptions, nullptr, nullptr,
     nullptr},
    {"　退却", 0x67F, 0x6C4, 0, 0x72, MapMenuRetreatAvailability, nullptr, MapMenuRetreat, nullptr, nullptr,
     nullptr},
    {"　中断", 0x681, 0x6C6, 0, 0x73, MapMenuSuspendAvailability, nullptr, MapMenuSuspend, nullptr, nullptr,
     nullptr},
    {"　終了", 0x682, 0x6C8, 0, 0x78, MenuItemAlwaysUsable, nullptr, MapMenuEnd, nullptr, nullptr, nullptr},
    {},
};
static_assert(std::size(kMapMenuItems) == 9);

// One row per inventory slot 0 to 4.
constexpr MenuItemDef ItemListSlot(int id) {
  // No label is stored because the line depends on what the slot holds; the draw callback supplies
  // it. The cast is required, as an int parameter may not narrow inside braces.
  return {nullptr,
          0,
          0,
          0,
          static_cast<uint8_t>(id),
          ItemListSlotAvailability,
          DrawItemListSlot,
          ItemListSlotSelect,
          nullptr,
          ItemListSlotSwitchIn,
          nullptr};
}
constexpr MenuItemDef kItemListItems[] = {
    ItemListSlot(0x43), ItemListSlot(0x44), ItemListSlot(0x45), ItemListSlot(0x46), ItemListSlot(0x47), {},
};
// Five slots and the closing row. The slot rows have a null label as well, so a null label alone
// does not mark the end.
static_assert(std::size(kItemListItems) == 6);

constexpr MenuItemDef StaffListSlot(int id) {
  // Unlike the other two lists, this one also has a callback for the cursor leaving a row.
  return {nullptr,
          0,
          0,
          0,
          static_cast<uint8_t>(id),
          StaffListSlotAvailability,
          DrawStaffListSlot,
          StaffListSlotSelect,
          nullptr,
          StaffListSlotSwitchIn,
          StaffListSlotSwitchOut};
}
constexpr MenuItemDef kStaffListItems[] = {
    StaffListSlot(0x3E), StaffListSlot(0x3F), StaffListSlot(0x40),
    StaffListSlot(0x41), StaffListSlot(0x42), {},
};
static_assert(std::size(kStaffListItems) == 6);

constexpr MenuItemDef RepairListSlot(int id) {
  return {nullptr,
          0,
          0,
          0,
          static_cast<uint8_t>(id),
          RepairListSlotAvailability,
          DrawRepairListSlot,
          RepairListSlotSelect,
          nullptr,
          RepairListSlotSwitchIn,
          nullptr};
}
// Ids run in slot order, from 0x1A for slot 0 to 0x1E for slot 4. No id occurs twice among the
// menus here.
constexpr MenuItemDef kRepairListItems[] = {
    RepairListSlot(0x1A), RepairListSlot(0x1B), RepairListSlot(0x1C),
    RepairListSlot(0x1D), RepairListSlot(0x1E), {},
};
static_assert(std::size(kRepairListItems) == 6);

// Each command has its own availability test and select function, while all four share one pair of
// switch callbacks, which the discard answers use too.
constexpr MenuItemDef kItemSubMenuItems[] = {
    {"使う", 0x678, 0x6BD, 0, 0x34, ItemUseAvailability, nullptr, ItemUseSelect, nullptr, ItemSubMenuSwitchIn,
     ItemSubMenuSwitchOut},
    {"装備", 0x679, 0x6BC, 4, 0x35, ItemEquipAvailability, nullptr, ItemEquipSelect, nullptr,
     ItemSubMenuSwitchIn, ItemSubMenuSwitchOut},
    {"交換", 0x67A, 0x6B6, 4, 0x36, ItemTradeAvailability, nullptr, ItemTradeSelect, nullptr,
     ItemSubMenuSwitchIn, ItemSubMenuSwitchOut},
    {"捨てる", 0x67B, 0x6BE, 4, 0x37, ItemDiscardAvailability, nullptr, ItemDiscardSelect, nullptr,
     ItemSubMenuSwitchIn, ItemSubMenuSwitchOut},
    {},
};
static_assert(std::size(kItemSubMenuItems) == 5);

// Both answers can always be chosen. The second one selects CloseItemSubMenu, which is also this
// menu's cancel callback, so refusing and backing out run the same function.
constexpr MenuItemDef kDiscardQuestionItems[] = {
    {"はい", 0x825, 0, 0, 0x32, MenuItemAlwaysUsable, nullptr, DiscardYesSelect, nullptr, ItemSubMenuSwitchIn,
     ItemSubMenuSwitchOut},
    {"いいえ", 0x826, 0, 0, 0x33, MenuItemAlwaysUsable, nullptr, CloseItemSubMenu, nullptr,
     ItemSubMenuSwitchIn, ItemSubMenuSwitchOut},
    {},
};
static_assert(std::size(kDiscardQuestionItems) == 3);

}  // namespace

// The first three numbers are column, row and width. Fields are given by position and a null fits
// any callback, so count the places when changing one: a callback in the wrong place can still
// compile.
const MenuDef kItemListMenu = {1,
                               1,
                               14,
                               0,
                               0,
                               kItemListItems,
                               nullptr,
                               nullptr,
                               nullptr,
                               CancelToActionMenuFromList,
                               StartMenuHelpMode,
                               ShowItemListSlotHelp};
// Same place and size as the item list; only the rows and the last help callback differ.
const MenuDef kStaffListMenu = {1,
                                1,
                                14,
                                0,
                                0,
                                kStaffListItems,
                                nullptr,
                                nullptr,
                                nullptr,
                                CancelToActionMenuFromList,
                                StartMenuHelpMode,
                                ShowStaffListSlotHelp};
// Wider than the other lists: its lines show current and maximum uses.
// It stands from the menus' first column and a row higher than the other
// lists: its stat window stands under it.
const MenuDef kRepairListMenu = {kMenuFirstColumn,
                                 0,
                                 16,
                                 0,
                                 0,
                                 kRepairListItems,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 CancelToActionMenuFromList,
                                 StartMenuHelpMode,
                                 ShowRepairListSlotHelp};
// Placed beside the chosen item when opened.
const MenuDef kItemSubMenu = {0,
                              0,
                              7,
                              0,
                              1,
                              kItemSubMenuItems,
                              nullptr,
                              SelectDefaultFont,
                              nullptr,
                              CloseItemSubMenu,
                              StartMenuHelpMode,
                              ShowMenuItemHelp};
// Both help callbacks are null, and the rows carry 0 in their third field, where the rows of the
// menus that use ShowMenuItemHelp have a number.
const MenuDef kDiscardQuestionMenu = {
    0, 0, 5, 0, 1, kDiscardQuestionItems, nullptr, nullptr, nullptr, CloseItemSubMenu, nullptr, nullptr};

// Cancel uses the general MenuCancelClose here, while the three inventory lists share
// CancelToActionMenuFromList. Help comes through ShowMenuItemHelp, as in the item sub menu, so a
// new row needs its third field filled.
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
