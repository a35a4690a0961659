/*
 * Lays out, as constant tables, the menu a unit gets on the map and the lists opened from it.
 * Control runs through the handlers in each row: one for availability, an optional one for
 * drawing, one for selection, and in some rows handlers for the cursor coming and going. Command
 * rows carry a name and two message numbers, while list rows leave these empty and name a draw
 * handler instead. Each row table closes with an empty row, and a MenuDef ties it to a position, a
 * width and the help handlers. Row ids do not repeat across these tables, so an id identifies one
 * row.
 */
#include "data/unit_action_menu_data.h"

#include <array>

#include "mapplay/menus/unit_action_menu.h"

namespace {

// Goes in a row's fourth field, which is 0 in the other rows. The commands to mount, leave a
// ballista, take, give, trade and reach the supply carry it.
constexpr uint8_t kColorSecond = 4;

// The action menu's commands in menu order; the opener moves the menu to
// the side away from the cursor.
constexpr MenuItemDef kUnitActionMenuItems[] = {
    {"　制圧", 0x65C, 0x6AE, 0, 0x4E, SeizeAvailability, nullptr, SeizeSelect, nullptr, nullptr, nullptr},
    {"　攻撃", 0x65D, 0x6A2, 0, 0x4F, AttackAvailability, nullptr, AttackSelect, nullptr, AttackSwitchIn,
     AttackSwitchOut},
    {"　攻撃", 0x65D, 0x6A2, 0, 0x50, BallistaAttackAvailability, nullptr, AttackSelect, nullptr,
     AttackSwitchIn, AttackSwitchOut},
    {"　杖", 0x65E, 0x6A3, 0, 0x51, StaffAvailability, nullptr, StaffSelect, nullptr, StaffSwitchIn,
     StaffSwitchOut},
    {"　乗る", 0x673, 0x6B8, kColorSecond, 0x52, MountAvailability, nullptr, MountSelect, nullptr, nullptr,
     nullptr},
    {"　降りる", 0x674, 0x6B9, kColorSecond, 0x53, LeaveBallistaAvailability, nullptr, LeaveBallistaSelect,
     nullptr, nullptr, nullptr},
    {"　奏でる", 0x65F, 0x6A5, 0, 0x54, PlayAvailability, nullptr, RefreshCommand, nullptr, nullptr, nullptr},
    {"　踊る", 0x660, 0x6A4, 0, 0x55, DanceAvailability, nullptr, RefreshCommand, nullptr, nullptr, nullptr},
    {"　盗む", 0x661, 0x6A6, 0, 0x56, StealAvailability, nullptr, StealSelect, nullptr, nullptr, nullptr},
    {"　召喚", 0x675, 0x6BF, 0, 0x57, SummonAvailability, nullptr, SummonSelect, nullptr, nullptr, nullptr},
    {"　呼魔", 0x675, 0x6BF, 0, 0x58, SecondSummonAvailability, nullptr, SecondSummonSelect, nullptr, nullptr,
     nullptr},
    {"　かぎ開", 0x676, 0x6C0, 0, 0x59, UnlockAvailability, nullptr, UnlockSelect, nullptr, nullptr, nullptr},
    {"　話す", 0x662, 0x6AB, 0, 0x5A, TalkAvailability, nullptr, TalkSelect, nullptr, nullptr, nullptr},
    {"　支援", 0x663, 0x6AC, 0, 0x5B, SupportAvailability, nullptr, SupportSelect, nullptr, nullptr, nullptr},
    {"　訪問", 0x664, 0x6AD, 0, 0x5C, VisitAvailability, nullptr, VisitSelect, nullptr, nullptr, nullptr},
    {"　宝箱", 0x665, 0x6B0, 0, 0x5D, ChestAvailability, nullptr, ChestSelect, nullptr, nullptr, nullptr},
    {"　扉", 0x666, 0x6AF, 0, 0x5E, DoorAvailability, nullptr, DoorSelect, nullptr, nullptr, nullptr},
    {"　武器屋", 0x667, 0x6B1, 0, 0x5F, ArmoryAvailability, nullptr, ShopSelect, nullptr, nullptr, nullptr},
    {"　道具屋", 0x668, 0x6B2, 0, 0x60, VendorAvailability, nullptr, ShopSelect, nullptr, nullptr, nullptr},
    {"　秘密店", 0x669, 0x6B3, 0, 0x61, SecretShopAvailability, nullptr, ShopSelect, nullptr, nullptr,
     nullptr},
    {"　闘技場", 0x66A, 0x6B4, 0, 0x62, ArenaAvailability, nullptr, ArenaSelect, nullptr, nullptr, nullptr},
    {"　救出", 0x66B, 0x6A7, 0, 0x63, RescueAvailability, nullptr, RescueSelect, nullptr, nullptr, nullptr},
    {"　降ろす", 0x66C, 0x6A8, 0, 0x64, DropAvailability, nullptr, DropSelect, nullptr, nullptr, nullptr},
    {"　引受け", 0x66D, 0x6AA, kColorSecond, 0x65, TakeAvailability, nullptr, TakeSelect, nullptr, nullptr,
     nullptr},
    {"　引渡し", 0x66E, 0x6A9, kColorSecond, 0x66, GiveAvailability, nullptr, GiveSelect, nullptr, nullptr,
     nullptr},
    {"　持ち物", 0x66F, 0x6B5, 0, 0x67, ItemsAvailability, nullptr, ItemsSelect, nullptr, nullptr, nullptr},
    {"　交換", 0x670, 0x6B6, kColorSecond, 0x68, TradeAvailability, nullptr, TradeSelect, nullptr, nullptr,
     nullptr},
    {"　輸送隊", 0x671, 0x6B7, kColorSecond, 0x69, SupplyAvailability, nullptr, SupplySelect, nullptr,
     nullptr, nullptr},
    {"　待機", 0x677, 0x6A1, 0, 0x6B, MenuItemAlwaysUsable, nullptr, WaitSelect, nullptr, nullptr, nullptr},
    {},
};
// Counts 29 commands and the closing empty row, so a new command must raise the 29. The ids run
// unbroken from 0x4E to 0x69, but the last command has 0x6B, so an id minus 0x4E is not a row
// index there. Rows may share a select handler and still differ in id and availability: the two
// attack rows use AttackSelect, the three shops ShopSelect, play and dance RefreshCommand. The
// last command is usable whatever the unit can do, which keeps the menu from coming up without a
// choice.
static_assert(std::size(kUnitActionMenuItems) == 29 + 1);

// One row per inventory slot; the row's index is the slot.
constexpr MenuItemDef kWeaponListItems[] = {
    {nullptr, 0, 0, 0, 0x49, WeaponListAvailability, WeaponListDraw, WeaponListSelect, nullptr,
     WeaponListSwitchIn, nullptr},
    {nullptr, 0, 0, 0, 0x4A, WeaponListAvailability, WeaponListDraw, WeaponListSelect, nullptr,
     WeaponListSwitchIn, nullptr},
    {nullptr, 0, 0, 0, 0x4B, WeaponListAvailability, WeaponListDraw, WeaponListSelect, nullptr,
     WeaponListSwitchIn, nullptr},
    {nullptr, 0, 0, 0, 0x4C, WeaponListAvailability, WeaponListDraw, WeaponListSelect, nullptr,
     WeaponListSwitchIn, nullptr},
    {nullptr, 0, 0, 0, 0x4D, WeaponListAvailability, WeaponListDraw, WeaponListSelect, nullptr,
     WeaponListSwitchIn, nullptr},
    {},
};

// A single row with handlers of its own for availability, drawing, selection and the cursor's
// arrival. Its id, 0x48, lies just below the weapon list's 0x49 to 0x4D, so the two lists can be
// told apart by id although they share a help handler.
constexpr MenuItemDef kBallistaListItems[] = {
    {nullptr, 0, 0, 0, 0x48, BallistaListAvailability, BallistaListDraw, BallistaListSelect, nullptr,
     BallistaListSwitchIn, nullptr},
    {},
};

// Row 0 is the refresh itself, rows 1 to 5 the inventory slots 0 to 4.
constexpr MenuItemDef kRingListItems[] = {
    {nullptr, 0, 0, 0, 0x38, RingListRefreshAvailability, RingListRefreshDraw, RingListRefreshSelect, nullptr,
     RingListSwitchIn, nullptr},
    {nullptr, 0, 0, 0, 0x39, RingListAvailability, RingListDraw, RingListSelect, nullptr, RingListSwitchIn,
     nullptr},
    {nullptr, 0, 0, 0, 0x3A, RingListAvailability, RingListDraw, RingListSelect, nullptr, RingListSwitchIn,
     nullptr},
    {nullptr, 0, 0, 0, 0x3B, RingListAvailability, RingListDraw, RingListSelect, nullptr, RingListSwitchIn,
     nullptr},
    {nullptr, 0, 0, 0, 0x3C, RingListAvailability, RingListDraw, RingListSelect, nullptr, RingListSwitchIn,
     nullptr},
    {nullptr, 0, 0, 0, 0x3D, RingListAvailability, RingListDraw, RingListSelect, nullptr, RingListSwitchIn,
     nullptr},
    {},
};

// The steal target's inventory slots 0 to 4.
constexpr MenuItemDef kStealListItems[] = {
    {nullptr, 0, 0, 0, 0x1F, StealListAvailability, StealListDraw, StealListSelect, nullptr, nullptr,
     nullptr},
    {nullptr, 0, 0, 0, 0x20, StealListAvailability, StealListDraw, StealListSelect, nullptr, nullptr,
     nullptr},
    {nullptr, 0, 0, 0, 0x21, StealListAvailability, StealListDraw, StealListSelect, nullptr, nullptr,
     nullptr},
    {nullptr, 0, 0, 0, 0x22, StealListAvailability, StealListDraw, StealListSelect, nullptr, nullptr,
     nullptr},
    {nullptr, 0, 0, 0, 0x23, StealListAvailability, StealListDraw, StealListSelect, nullptr, nullptr,
     nullptr},
    {},
};

}  // namespace

