// The running menu: creation from its definition, drawing, the per-frame
// input routine, the help modes and closing.
#include "engine/ui/menu.h"

#include <algorithm>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"

namespace {

constexpr int kLongMenuItems = 10;  // from this many items on, the layers scroll
constexpr uint16_t kHelpDismissKeys = kKeyB | kKeyR;
constexpr uint16_t kPauseConfirmKeys = kKeyA | kKeyB;

// `layers` packs two background numbers: bits 0-1 the frame's, bits 2-3 the text's. Frame 1 and
// text 2 are stored as 1 | 2 << 2 = 9, and LayerMask turns that into 1 << 1 | 1 << 2 = 6 for the
// upload request.
int FrameLayer(const MenuProc* menu) { return menu->layers & 3; }
int TextLayer(const MenuProc* menu) { return menu->layers >> 2 & 3; }
int LayerMask(const MenuProc* menu) { return 1 << FrameLayer(menu) | 1 << TextLayer(menu); }

// Null for a menu with no shown items, where `current` is 0 but items[0] was never filled. Callers
// must test for it.
MenuItemProc* CurrentItem(const MenuProc* menu) {
  return menu->itemCount == 0 ? nullptr : menu->items[menu->current];
}

void CallItemRoutine(MenuItemRoutine routine, MenuProc* menu, MenuItemProc* item) {
  if (routine && item) routine(menu, item);
}

void SetLayersScroll(int frameLayer, int textLayer, int y) {
  SetBgScroll(textLayer, 0, y);
  SetBgScroll(frameLayer, 0, y);
}

// Where the hand points at the current item, before any scroll.
static_assert(8 * (kMenuFirstColumn + 1) - kPointingHandClearance - kPointingHandReach >= 0,
              "the hand of a menu at its first column stands on the screen");
void HandPosition(const MenuProc* menu, int* x, int* y) {
  const MenuItemProc* item = CurrentItem(menu);
  // The item's words start at its column. A hand pointing there, or 4
  // pixels further left as a framed menu's would, lies on their first
  // letters at the far end of its wobble: it stands far enough left that
  // its box ends before them at every phase.
  *x = item ? item->column * 8 - kPointingHandClearance : 0;
  *y = item ? item->row * 8 : 0;
}

// How far a long menu's layers scroll to keep the current item in view.
int LongMenuScroll(const MenuProc* menu) {
  // Spreads the scroll evenly over the cursor's way down: with 10 items it is 16 * current / 9, so
  // 0 at the first, 7 at index 4 and 16 at index 9. Below 9 items the unsigned product would wrap
  // to a huge value, so callers check kLongMenuItems first.
  return static_cast<int>(static_cast<unsigned>(menu->itemCount * 16 - 144) * menu->current / 9);
}

// Touches the frame layer only, between the left and right border columns. The index is not
// checked and must be below itemCount.
void HighlightRow(MenuProc* menu, int index, bool on) {
  const MenuItemProc* item = menu->items[index];
  (on ? HighlightMenuRow : UnhighlightMenuRow)(FrameLayer(menu), menu->frameTileBase, menu->x + 1, item->row,
                                               menu->width - 2);
}

void DrawDefaultItem(MenuProc* menu, MenuItemProc* item) {
  const MenuItemDef* definition = item->definition;
  if (definition->color) SetTextColor(&item->textLine, definition->color);
  // Comes after the definition's own colour so that a greyed item loses it.
  if (item->availability == kMenuItemGreyed) SetTextColor(&item->textLine, 1);
  DrawTextString(&item->textLine,
                 definition->nameId ? GetMessageText(definition->nameId) : definition->label);
  // A map row is 32 entries, so row 5, column 3 is entry 163.
  PutTextLineOnMap(&item->textLine, BgMapBuffer(TextLayer(menu)) + item->row * 32 + item->column);
}

// The hand at the current item, with the long-menu scroll.
void DrawHandWithScroll(MenuProc* menu, void (*draw)(int x, int y)) {
  int x;
  int y;
  HandPosition(menu, &x, &y);
  // For a long menu this also sets the scroll of both layers, so drawing the hand is what keeps
  // the layers in step with the cursor.
  MenuScrollOffset(menu, &y);
  draw(x, y);
}

// Script steps, as process routines.
void MenuDrawStep(Proc* proc) { DrawMenu(MenuOfProc(proc)); }
void MenuCallbacksStep(Proc* proc) { StartMenuCallbacks(MenuOfProc(proc)); }
void MenuInputStep(Proc* proc) { MenuInputLoop(MenuOfProc(proc)); }
void MenuEndColorCycle(Proc*) { EndTextColorCycle(); }

void EnterMenuHelpMode(Proc* proc) {
  MenuProc* menu = MenuOfProc(proc);
  LoadHelpBoxGfx(nullptr, -1);
  // MenuHelpModeLoop reports only cursor moves, so the item the cursor already stands on has to be
  // announced here, once the graphics are loaded.
  CallItemRoutine(menu->definition->onHelpItem, menu, CurrentItem(menu));
}

void MenuHelpModeLoop(Proc* proc);
void MenuHelpAtHandLoop(Proc* proc);
void MenuPausedLoop(Proc* proc);

// A menu waits while the map camera glides.
int CameraGliding(Proc*) {
  // With no glide script installed, the menu does not wait.
  const ProcCommand* glide = gInterfaceHooks.cameraGlideScript;
  return glide && ProcFindByScript(glide) ? 1 : 0;
}

// The help and pause loops jump back to this script rather than to kMenuScript, so input resumes
// without a redraw or a second onInit.
constexpr ProcCommand kMenuInputScript[] = {
    ProcCmdSetRoutine(MenuInputStep),
    ProcCmdCall(MenuEndColorCycle),
    ProcCmdEnd(),
};

// The yield stands before every step that reads the MenuProc, because CreateMenuFromDef fills its
// fields only after the spawn. Drawing comes before the callbacks, so whatever onInit or
// onSwitchIn draws lands on top of the finished menu.
constexpr ProcCommand kMenuScript[] = {
    ProcCmdName("E_Menu"),
    ProcCmdYield(),
    ProcCmdRepeatWhile(CameraGliding),
    ProcCmdCall(StartTextColorCycle),
    ProcCmdCall(MenuDrawStep),
    ProcCmdCall(MenuCallbacksStep),
    ProcCmdJump(kMenuInputScript),
    ProcCmdEnd(),
};

// An item's process does no work of its own; it stays halted and its user area holds the
// MenuItemProc that the menu's `items` points to.
constexpr ProcCommand kMenuItemScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

constexpr ProcCommand kMenuHelpModeScript[] = {
    ProcCmdCall(EnterMenuHelpMode),
    ProcCmdSetRoutine(MenuHelpModeLoop),
    ProcCmdEnd(),
};

constexpr ProcCommand kMenuHelpAtHandScript[] = {
    ProcCmdSetRoutine(MenuHelpAtHandLoop),
    ProcCmdEnd(),
};

constexpr ProcCommand kMenuPausedScript[] = {
    ProcCmdSetRoutine(MenuPausedLoop),
    ProcCmdEnd(),
};

void MenuHelpModeLoop(Proc* proc) {
  MenuProc* menu = MenuOfProc(proc);
  // Must run before MenuCursorMoved, which compares the `previous` and `current` set here. The
  // items' switch routines and the highlight therefore work in help mode as they do in normal
  // input.
  MenuMoveCursor(menu);
  DrawHandWithScroll(menu, DrawPointingHand);
  // Dismissal wins over a move made in the same frame: the new item gets no onHelpItem call.
  if (gKeyState->newPresses & kHelpDismissKeys) {
    DismissHelpBox();
    ProcJumpToScript(proc, kMenuInputScript);
  } else if (MenuCursorMoved(menu)) {
    CallItemRoutine(menu->definition->onHelpItem, menu, CurrentItem(menu));
  }
}

// The cursor is not moved here, so the box opened by PinHandCursor keeps matching the spot the
// hand points at.
void MenuHelpAtHandLoop(Proc* proc) {
  DrawHandWithScroll(MenuOfProc(proc), DrawStaticPointingHand);
  if (gKeyState->newPresses & kHelpDismissKeys) {
    DismissHelpBox();
    ProcJumpToScript(proc, kMenuInputScript);
  }
}

void MenuPausedLoop(Proc* proc) {
  DrawHandWithScroll(MenuOfProc(proc), DrawStaticPointingHand);
  if (gKeyState->newPresses & kPauseConfirmKeys) ProcJumpToScript(proc, kMenuInputScript);
}

}  // namespace

