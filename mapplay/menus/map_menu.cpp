#include "mapplay/menus/map_menu.h"

#include <algorithm>

#include "data/item_menu_data.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "screens/chapter_status.h"
#include "screens/guide.h"
#include "screens/options_screen.h"
#include "screens/play_record_screens.h"
#include "screens/unit_list.h"

namespace {

constexpr MenuAction kMapMenuDone =
    kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;
constexpr int kScreenTree = 3;

constexpr int kNodeKindStory = 0;
constexpr int kNodeKindSpecial = 1;

// The closing chapters show their records only once the story has passed
// every one of their flags.
constexpr int kRecordsLockedFirstChapter = 36;
constexpr int kRecordsLockedLastChapter = 45;
constexpr int kRecordsFirstFlag = 113;
constexpr int kRecordsLastFlag = 119;

constexpr int kHelpNoSuspend = 2118;

constexpr int kColorGreyed = 1;
constexpr int kColorUnread = 4;

int TextLayerOf(const MenuProc* menu) { return menu->layers >> 2 & 3; }

void StartRecordsScreen(Proc* proc) { StartPlayRecordScreenChild(proc); }

// Holds the play-record screen in the screens' tree while the menu closes.
const ProcCommand kRecordsHostScript[] = {
    ProcCmdCall(StartRecordsScreen),
    ProcCmdYield(),
    ProcCmdEnd(),
};

}  // namespace

void OpenMapMenu(int column) {
  HoldHandInWindow(OpenMenuAt(&kMapMenu, PackMenuRect(column, kMapMenu.y, kMapMenu.width, kMapMenu.height)));
}

// A design choice. The hand stands 20 pixels before a menu's words, clear of
// them at every phase of its wobble, and a window's frame gives it 8: over
// the map the rest of it stood beside the window, on the figure of a unit
// standing there, as if it pointed at that unit. Two columns more of frame
// hold the whole hand; a unit beside the window lies under the window, as
// every unit the map's windows stand over.
void HoldHandInWindow(MenuProc* menu) {
  if (!menu) return;
  const int grow = std::min(kHandColumns, static_cast<int>(menu->x));
  menu->x = static_cast<int8_t>(menu->x - grow);
  menu->width = static_cast<int8_t>(menu->width + grow);
}

uint8_t MapMenuGuideAvailability(const MenuItemDef*, int) {
  return AllListedEventFlagsClear() ? kMenuItemHidden : kMenuItemUsable;
}

uint8_t MapMenuRecordsAvailability(const MenuItemDef*, int) {
  if (GetChapterNodeKind() != kNodeKindSpecial) return kMenuItemHidden;
  const int chapter = gPlayState.chapter;
  if (chapter >= kRecordsLockedFirstChapter && chapter <= kRecordsLockedLastChapter) {
    for (int flag = kRecordsFirstFlag; flag <= kRecordsLastFlag; ++flag) {
      if (!EventFlagIsSet(flag)) return kMenuItemHidden;
    }
  }
  return kMenuItemUsable;
}

uint8_t MapMenuRetreatAvailability(const MenuItemDef*, int) {
  return GetChapterNodeKind() != kNodeKindStory ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t MapMenuSuspendAvailability(const MenuItemDef*, int) {
  return (gPlayState.flags & kPlayStateSuspendOff) ? kMenuItemGreyed : kMenuItemUsable;
}

void DrawMapMenuGuide(MenuProc* menu, MenuItemProc* item) {
  if (!AreAllGuideEntriesRead()) SetTextColor(&item->textLine, kColorUnread);
  if (item->availability == kMenuItemGreyed) SetTextColor(&item->textLine, kColorGreyed);
  DrawTextString(&item->textLine, GetMessageText(item->definition->nameId));
  PutTextLineOnMap(&item->textLine, BgMapBuffer(TextLayerOf(menu)) + item->row * 32 + item->column);
}

MenuAction MapMenuUnitList(MenuProc*, MenuItemProc*) {
  if (Proc* phase = ProcFindByScript(kPlayerPhaseScript)) ProcGotoLabel(phase, kPlayerPhaseAdjustCamera);
  StartUnitListScreen();
  return kMapMenuDone;
}

MenuAction MapMenuStatus(MenuProc*, MenuItemProc*) {
  StartChapterStatus();
  return kMapMenuDone;
}

MenuAction MapMenuGuide(MenuProc*, MenuItemProc*) {
  StartGuideScreen();
  return kMapMenuDone;
}

MenuAction MapMenuRecords(MenuProc*, MenuItemProc*) {
  ProcSpawn(kRecordsHostScript, kScreenTree);
  return kMapMenuDone;
}

MenuAction MapMenuOptions(MenuProc*, MenuItemProc*) {
  StartOptionsScreen();
  return kMapMenuDone;
}

MenuAction MapMenuRetreat(MenuProc*, MenuItemProc*) {
  StartFixedEventChapterSlot2();
  return kMapMenuDone;
}

MenuAction MapMenuSuspend(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) {
    PinHandCursor(menu, kHelpNoSuspend);
    return kMenuActionSoundCancel;
  }
  QueueFixedEventScript();
  return kMapMenuDone;
}

// Ending the player phase hands the turn to the next phase.
MenuAction MapMenuEnd(MenuProc*, MenuItemProc*) {
  EndProcsOfScript(kPlayerPhaseScript);
  return kMapMenuDone;
}
