// The menus that hang off the unit action menu for items and staves (the
// item list with its sub-menu and discard question, the staff list), the
// rule that decides whether an item can be used now, the start of an item
// or staff use, the staff selections' callbacks and the two tile picks.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/ui/menu.h"

struct MapUnit;

// Item kinds the rules name.
// The animated target marker of the warp staff and of the formation swap.
constexpr uint32_t kWarpMarkerAnimation = 0x087B7094;
constexpr int kItemTorchStaff = 86;
constexpr int kItemTeleportStaff = 84;

// Message ids of the greyed "use" help.
constexpr int kHelpUseNoEffect = 2107;
constexpr int kHelpUseNotNow = 2108;
constexpr int kHelpUseLevelTooLow = 2109;
constexpr int kHelpUseLevelTooLowToLose = 2110;
constexpr int kHelpUseNoDoor = 2111;
constexpr int kHelpUseNoChest = 2112;
constexpr int kHelpUseNeedsThief = 2113;
constexpr int kHelpUseNothingToOpen = 2115;

bool ItemHasUsableTargets(const MapUnit* unit, int item);       // usable on the map now
bool IsItemUsableOutsideBattle(const MapUnit* unit, int item);  // boosters, promotions and the like
bool PromotionItemUsable(const MapUnit* unit, int item);
int UseGreyedHelpText(int item);             // for the active unit
void StartItemUse(MapUnit* unit, int item);  // the item in the active unit's item slot

// The lists the action menu opens, with the unit's portrait.
void OpenItemList(MapUnit* unit);
void OpenStaffList(MapUnit* unit);

// A list's portrait in face slot 0 and the item stat window beside the
// list, which ends with it.
void StartListFace(const MapUnit* unit, int x, int y);
void StartListStatWindow(MenuProc* list, MapUnit* unit, int column, int row);

// The item list and its sub-menu.
uint8_t ItemListSlotAvailability(const MenuItemDef* item, int index);
void DrawItemListSlot(MenuProc* menu, MenuItemProc* item);
void ItemListSlotSwitchIn(MenuProc* menu, MenuItemProc* item);
MenuAction ItemListSlotSelect(MenuProc* menu, MenuItemProc* item);
void ShowItemListSlotHelp(MenuProc* menu, MenuItemProc* item);
uint8_t ItemUseAvailability(const MenuItemDef* item, int index);
uint8_t ItemEquipAvailability(const MenuItemDef* item, int index);
uint8_t ItemTradeAvailability(const MenuItemDef* item, int index);
uint8_t ItemDiscardAvailability(const MenuItemDef* item, int index);
// The sub-menu's commands: the item list's name on the hand's row ends
// before the hand while it stands there.
void ItemSubMenuSwitchIn(MenuProc* menu, MenuItemProc* item);
void ItemSubMenuSwitchOut(MenuProc* menu, MenuItemProc* item);
MenuAction ItemUseSelect(MenuProc* menu, MenuItemProc* item);
MenuAction ItemEquipSelect(MenuProc* menu, MenuItemProc* item);
MenuAction ItemTradeSelect(MenuProc* menu, MenuItemProc* item);
MenuAction ItemDiscardSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DiscardYesSelect(MenuProc* menu, MenuItemProc* item);
void SelectDefaultFont(MenuProc* menu);
MenuAction CloseItemSubMenu(MenuProc* menu, MenuItemProc* item);  // the saved tiles back under it

// The staff list.
uint8_t StaffListSlotAvailability(const MenuItemDef* item, int index);
void DrawStaffListSlot(MenuProc* menu, MenuItemProc* item);
void StaffListSlotSwitchIn(MenuProc* menu, MenuItemProc* item);
void StaffListSlotSwitchOut(MenuProc* menu, MenuItemProc* item);
MenuAction StaffListSlotSelect(MenuProc* menu, MenuItemProc* item);
void ShowStaffListSlotHelp(MenuProc* menu, MenuItemProc* item);

// The repair list: items 0x1A to 0x1E, the repair target's slots 0 to 4.
uint8_t RepairListSlotAvailability(const MenuItemDef* item, int index);
void DrawRepairListSlot(MenuProc* menu, MenuItemProc* item);
void RepairListSlotSwitchIn(MenuProc* menu, MenuItemProc* item);
MenuAction RepairListSlotSelect(MenuProc* menu, MenuItemProc* item);
void ShowRepairListSlotHelp(MenuProc* menu, MenuItemProc* item);

// Select overrides of the staff selections.
MenuAction StaffUnitChosen(Proc* selection, TargetCandidate* candidate);
MenuAction StaffTileChosen(Proc* selection, TargetCandidate* candidate);
MenuAction TeleportUnitChosen(Proc* selection, TargetCandidate* candidate);

// The tile picks, in tree 3: where the teleport staff sends its target
// (ActionData's target) and where the torch staff lights.
extern const ProcCommand kTeleportTilePickScript[];
extern const ProcCommand kTorchTilePickScript[];

// The staff and repair selections' other callbacks; choosing the repair
// target opens its repair list.
void HostileStaffTargetSelStart(Proc* proc);
void HostileStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void BarrierStaffTargetSelStart(Proc* proc);
void BarrierStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void CureStaffTargetSelStart(Proc* proc);
void CureStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void HealStaffTargetSelStart(Proc* proc);
void HealStaffTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void StaffTargetSelEnd(Proc* proc);  // the help box and the text layers cleared
void StaffUnitTargetSelStart(Proc* proc);
void StaffUnitTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void RepairTargetSelStart(Proc* proc);
void RepairTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
MenuAction RepairTargetSelSelect(Proc* proc, TargetCandidate* candidate);
