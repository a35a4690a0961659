/*
 * Gives an item to a unit and, when the inventory has no room, makes the player choose which item
 * to give up. StartItemDiscard parks the new item in gMapScreenState, opens a portrait, a stat
 * window and a message, and spawns a script that opens one of two menus: send to the convoy, or
 * throw away. The chosen row's handler swaps the items and records the one given up in the action
 * data, which the closing notice reads. The stat window compares each row with the equipped
 * weapon, using gBattleActor for the row and gBattleTarget as the baseline. The item sparkle at
 * the end stands apart from this flow.
 */
#include "mapplay/menus/item_discard.h"

#include "engine/core/key_state.h"
#include "engine/core/timed_procs.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "events/text/talk_engine.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/windows/help_box.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/battle_unit.h"
#include "rules/convoy.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/convoy_discard.h"

// Convoy size taken before the menu opens. The notice must use this count and not a new one: if
// the item sent took the last free place, a recount would find the convoy full and report the item
// as thrown away.
uint8_t DiscardConvoyCount;

namespace {

constexpr int kMessageConvoyReachable = 2121;
constexpr int kMessageConvoyOutOfReach = 2120;
constexpr int kMessageThrowAwayQuestion = 2093;
constexpr int kDialogueChoiceYes = 1;
constexpr int kDialogueChoiceNo = 2;
constexpr int kLabelNotice = 99;

// The stat window's layout.
constexpr int kStatWindowWidth = 14;
// One frame row, three text lines of two rows each, and one frame row: 1 + 3 * 2 + 1 = 8.
constexpr int kStatWindowHeight = 8;
constexpr int kStatIconBank = 3;
constexpr int kMessageStatHeader = 1235;
constexpr int kMessageAttack = 1237;
constexpr int kMessageCritical = 1251;
constexpr int kMessageHit = 1238;
constexpr int kMessageAvoid = 1239;
// Slot codes for ComputeBattleStatsForDisplay that lie outside the menu rows 0 to 5: one for what
// the unit has equipped, one for no item.
constexpr int8_t kSlotEquipped = -1;
constexpr int8_t kSlotNoItem = 8;

// The sparkle's graphics and animation in the ROM.
constexpr uint32_t kDiscardSparkleTiles = 0x087BDEB4;
constexpr uint32_t kDiscardSparklePalette = 0x087BE0BC;
constexpr uint32_t kSparkleAnimation = 0x087BE028;
// Object tiles start at 0x06010000 and take 32 bytes each, so tile 0x180 lies 0x3000 bytes in. The
// low bits of kSparkleTileBase must name the same tile.
constexpr uint32_t kSparkleTileVram = ObjTileAddress(0x180);
constexpr int kDiscardSparklePaletteBank = 5;
constexpr int kSparkleTileBase = 0x5180;  // palette 5, the tiles at 0x06013000
constexpr int kSparkleDrawList = 2;
constexpr int kSparkleWaitFrames = 32;
// Must stay below kSparkleWaitFrames if the sound is to start while the parent still waits; here
// it starts 8 frames before the wait ends.
constexpr int kSparkleSoundDelay = 24;
constexpr int kDiscardSparkleSound = 761;

// Returned by a row once the item is settled. It closes the menu and also ends the portrait that
// StartItemDiscard put up.
constexpr MenuAction kDiscardChosen = kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm |
                                      kMenuActionClearLayers | kMenuActionEndFace;

// OpenDiscardMenu makes the same test on its saved count, so the message shown and the menu opened
// agree. Keep the two conditions alike.
bool ConvoyTakesItems() { return CountConvoyItems() < kConvoyCapacity && CanAccessConvoy(); }

// The item of a menu row: the unit's items, then the one that did not fit.
int RowItem(MapUnit* unit, int row) {
  if (row >= 0 && row < kUnitItemSlots) return unit->items[row];
  // The new item is not in the inventory yet, so the last row reads it from the screen state. A
  // row outside both ranges yields 0, which callers treat as no item.
  if (row == kDiscardNewItemRow) return gMapScreenState.PendingNewItem;
  return 0;
}

// Weapon types whose window shows the item's description instead of stats.
bool ShowsDescription(int type) { return type == 4 || type == 9 || type == 11 || type == 12; }

ItemStatWindowProc* StatWindow() { return FirstProcState<ItemStatWindowProc>(kItemStatWindowScript); }

// Makes both sides equal, so ItemStatArrows finds no difference and draws nothing. Used for items
// that show a description.
void ResetStatsToBaseline() {
  gBattleActor.attack = gBattleTarget.attack;
  gBattleActor.hit = gBattleTarget.hit;
  gBattleActor.avoid = gBattleTarget.avoid;
  gBattleActor.critical = gBattleTarget.critical;
}

// The target battle unit serves here as storage for the stats to compare with, so its four values
// are overwritten while the window is in use.
void TakeStatsAsBaseline() {
  gBattleTarget.attack = gBattleActor.attack;
  gBattleTarget.hit = gBattleActor.hit;
  gBattleTarget.avoid = gBattleActor.avoid;
  gBattleTarget.critical = gBattleActor.critical;
}

// A rising arrow where the row's stat beats the baseline, a falling one where it is below.
void ItemStatArrows(Proc* proc) {
  const ItemStatWindowProc* window = ProcUserArea<ItemStatWindowProc>(proc);
  // A negative slot means there was no active weapon to compare with when the window opened, so no
  // arrows are drawn.
  if (!window->visible || window->activeWeaponSlot < 0) return;
  struct Arrow {
    int16_t BattleUnit::*stat;
    int8_t x;
    int8_t y;
  };
  // Pixel offsets from the window's corner, which have to follow the number positions in
  // DrawDiscardItemStats. Attack is drawn at 36 in a line that begins 8 pixels in, so at 44, and
  // its arrow stands 7 further right at 51; the right column gives 84 + 8 + 7 = 99.
  static constexpr Arrow kArrows[] = {
      {&BattleUnit::attack, 51, 24},
      {&BattleUnit::hit, 51, 40},
      {&BattleUnit::critical, 99, 24},
      {&BattleUnit::avoid, 99, 40},
  };
  const int x = window->column * 8;
  const int y = window->row * 8;
  for (const Arrow& arrow : kArrows) {
    // Equal values draw no arrow, so a row holding the equipped weapon itself shows none.
    const int now = gBattleActor.*arrow.stat;
    const int baseline = gBattleTarget.*arrow.stat;
    if (now > baseline) DrawMapMarkerSprite(x + arrow.x, y + arrow.y, 0);
    if (now < baseline) DrawMapMarkerSprite(x + arrow.x, y + arrow.y, 1);
  }
}

// The discard menus' rows.
void DrawDiscardRow(MenuProc* menu, MenuItemProc* row) {
  MapUnit* unit = ActiveUnit();
  const int item = RowItem(unit, row->index);
  // Bits 2 and 3 of the layers value pick the background. Its map is 32 entries wide, so row 3,
  // column 2 is entry 98.
  uint16_t* map = BgMapBuffer(menu->layers >> 2 & 3) + row->row * 32 + row->column;
  if (row->index == kDiscardNewItemRow) {
    // The row's line spans the menu's width: drawn after the numbers it
    // would cover them, so the new item is an item line in colour 2.
    ClearTextLine(&row->textLine);
    SetTextColor(&row->textLine, 2);
    DrawItemEntryShort(&row->textLine, item, map);
  } else {
    PrintItemEntry(&row->textLine, item, UnitMayUseItem(unit, item), map);
  }
}

// Moving the cursor to a row is what repaints the stat window.
void SwitchInDiscardRow(MenuProc*, MenuItemProc* row) { DrawDiscardItemStats(row->index); }

void ShowDiscardRowHelp(MenuProc*, MenuItemProc* row) {
  PopUpItemHelpBox(row->column * 8, row->row * 8, RowItem(ActiveUnit(), row->index));
}

// For rows 0 to 4. The item is read before its slot is emptied, and the slot is emptied before the
// new item is given, because a full inventory would refuse it.
MenuAction SendItemToConvoy(MenuProc*, MenuItemProc* row) {
  MapUnit* unit = ActiveUnit();
  const uint16_t item = unit->items[row->index];
  AddToConvoy(item);
  ActionDiscardItem() = item;
  TakeItemFromSlot(unit, row->index);
  GiveItemToUnit(unit, gMapScreenState.PendingNewItem);
  return kDiscardChosen;
}

// The new item goes straight to the convoy, so the unit's inventory stays as it was.
MenuAction SendNewItemToConvoy(MenuProc*, MenuItemProc*) {
  AddToConvoy(gMapScreenState.PendingNewItem);
  ActionDiscardItem() = gMapScreenState.PendingNewItem;
  return kDiscardChosen;
}

// Asks the question and changes nothing in the inventory. Returning 0 keeps the menu open, and
// ConfirmThrowAway, run on the following frames, acts on the slot noted here.
MenuAction AskThrowAway(MenuProc* menu, MenuItemProc* row) {
  ActionDiscardItem() = static_cast<uint16_t>(RowItem(ActiveUnit(), row->index));
  ActionDiscardSlot() = row->index;
  LoadHelpBoxGfx(nullptr, -1);
  // The question's height follows the row: row 3 puts it at y = 32 + 48 = 80.
  StartTalk(8, 32 + 16 * row->index, kMessageThrowAwayQuestion, menu->proc);
  return 0;
}

// Each frame of the throw-away menu: acts once the question was answered yes.
MenuAction ConfirmThrowAway(MenuProc*, MenuItemProc*) {
  // Any answer but yes leaves the menu running, so after a no the player can pick another row.
  if (GetDialogueChoice() != kDialogueChoiceYes) return 0;
  // Drops the key press that answered the question, so that later code in this frame does not take
  // it as fresh input.
  gKeyState->newPresses = 0;
  const int slot = ActionDiscardSlot();
  // For the new item's row nothing has to move: it was never put in the inventory, and leaving it
  // out is what throws it away.
  if (slot < kUnitItemSlots) {
    MapUnit* unit = ActiveUnit();
    TakeItemFromSlot(unit, slot);
    GiveItemToUnit(unit, gMapScreenState.PendingNewItem);
  }
  return kDiscardChosen;
}

constexpr MenuItemDef ConvoyRow(int itemId, MenuItemAction select) {
  return {nullptr,
          0,
          0,
          0,
          static_cast<uint8_t>(itemId),
          MenuItemAlwaysUsable,
          DrawDiscardRow,
          select,
          nullptr,
          SwitchInDiscardRow,
          nullptr};
}

// Unlike a convoy row, this one needs a handler for each frame, since selecting it merely asks and
// the answer arrives later.
constexpr MenuItemDef ThrowAwayRow(int itemId) {
  return {nullptr,
          0,
          0,
          0,
          static_cast<uint8_t>(itemId),
          MenuItemAlwaysUsable,
          DrawDiscardRow,
          AskThrowAway,
          ConfirmThrowAway,
          SwitchInDiscardRow,
          nullptr};
}

constexpr MenuItemDef kConvoyDiscardRows[] = {
    ConvoyRow(0x2A, SendItemToConvoy),     // 0
    ConvoyRow(0x2B, SendItemToConvoy),     // 1
    ConvoyRow(0x2C, SendItemToConvoy),     // 2
    ConvoyRow(0x2D, SendItemToConvoy),     // 3
    ConvoyRow(0x2E, SendItemToConvoy),     // 4
    ConvoyRow(0x2F, SendNewItemToConvoy),  // 5: the new item
    {},
};

constexpr MenuItemDef kThrowAwayRows[] = {
    ThrowAwayRow(0x24),  // 0
    ThrowAwayRow(0x25),  // 1
    ThrowAwayRow(0x26),  // 2
    ThrowAwayRow(0x27),  // 3
    ThrowAwayRow(0x28),  // 4
    ThrowAwayRow(0x29),  // 5: the new item
    {},
};

// The discard proc's steps.
void OpenDiscardMenu(Proc* proc) {
  DiscardConvoyCount = static_cast<uint8_t>(CountConvoyItems());
  LoadIconPalettes(4);
  const bool convoy = DiscardConvoyCount < kConvoyCapacity && CanAccessConvoy();
  HoldHandInWindow(OpenMenuUnderProc(convoy ? &ConvoyDiscardMenu : &ThrowAwayMenu, proc));
}

// Removes the message and the stat window that StartItemDiscard opened. With no overflow item
// waiting, it jumps over StoreConvoyOverflow to the notice.
void CloseDiscardMenu(Proc* proc) {
  EndHelpMessageBox();
  EndItemStatWindow();
  if (gMapScreenState.ConvoyOverflowItem == 0) ProcGotoLabel(proc, kLabelNotice);
}

// Kept as the game has it, though the convoy menu opens only while the
// convoy has room, so nothing can overflow here.
void StoreConvoyOverflow(Proc*) {
  StartConvoyFromDiscard(ActiveUnit());
  AddToConvoy(gMapScreenState.ConvoyOverflowItem);
}

void ShowDiscardNotice(Proc* proc) {
  // StartItemDiscard made the receiving unit the active one. This puts back the unit whose action
  // is running, which may be a different one.
  SetActiveUnitPointer(UnitBySlot(gActionData.subject));
  if (CanAccessConvoy() && DiscardConvoyCount < kConvoyCapacity) {
    ShowItemSentNotice(proc, ActionDiscardItem());
  } else {
    ShowItemDiscardedNotice(proc, ActionDiscardItem());
  }
}

void PlaySparkleSound(Proc*) { PlayInterfaceSound(kDiscardSparkleSound); }

// A process of its own, so the delay before the sound does not hold up the code that starts the
// sparkle.
const ProcCommand kSparkleSoundScript[] = {
    ProcCmdName("SPARKLE_SE"),
    ProcCmdSleep(kSparkleSoundDelay),
    ProcCmdCall(PlaySparkleSound),
    ProcCmdEnd(),
};

}  // namespace