MenuProc* MenuOfProc(Proc* proc) { return ProcUserArea<MenuProc>(proc); }

MenuProc* FindMenu() {
  Proc* proc = ProcFindByScript(kMenuScript);
  return proc ? MenuOfProc(proc) : nullptr;
}

// `rect` holds four signed bytes, lowest first: x, y, width, height; its top bit also marks the
// menu hidden. 0x800A0203 gives x 3 (or kMenuFirstColumn if that is larger), y 2, width 10,
// hidden, and a height of -128 that is replaced below. With a parent the menu blocks it; without
// one it pauses the logic processes.
MenuProc* CreateMenuFromDef(const MenuDef* definition, uint32_t rect, int frameLayer, int frameTileBase,
                            int textLayer, int userValue, Proc* parent) {
  const int x = std::max<int>(static_cast<int8_t>(rect), kMenuFirstColumn);
  const int y = static_cast<int8_t>(rect >> 8);
  const int width = static_cast<int8_t>(rect >> 16);
  int height = static_cast<int8_t>(rect >> 24);
  const uint8_t hidden = rect >> 31 ? kMenuFlagHidden : 0;

  SetLayersScroll(frameLayer, textLayer, 0);
  PlayInterfaceSound(kSoundMenuOpen);
  Proc* proc;
  uint8_t flags;
  if (parent) {
    proc = ProcSpawnBlocking(kMenuScript, parent);
    flags = hidden;
  } else {
    PauseLogicProcs();
    proc = ProcSpawn(kMenuScript, 3);
    // Records that this menu did the pausing, so that CloseMenu resumes the logic processes only
    // for such a menu.
    flags = kMenuFlagPausedLogic | hidden;
  }
  MenuProc* menu = MenuOfProc(proc);
  menu->proc = proc;
  menu->flags = flags;

  int count = 0;
  int index = 0;
  // The list ends at the first entry without isAvailable, so an entry needs that routine even when
  // the override decides for it. `index` counts all entries, `count` only the shown ones.
  for (const MenuItemDef* item = definition->items; item->isAvailable; ++item, ++index) {
    uint8_t availability = CallMenuAvailabilityOverride(item, index);
    // An override result of 0 means no decision and leaves it to the item's own routine.
    if (availability == 0) availability = item->isAvailable(item, index);
    if (availability == kMenuItemHidden) continue;
    // The menu state has room for 11 rows; the console wrote further ones
    // over the fields that follow. They are left out instead.
    if (count == kMenuMaxItems) {
      LogWarning("menu: more than %d items are shown; item %d is left out", kMenuMaxItems, index);
      continue;
    }
    Proc* itemProc = ProcSpawn(kMenuItemScript, proc);
    MenuItemProc* shown = ProcUserArea<MenuItemProc>(itemProc);
    menu->items[count] = shown;
    shown->column = static_cast<int16_t>(x + 1);
    // Each shown item takes two rows below the top border: with y 2, the third one stands on row 2
    // + 1 + 4 = 7.
    shown->row = static_cast<int16_t>(y + 1 + 2 * count);
    shown->definition = item;
    // The place in the definition, not on screen: if entry 1 is hidden, entry 2 is found at
    // items[1] but keeps index 2.
    shown->index = static_cast<uint8_t>(index);
    shown->availability = availability;
    // A hidden menu gets no text lines, which works because DrawMenu returns before using them.
    if (!hidden) InitTextLine(&shown->textLine, width - 1);
    ++count;
  }

  menu->definition = definition;
  menu->x = static_cast<int8_t>(x);
  menu->y = static_cast<int8_t>(y);
  menu->width = static_cast<int8_t>(width);
  menu->itemCount = static_cast<uint8_t>(count);
  menu->current = 0;
  // Matches no row, so MenuCursorMoved is true until the first MenuMoveCursor overwrites it.
  menu->previous = 0xFF;
  // A height too small for the rows, including the negative one of a hidden menu, grows to two
  // rows per item plus two for the borders: 4 items turn 8 into 10.
  if (y + height < y + 1 + 2 * count) height = 2 * count + 2;
  menu->height = static_cast<int8_t>(height);
  menu->layers = static_cast<uint8_t>((frameLayer & 3) | (textLayer & 3) << 2);
  menu->frameTileBase = static_cast<uint16_t>(frameTileBase);
  menu->userValue = static_cast<uint16_t>(userValue);
  // The key that opened the menu must not act on it.
  gKeyState->newPresses = 0;
  return menu;
}

