// The unit action menu that opens where a unit's move ends: its commands'
// availability and select routines, the weapon, ballista, ring and steal
// lists, and the callbacks of the target selections the commands start. The
// menu definitions themselves are in data/unit_action_menu_data.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/ui/menu.h"

// Where the item lists put the unit's face and its stat window.
constexpr int kListFaceX = 176;
constexpr int kListFaceY = 12;
// The lists (14 wide) stand from the menus' first column; their stat window
// (14 wide) stands right of them, at the screen's right edge.
constexpr int kStatWindowColumn = kMenuFirstColumn + 14;
constexpr int kStatWindowRow = 11;

struct MapUnit;
struct Proc;

// Opens on the side of the screen away from the cursor.
void OpenActionMenu();

// In tree 3: the camera brought back to the active unit when it is out of
// view, then the action menu; the picks and selections cancel through it.
extern const ProcCommand kCameraThenActionMenuScript[];

// Availability of the commands, by item id.
uint8_t SeizeAvailability(const MenuItemDef* item, int index);           // 0x4E
uint8_t AttackAvailability(const MenuItemDef* item, int index);          // 0x4F
uint8_t BallistaAttackAvailability(const MenuItemDef* item, int index);  // 0x50
uint8_t StaffAvailability(const MenuItemDef* item, int index);           // 0x51
uint8_t MountAvailability(const MenuItemDef* item, int index);           // 0x52
uint8_t LeaveBallistaAvailability(const MenuItemDef* item, int index);   // 0x53
uint8_t PlayAvailability(const MenuItemDef* item, int index);            // 0x54
uint8_t DanceAvailability(const MenuItemDef* item, int index);           // 0x55
uint8_t StealAvailability(const MenuItemDef* item, int index);           // 0x56
uint8_t SummonAvailability(const MenuItemDef* item, int index);          // 0x57; repairs state bits
uint8_t SecondSummonAvailability(const MenuItemDef* item, int index);    // 0x58
uint8_t UnlockAvailability(const MenuItemDef* item, int index);          // 0x59
uint8_t TalkAvailability(const MenuItemDef* item, int index);            // 0x5A
uint8_t SupportAvailability(const MenuItemDef* item, int index);         // 0x5B
uint8_t VisitAvailability(const MenuItemDef* item, int index);           // 0x5C
uint8_t ChestAvailability(const MenuItemDef* item, int index);           // 0x5D
uint8_t DoorAvailability(const MenuItemDef* item, int index);            // 0x5E
uint8_t ArmoryAvailability(const MenuItemDef* item, int index);          // 0x5F
uint8_t VendorAvailability(const MenuItemDef* item, int index);          // 0x60
uint8_t SecretShopAvailability(const MenuItemDef* item, int index);      // 0x61
uint8_t ArenaAvailability(const MenuItemDef* item, int index);           // 0x62
uint8_t RescueAvailability(const MenuItemDef* item, int index);          // 0x63
uint8_t DropAvailability(const MenuItemDef* item, int index);            // 0x64
uint8_t TakeAvailability(const MenuItemDef* item, int index);            // 0x65
uint8_t GiveAvailability(const MenuItemDef* item, int index);            // 0x66
uint8_t ItemsAvailability(const MenuItemDef* item, int index);           // 0x67
uint8_t TradeAvailability(const MenuItemDef* item, int index);           // 0x68
uint8_t SupplyAvailability(const MenuItemDef* item, int index);          // 0x69

// Select routines of the commands.
MenuAction SeizeSelect(MenuProc* menu, MenuItemProc* item);
MenuAction AttackSelect(MenuProc* menu, MenuItemProc* item);  // 0x4F and 0x50
MenuAction StaffSelect(MenuProc* menu, MenuItemProc* item);
MenuAction MountSelect(MenuProc* menu, MenuItemProc* item);
MenuAction LeaveBallistaSelect(MenuProc* menu, MenuItemProc* item);
MenuAction RefreshCommand(MenuProc* menu, MenuItemProc* item);  // play and dance
MenuAction StealSelect(MenuProc* menu, MenuItemProc* item);
MenuAction SummonSelect(MenuProc* menu, MenuItemProc* item);
MenuAction SecondSummonSelect(MenuProc* menu, MenuItemProc* item);
MenuAction UnlockSelect(MenuProc* menu, MenuItemProc* item);
MenuAction TalkSelect(MenuProc* menu, MenuItemProc* item);
MenuAction SupportSelect(MenuProc* menu, MenuItemProc* item);
MenuAction VisitSelect(MenuProc* menu, MenuItemProc* item);
MenuAction ChestSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DoorSelect(MenuProc* menu, MenuItemProc* item);
MenuAction ShopSelect(MenuProc* menu, MenuItemProc* item);  // the three shops
MenuAction ArenaSelect(MenuProc* menu, MenuItemProc* item);
MenuAction RescueSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DropSelect(MenuProc* menu, MenuItemProc* item);
MenuAction TakeSelect(MenuProc* menu, MenuItemProc* item);
MenuAction GiveSelect(MenuProc* menu, MenuItemProc* item);
MenuAction ItemsSelect(MenuProc* menu, MenuItemProc* item);
MenuAction TradeSelect(MenuProc* menu, MenuItemProc* item);
MenuAction SupplySelect(MenuProc* menu, MenuItemProc* item);
MenuAction WaitSelect(MenuProc* menu, MenuItemProc* item);