// The place where the map menu has its cancel handler is empty here and in ThrowAwayMenu: the
// player cannot back out and must settle on an item.
const MenuDef ConvoyDiscardMenu = {1,
                                   1,
                                   14,
                                   0,
                                   0,
                                   kConvoyDiscardRows,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   StartMenuHelpMode,
                                   ShowDiscardRowHelp};
const MenuDef ThrowAwayMenu = {1,
                               1,
                               14,
                               0,
                               0,
                               kThrowAwayRows,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               StartMenuHelpMode,
                               ShowDiscardRowHelp};

// The yield separates opening the menu from cleaning up after it, so CloseDiscardMenu runs when
// the script resumes. The label is the target of the jump in CloseDiscardMenu, which skips the
// overflow step and its sleep.
const ProcCommand kItemDiscardScript[] = {
    ProcCmdName("DISCARD"),
    ProcCmdCall(OpenDiscardMenu),
    ProcCmdYield(),
    ProcCmdCall(CloseDiscardMenu),
    ProcCmdSleep(1),
    ProcCmdCall(StoreConvoyOverflow),
    ProcCmdLabel(kLabelNotice),
    ProcCmdCall(ShowDiscardNotice),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};

// ItemStatArrows runs each frame and does not stop itself, so the process lives until
// EndItemStatWindow terminates it.
const ProcCommand kItemStatWindowScript[] = {
    ProcCmdName("ITEMSTAT"),
    ProcCmdSetRoutine(ItemStatArrows),
    ProcCmdEnd(),
};