void DrawMenu(MenuProc* menu) {
  if (menu->flags & kMenuFlagHidden) return;
  PaintMenuFrame(BgMapBuffer(FrameLayer(menu)), menu->x, menu->y, menu->width, menu->height,
                 menu->frameTileBase, menu->definition->frameStyle);
  // Has to precede the items, whose text goes into this same rectangle.
  ClearMapRect(BgMapBuffer(TextLayer(menu)), menu->x, menu->y, menu->width, menu->height);
  for (int i = 0; i < menu->itemCount; ++i) {
    MenuItemProc* item = menu->items[i];
    // A custom onDraw replaces the default drawing entirely, colours and greying included.
    if (item->definition->onDraw) {
      item->definition->onDraw(menu, item);
    } else {
      DrawDefaultItem(menu, item);
    }
  }
  if (menu->itemCount != 0) HighlightRow(menu, menu->current, true);
  RequestBgMapUpload(LayerMask(menu));
}

void StartMenuCallbacks(MenuProc* menu) {
  if (menu->definition->onInit) menu->definition->onInit(menu);
  // Read after onInit, so if that routine changes `current`, the item it chose gets the
  // onSwitchIn. Hidden menus run both callbacks too.
  MenuItemProc* item = CurrentItem(menu);
  if (item) CallItemRoutine(item->definition->onSwitchIn, menu, item);
}

