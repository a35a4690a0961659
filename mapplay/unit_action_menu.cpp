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

// NOT BUILT YET: the target selections' callbacks of the commands; they
// do nothing and answer 0.
MenuAction CancelToActionMenu(Proc*, TargetCandidate*) { return 0; }
MenuAction CancelToActionMenuWithCamera(Proc*, TargetCandidate*) { return 0; }
void RefreshTargetSelStart(Proc*) {}
void RefreshTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction RefreshTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void StealTargetSelStart(Proc*) {}
void StealTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction StealTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void SummonTargetSelStart(Proc*) {}
MenuAction SummonTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void UnlockTargetSelStart(Proc*) {}
MenuAction UnlockTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void SupportTargetSelStart(Proc*) {}
void SupportTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction SupportTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void TalkTargetSelStart(Proc*) {}
void TalkTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction TalkTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void TradeTargetSelStart(Proc*) {}
void TradeTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction TradeTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void AttackTargetSelStart(Proc*) {}
void AttackTargetSelEnd(Proc*) {}
void AttackTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction AttackTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
MenuAction AttackTargetSelCancel(Proc*, TargetCandidate*) { return 0; }
MenuAction AttackTargetSelHelp(Proc*, TargetCandidate*) { return 0; }
void GiveTargetSelStart(Proc*) {}
void GiveTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction GiveTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void TakeTargetSelStart(Proc*) {}
void TakeTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction TakeTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void DropTargetSelStart(Proc*) {}
MenuAction DropTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
void RescueTargetSelStart(Proc*) {}
void RescueTargetSelSwitchIn(Proc*, TargetCandidate*) {}
MenuAction RescueTargetSelSelect(Proc*, TargetCandidate*) { return 0; }
MenuAction RescueTargetSelHelp(Proc*, TargetCandidate*) { return 0; }
// NOT BUILT YET: the lists' cancel reopens the action menu and does no more.
MenuAction CancelToActionMenuFromList(MenuProc*, MenuItemProc*) {
  OpenActionMenu();
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel | kMenuActionClearLayers |
         kMenuActionEndFace;
}