// Does nothing more if the item fits. Otherwise everything the menus read, the active unit and the
// pending item, must be set before the script is spawned. With a parent the script blocks it;
// without one it runs in tree 3 and nobody waits.
void StartItemDiscard(MapUnit* unit, int item, Proc* parent) {
  if (GiveItemToUnit(unit, item)) return;
  SetActiveUnitPointer(unit);
  gMapScreenState.PendingNewItem = static_cast<uint16_t>(item);
  StartFace(0, UnitPortraitId(unit), 176, 4, 2);
  SetFaceSlotBlinkKind(0, 5);
  // Right of the discard menu (14 wide, from the menus' first column).
  StartItemStatWindow(parent, unit, kMenuFirstColumn + 14, 10);
  ShowHelpMessageBox(parent, ConvoyTakesItems() ? kMessageConvoyReachable : kMessageConvoyOutOfReach);
  // Starts from no, because ConfirmThrowAway checks the choice every frame and a yes left from an
  // earlier dialogue would discard an item before the question was asked.
  SetDialogueChoice(kDialogueChoiceNo);
  ProcSpawnBlockingOrTree3(kItemDiscardScript, parent);
}

void StartItemStatWindow(Proc* parent, MapUnit* unit, int column, int row) {
  // One window at a time: a second call leaves the open window with its first unit and position.
  if (ProcFindByScript(kItemStatWindowScript)) return;
  Proc* proc = parent ? ProcSpawn(kItemStatWindowScript, parent) : ProcSpawn(kItemStatWindowScript, 3);
  ItemStatWindowProc* window = ProcUserArea<ItemStatWindowProc>(proc);
  window->unit = unit;
  window->column = static_cast<uint8_t>(column);
  window->row = static_cast<uint8_t>(row);
  window->iconBank = kStatIconBank;
  window->activeWeaponSlot = static_cast<int8_t>(UnitActiveWeaponSlot(unit));
  window->visible = 1;
  for (TextLine& line : window->lines) InitDoubleBufferedTextLine(&line, kItemStatLineTiles);
  LoadIconPalette(1, kStatIconBank);
  // The equipped weapon's stats become the baseline, so the order of these two calls matters.
  // Afterwards both sides are equal, and no arrow appears until a row has been drawn.
  ComputeBattleStatsForDisplay(unit, kSlotEquipped);
  TakeStatsAsBaseline();
}