// One frame of input. A frozen menu only shows its hand, and since that test comes first, a
// pending close waits until the menu is unfrozen. Otherwise the cursor moves, the keys produce a
// set of action bits, and the bits are carried out in a fixed order, with the close ahead of the
// sounds and the clearing.
void MenuInputLoop(MenuProc* menu) {
  if (menu->flags & kMenuFlagFrozen) {
    int x;
    int y;
    HandPosition(menu, &x, &y);
    DrawStaticPointingHand(x, y);
    return;
  }
  // Set by kMenuActionCloseNextFrame in an earlier frame; keys are no longer read in this one.
  if (menu->flags & kMenuFlagCloseNextFrame) {
    CloseMenu(menu);
    return;
  }
  // Runs before the keys, so Down and A pressed together select the item just moved to.
  MenuMoveCursor(menu);
  const MenuAction action = MenuHandleKeys(menu);
  // Closing frees the menu's state; what the later bits and the hand need is
  // taken first.
  const int frameLayer = FrameLayer(menu);
  const int textLayer = TextLayer(menu);
  const bool closed = action & kMenuActionClose;
  bool longMenu = false;
  int handX = 0;
  int handY = 0;
  int scroll = 0;
  if (closed) {
    longMenu = menu->itemCount >= kLongMenuItems;
    HandPosition(menu, &handX, &handY);
    if (longMenu) scroll = LongMenuScroll(menu);
    CloseMenu(menu);
  }
  if (action & kMenuActionSoundConfirm) PlayInterfaceSound(kSoundConfirm);
  if (action & kMenuActionSoundCancel) PlayInterfaceSound(kSoundCancel);
  if (action & kMenuActionClearLayers) {
    FillBgMap(BgMapBuffer(frameLayer), 0);
    FillBgMap(BgMapBuffer(textLayer), 0);
    RequestBgMapUpload(1 << frameLayer | 1 << textLayer);
  }
  if ((action & kMenuActionEndFace) && gInterfaceHooks.endFaceSlot) gInterfaceHooks.endFaceSlot(0);
  // A close that is not marked handled still points the hand, and a long
  // menu's layers take its scroll again, from what was taken before the close.
  if (closed) {
    if (action & kMenuActionHandled) return;
    if (longMenu) SetLayersScroll(frameLayer, textLayer, scroll);
    // `scroll` is still 0 for a short menu.
    DrawPointingHand(handX, handY - scroll);
    return;
  }
  // Only reached while the menu is open; after a close, `menu` may no longer be written.
  if (action & kMenuActionCloseNextFrame) menu->flags |= kMenuFlagCloseNextFrame;
  if (action & kMenuActionHandled) return;
  DrawHandWithScroll(menu, DrawPointingHand);
}