// B closes without choosing: the action id stays 0 and the player phase
// takes that as a cancelled move.
const MenuDef kUnitActionMenu = {1,
                                 3,
                                 7,
                                 0,
                                 0,
                                 kUnitActionMenuItems,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 MenuCancelClose,
                                 StartMenuHelpMode,
                                 ShowMenuItemHelp};

// The values are positional, so their order must follow MenuDef's fields: x 1, y 1, width 14,
// height 0, frame style 0, then the rows, the init, end and spare slots, and the cancel and two
// help handlers. Swapping two numbers would still compile and only move or resize the menu.
// Cancelling goes back to the action menu instead of just closing, unlike B in the action menu
// itself.
const MenuDef kWeaponListMenu = {1,
                                 1,
                                 14,
                                 0,
                                 0,
                                 kWeaponListItems,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 CancelToActionMenuFromList,
                                 StartMenuHelpMode,
                                 WeaponListHelp};

// Has the same place, width, cancel and help handlers as the weapon list, so only the row table
// differs. A change to WeaponListHelp therefore affects both lists.
const MenuDef kBallistaListMenu = {1,
                                   1,
                                   14,
                                   0,
                                   0,
                                   kBallistaListItems,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   CancelToActionMenuFromList,
                                   StartMenuHelpMode,
                                   WeaponListHelp};

// Needs a help handler that knows its row numbering: row 0 is no inventory slot, and row 3, for
// example, stands for slot 2. In the weapon list row 3 is slot 3, so handlers cannot be exchanged
// between the two.
const MenuDef kRingListMenu = {1,
                               1,
                               14,
                               0,
                               0,
                               kRingListItems,
                               nullptr,
                               nullptr,
                               nullptr,
                               CancelToActionMenuFromList,
                               StartMenuHelpMode,
                               RingListHelp};

// The steal list is the target's: B has nothing to go back to.
const MenuDef kStealListMenu = {
    14, 4, 14, 0, 0, kStealListItems, nullptr, nullptr, nullptr, nullptr, StartMenuHelpMode, StealListHelp};

// Each row reads summoner, then summoned: character 24 brings in character 63. The bound comes
// from the header, so a fourth row fails to compile until kSummonPairCount is raised, whereas a
// removed row would silently leave a {0, 0} pair at the end.
const SummonPair SummonPairTable[kSummonPairCount] = {
    {24, 63},
    {31, 62},
    {35, 59},
};