// Repaints the whole window for one row: clears the lines, draws the frame, then fills in either a
// description or four stats. Without an open window it does nothing.
void DrawDiscardItemStats(int row) {
  ItemStatWindowProc* window = StatWindow();
  if (!window) return;
  for (TextLine& line : window->lines) ClearTextLine(&line);
  PaintWindowFrame(window->column, window->row, kStatWindowWidth, kStatWindowHeight, 0);
  MapUnit* unit = window->unit;
  const int item = RowItem(unit, row);
  const int type = ItemWeaponType(item);
  const bool described = item != 0 && ShowsDescription(type);
  if (described) {
    // Lines end at byte 1, the text at byte 0.
    const char* text = GetMessageText(ItemUseTextId(item));
    // Draws one piece of the text per window line; text beyond the last line is dropped. The end
    // is tested before stepping over the separator, so reading does not run past the final zero.
    for (TextLine& line : window->lines) {
      SetTextColor(&line, 0);
      DrawTextString(&line, text);
      text = FindTextLineEnd(text);
      if (*text == 0) break;
      ++text;
    }
    ResetStatsToBaseline();
  } else {
    ComputeBattleStatsForDisplay(unit, item != 0 ? static_cast<int8_t>(row) : kSlotNoItem);
    // With no item the row becomes its own baseline, so no arrows are drawn. This baseline also
    // holds for rows drawn later.
    if (item == 0) TakeStatsAsBaseline();
    TextLine* lines = window->lines;
    DrawTextAt(&lines[0], 28, 0, GetMessageText(kMessageStatHeader));
    DrawTextAt(&lines[1], 2, 0, GetMessageText(kMessageAttack));
    DrawTextAt(&lines[1], 50, 0, GetMessageText(kMessageCritical));
    DrawTextAt(&lines[2], 2, 0, GetMessageText(kMessageHit));
    DrawTextAt(&lines[2], 50, 0, GetMessageText(kMessageAvoid));
    // The colour of the numbers tells whether the unit may wield the item.
    const int color = UnitMayWieldWeapon(unit, item) ? 2 : 1;
    DrawNumberAt(&lines[1], 36, color, gBattleActor.attack);
    DrawNumberAt(&lines[1], 84, color, gBattleActor.critical);
    DrawNumberAt(&lines[2], 36, color, gBattleActor.hit);
    DrawNumberAt(&lines[2], 84, color, gBattleActor.avoid);
  }
  for (int i = 0; i < kItemStatWindowLines; ++i) {
    // Lines begin one tile inside the frame and are two rows apart: for a window at row 10 they
    // start at rows 11, 13 and 15.
    PutTextLineOnMap(&window->lines[i], BgMapBuffer(0) + (window->row + 1 + 2 * i) * 32 + window->column + 1);
  }
  // The weapon kind's icon stands on the header's line: after the line's
  // own entries, which would cover it.
  if (!described) {
    // The palette bank goes into the top four bits of a map entry: bank 3 becomes 0x3000.
    DrawIcon(BgMapBuffer(0) + (window->row + 1) * 32 + window->column + 8, type + kWeaponTypeIconBase,
             window->iconBank << 12);
  }
  // Text and icon have so far gone only into the map buffer; this asks for them to be copied to
  // the screen.
  RequestBgMapUpload(1 | 2);
}