void MenuMoveCursor(MenuProc* menu) {
  // Done even for an empty menu, so that MenuCursorMoved reports no move there.
  menu->previous = menu->current;
  if (menu->itemCount == 0) return;
  const uint16_t repeated = gKeyState->repeated;
  // True when the repeat state holds nothing beyond this frame's new presses. With 5 items, a
  // fresh Up at 0 goes to 4 and a fresh Down at 4 goes to 0.
  const bool freshPress = repeated == gKeyState->newPresses;
  if (repeated & kKeyUp) {
    if (menu->current > 0) {
      --menu->current;
    } else {
      // Only a fresh press wraps; an auto-repeat stops at the top.
      if (!freshPress) return;
      menu->current = static_cast<uint8_t>(menu->itemCount - 1);
    }
  }
  if (repeated & kKeyDown) {
    if (menu->current == menu->itemCount - 1) {
      if (!freshPress) return;
      menu->current = 0;
    } else {
      ++menu->current;
    }
  }
  // Also ends a wrap in a one-item menu, which goes from 0 to 0 and so makes no sound and calls no
  // routine.
  if (menu->current == menu->previous) return;
  HighlightRow(menu, menu->previous, false);
  HighlightRow(menu, menu->current, true);
  PlayInterfaceSound(kSoundCursor);
  MenuItemProc* old = menu->items[menu->previous];
  // Both switch routines already see the new `current`; the old index is in `previous`.
  CallItemRoutine(old->definition->onSwitchOut, menu, old);
  MenuItemProc* now = menu->items[menu->current];
  CallItemRoutine(now->definition->onSwitchIn, menu, now);
}

// A goes before B, and B before R. onIdle runs every frame, but its result counts only when no A
// is pressed and no onCancel replaces it. An empty menu returns at once, so even B does nothing
// there.
MenuAction MenuHandleKeys(MenuProc* menu) {
  MenuItemProc* item = CurrentItem(menu);
  if (!item) return 0;
  const MenuItemDef* definition = item->definition;
  MenuAction result = definition->onIdle ? definition->onIdle(menu, item) : 0;
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyA) {
    // The override is asked first; kMenuActionNone from it lets the item's own onSelect run.
    const MenuAction overridden = CallMenuSelectOverride(menu, item);
    if (overridden != kMenuActionNone) return overridden;
    return definition->onSelect ? definition->onSelect(menu, item) : kMenuActionNone;
  }
  if (pressed & kKeyB) {
    if (menu->definition->onCancel) result = menu->definition->onCancel(menu, item);
  } else if (pressed & kKeyR) {
    if (menu->definition->onHelpKey) menu->definition->onHelpKey(menu);
  }
  return result;
}