// The attack command shows every weapon's range while the cursor is on it.
void AttackSwitchIn(MenuProc* menu, MenuItemProc* item);
void AttackSwitchOut(MenuProc* menu, MenuItemProc* item);

// The staff command shows the reach of every usable staff the same way.
void StaffSwitchIn(MenuProc* menu, MenuItemProc* item);
void StaffSwitchOut(MenuProc* menu, MenuItemProc* item);

// Weapon list: items 0x49 to 0x4D, inventory slots 0 to 4.
uint8_t WeaponListAvailability(const MenuItemDef* item, int index);
void WeaponListDraw(MenuProc* menu, MenuItemProc* item);
MenuAction WeaponListSelect(MenuProc* menu, MenuItemProc* item);
void WeaponListSwitchIn(MenuProc* menu, MenuItemProc* item);
void WeaponListHelp(MenuProc* menu, MenuItemProc* item);

// Ballista list: item 0x48.
uint8_t BallistaListAvailability(const MenuItemDef* item, int index);
void BallistaListDraw(MenuProc* menu, MenuItemProc* item);
MenuAction BallistaListSelect(MenuProc* menu, MenuItemProc* item);
void BallistaListSwitchIn(MenuProc* menu, MenuItemProc* item);

// Ring list: item 0x38 the refresh pseudo-item, 0x39 to 0x3D slots 0 to 4.
uint8_t RingListRefreshAvailability(const MenuItemDef* item, int index);
void RingListRefreshDraw(MenuProc* menu, MenuItemProc* item);
MenuAction RingListRefreshSelect(MenuProc* menu, MenuItemProc* item);
uint8_t RingListAvailability(const MenuItemDef* item, int index);
void RingListDraw(MenuProc* menu, MenuItemProc* item);
MenuAction RingListSelect(MenuProc* menu, MenuItemProc* item);
void RingListSwitchIn(MenuProc* menu, MenuItemProc* item);
void RingListHelp(MenuProc* menu, MenuItemProc* item);

// Steal list: items 0x1F to 0x23, the target's inventory slots 0 to 4.
uint8_t StealListAvailability(const MenuItemDef* item, int index);
void StealListDraw(MenuProc* menu, MenuItemProc* item);
MenuAction StealListSelect(MenuProc* menu, MenuItemProc* item);
void StealListHelp(MenuProc* menu, MenuItemProc* item);

// Back to the action menu from a target selection or from a list.
MenuAction CancelToActionMenu(Proc* selection, TargetCandidate* candidate);            // 0x19
MenuAction CancelToActionMenuWithCamera(Proc* selection, TargetCandidate* candidate);  // 0x19
MenuAction CancelToActionMenuFromList(MenuProc* menu, MenuItemProc* item);             // 0x3B

// Target selection callbacks of the commands.
void AttackTargetSelStart(Proc* selection);
void AttackTargetSelEnd(Proc* selection);
void AttackTargetSelSwitchIn(Proc* selection, TargetCandidate* candidate);
MenuAction AttackTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction AttackTargetSelCancel(Proc* selection, TargetCandidate* candidate);
MenuAction AttackTargetSelHelp(Proc* selection, TargetCandidate* candidate);
MenuAction RefreshTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction SummonTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction StealTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction UnlockTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction TalkTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction SupportTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction TradeTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction RescueTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction RescueTargetSelHelp(Proc* selection, TargetCandidate* candidate);  // 0
MenuAction DropTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction TakeTargetSelSelect(Proc* selection, TargetCandidate* candidate);
MenuAction GiveTargetSelSelect(Proc* selection, TargetCandidate* candidate);

// The command selections' windows and help, at their start and at each
// candidate.
void RefreshTargetSelStart(Proc* proc);
void RefreshTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void StealTargetSelStart(Proc* proc);
void StealTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void SummonTargetSelStart(Proc* proc);
void UnlockTargetSelStart(Proc* proc);
void SupportTargetSelStart(Proc* proc);
void SupportTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void TalkTargetSelStart(Proc* proc);
void TalkTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void TradeTargetSelStart(Proc* proc);
void TradeTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void GiveTargetSelStart(Proc* proc);
void GiveTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void TakeTargetSelStart(Proc* proc);
void TakeTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
void DropTargetSelStart(Proc* proc);
void RescueTargetSelStart(Proc* proc);
void RescueTargetSelSwitchIn(Proc* proc, TargetCandidate* candidate);