// Repeats the search until no such process is left, so calling it with no window open does
// nothing.
void EndItemStatWindow() {
  while (Proc* proc = ProcFindByScript(kItemStatWindowScript)) ProcTerminate(proc);
}

// Plays the sparkle over map tile (x, y). With a parent, a 32-frame wait is started on it; without
// one, the sound process goes into tree 3 and nothing waits.
void StartItemSparkle(Proc* parent, int x, int y) {
  if (parent) StartWaitFrames(parent, kSparkleWaitFrames);
  Decompress(ConsoleAddress<const void>(kDiscardSparkleTiles), ConsoleAddress<void>(kSparkleTileVram));
  // Object palettes follow the 16 background palettes, 32 bytes each, so object palette 5 is at
  // byte 21 * 32 = 672.
  LoadPaletteData(ConsoleAddress<const void>(kDiscardSparklePalette), (16 + kDiscardSparklePaletteBank) * 32,
                  32);
  // Map tiles are 16 pixels wide and the camera offset is taken off: tile (5, 3) with the camera
  // at (16, 0) gives screen position (72, 52). The camera is read once, at the start.
  SpriteAnimStartProc(ConsoleAddress<const void>(kSparkleAnimation), x * 16 - gMapScreenState.cameraX + 8,
                      y * 16 - gMapScreenState.cameraY + 4, kSparkleTileBase, 0, kSparkleDrawList);
  if (parent) {
    ProcSpawn(kSparkleSoundScript, parent);
  } else {
    ProcSpawn(kSparkleSoundScript, 3);
  }
}