void CloseMenu(MenuProc* menu) {
  // Set ahead of the callbacks below, so they can tell a closing menu from a running one.
  menu->flags |= kMenuFlagClosing;
  MenuItemProc* item = CurrentItem(menu);
  if (item) CallItemRoutine(item->definition->onSwitchOut, menu, item);
  if (menu->definition->onEnd) menu->definition->onEnd(menu);
  if (menu->flags & kMenuFlagPausedLogic) ResumeLogicProcs();
  // The layer numbers live in the process's own state, so they are read before it is terminated.
  // Callers must not use `menu` after this function returns.
  const int frameLayer = FrameLayer(menu);
  const int textLayer = TextLayer(menu);
  ProcTerminate(menu->proc);
  // The layers keep their contents; callers clear them.
  SetLayersScroll(frameLayer, textLayer, 0);
}

void CloseAllMenus() {
  for (Proc* proc = ProcFindByScript(kMenuScript); proc; proc = ProcFindNextByScript(kMenuScript, proc)) {
    CloseMenu(MenuOfProc(proc));
  }
}

void FreezeMenu() {
  // Acts on the one menu FindMenu returns, and does nothing when there is none.
  if (MenuProc* menu = FindMenu()) menu->flags |= kMenuFlagFrozen;
}

void UnfreezeMenu() {
  if (MenuProc* menu = FindMenu()) menu->flags &= static_cast<uint8_t>(~kMenuFlagFrozen);
}

void SyncMenuLayers(MenuProc* menu) { RequestBgMapUpload(LayerMask(menu)); }

// Empties both maps entirely, not just the menu's rectangle, so anything else drawn on those
// layers goes too.
void ClearMenuLayers(MenuProc* menu) {
  FillBgMap(BgMapBuffer(FrameLayer(menu)), 0);
  FillBgMap(BgMapBuffer(TextLayer(menu)), 0);
  RequestBgMapUpload(LayerMask(menu));
}

bool MenuCursorMoved(const MenuProc* menu) { return menu->current != menu->previous; }

// The unscrolled position; for a long menu the caller has to pass y through MenuScrollOffset to
// match the screen.
void MenuCursorPixelPos(const MenuProc* menu, int* x, int* y) { HandPosition(menu, x, y); }

void MenuScrollOffset(MenuProc* menu, int* y) {
  // Short menus keep y as it is, and their layers' scroll is not touched.
  if (menu->itemCount < kLongMenuItems) return;
  const int scroll = LongMenuScroll(menu);
  SetLayersScroll(FrameLayer(menu), TextLayer(menu), scroll);
  *y -= scroll;
}

// Changes only the look of the row; `current` stays, and the next cursor move does not clear a
// highlight set on some other row.
void SetMenuItemHighlight(MenuProc* menu, int index, int on) { HighlightRow(menu, index, on != 0); }

void StartMenuHelpMode(MenuProc* menu) { ProcJumpToScript(menu->proc, kMenuHelpModeScript); }

// Opens one fixed message at the hand's position and holds the menu until B or R. The graphics are
// loaded before the box that uses them. The returned 0 carries no action bits, so the menu is
// neither closed nor cleared.
MenuAction PinHandCursor(MenuProc* menu, int messageId) {
  ProcJumpToScript(menu->proc, kMenuHelpAtHandScript);
  LoadHelpBoxGfx(nullptr, -1);
  PopUpHelpBox(GetPointingHandX(), GetPointingHandY(), messageId);
  return 0;
}

// The menu stays on screen with a still hand until A or B leads back to the input script.
MenuAction PauseMenuUntilConfirm(MenuProc* menu) {
  ProcJumpToScript(menu->proc, kMenuPausedScript);
  return 0;
}
