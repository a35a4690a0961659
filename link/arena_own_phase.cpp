// The arena battle's phase of the console's own team: the player picks a
// unit, a target and a weapon, sees the forecast and fights; or gives up,
// agrees to a draw after a stalemate, or looks at a unit's status.
#include <cstring>

#include "data/arena_battle_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/windows/forecast_window.h"
#include "port/core/io_registers.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"

namespace {

constexpr int kArenaSeCursor = 101;
constexpr int kArenaSePick = 105;
constexpr int kArenaSeConfirm = 106;
constexpr int kArenaSeCancel = 107;
constexpr int kArenaSeRefused = 108;
// The wait needs more than this many pending commands: 7 let the choice begin, 8 hold it back.
constexpr int kArenaCommandBacklog = 7;
constexpr int kArenaStatusFilter = 31;
constexpr int kArenaTerrainBelowKind = 23;

// The labels of kArenaOwnPhaseScript. Going to kOwnStart tests for a stalemate and starts the
// score panels again; going to kOwnPickUnit does neither, so it suits a return with the panels
// still up.
enum ArenaOwnLabel : int16_t {
  kOwnStart = 0,
  kOwnPickUnit = 1,
  kOwnGiveUp = 2,
  kOwnDraw = 3,
  kOwnStatusFromUnit = 4,
  kOwnPickTarget = 5,
  kOwnStatusFromTarget = 6,
  kOwnWeapon = 7,
  kOwnEnd = 8,
};

uint16_t Presses() { return gKeyState->newPresses; }
// Cursor moves read the repeated keys, so a held direction keeps moving, while the choices read
// new presses and act once per press.
uint16_t Repeats() { return gKeyState->repeated; }

constexpr int kArenaCursorStyle = 2;  // drawn halfway to a new tile on the frame of a move

void FollowCursor() {
  if (const MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor)) SetCursorTile(unit->x, unit->y);
}

void DrawArenaMapCursor() {
  if (const MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor))
    DrawMapCursorSprite(16 * unit->x, 16 * unit->y, kArenaCursorStyle);
}

// Takes one step at most per call. With several directions held, the first in the order up, down,
// left, right decides; if its search stays on the same entry, the others are not tried and no
// sound plays.
bool MoveCursor(int skipTeam) {
  static constexpr uint16_t kDirections[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
  for (uint16_t key : kDirections) {
    if (!(Repeats() & key)) continue;
    const int next = SearchArenaRosterCursor(gLinkArena.cursor, key, skipTeam);
    if (next == gLinkArena.cursor) return false;
    gLinkArena.prevCursor = gLinkArena.cursor;
    gLinkArena.cursor = static_cast<uint8_t>(next);
    PlayInterfaceSound(kArenaSeCursor);
    FollowCursor();
    return true;
  }
  return false;
}

// Entered at the start of the phase, after a unit's status screen and after a refused give-up or
// draw. The panels are started here for the unit choice, while a stalemate removes them and leads
// to the draw question instead.
void StartOwnPhase(Proc* proc) {
  if (IsArenaStalemate()) {
    EndArenaScorePanels();
    ProcGotoLabel(proc, kOwnDraw);
    return;
  }
  StartArenaScorePanels();
}

int WaitCommandBacklog(Proc*) {
  // Returning 1 holds the script at its repeat step. The test comes before a choice loop starts,
  // not during it, and battles without a link pass straight through.
  return IsArenaLinkedBattle() && PendingLinkCommands() > kArenaCommandBacklog ? 1 : 0;
}

// The own unit under the cursor walks in place as a moving sprite, its map
// sprite hidden; the others stand as map sprites.
void ShowCursorUnit() {
  const int own = ArenaOwnTeam();
  for (int entry = 0; entry < kArenaRosterSize; ++entry) {
    MapUnit* unit = ArenaEntryUnit(entry);
    // Other teams' units are left alone. With the cursor on one of them, no own entry matches it,
    // so all own units go back to map sprites.
    if (!unit || ArenaEntryTeam(entry) != own) continue;
    MoveUnit* sprite = MoveUnitFindForUnit(unit);
    if (entry != gLinkArena.cursor) {
      if (!sprite) continue;
      MoveUnitEnd(sprite);
      // Entries are visited in roster order, so when the cursor goes from entry 3 to 1, slot 0
      // already holds entry 1's new sprite by the time entry 3's is ended. The comparison keeps
      // that new pointer and clears the slot just when it names the ended sprite.
      if (gLinkArena.fighterSprites[0] == sprite) gLinkArena.fighterSprites[0] = nullptr;
      ShowUnitSprite(unit);
      continue;
    }
    if (!sprite) {
      HideUnitSprite(unit);
      sprite = MoveUnitSpawnForUnit(unit);
    }
    gLinkArena.fighterSprites[0] = sprite;
  }
}

// Runs until it jumps to a label. The cursor may rest on any team here, so that R can show other
// units' status too; A takes an own unit with a weapon. A is tested before R and Start, and a
// refused A ends the frame's input.
void ArenaPickUnitLoop(Proc* proc) {
  MoveCursor(-1);
  FollowCursor();
  ShowCursorUnit();
  DrawArenaMapCursor();
  const uint16_t presses = Presses();
  MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor);
  if (presses & kKeyA) {
    if (!unit || ArenaEntryTeam(gLinkArena.cursor) != ArenaOwnTeam() || !ArenaUnitHasWeapon(unit)) {
      PlayInterfaceSound(kArenaSeRefused);
      return;
    }
    PlayInterfaceSound(kArenaSePick);
    // Recorded before the cursor moves on to a target, as the target choice, the weapon menu and
    // the cancel paths find the acting unit through this entry.
    gLinkArena.actingEntry = gLinkArena.cursor;
    StepArenaUnitForward(unit);
    // The first other team's unit from the entry above on.
    int entry = kArenaRosterNeighbours[gLinkArena.cursor].up;
    // The search wraps from the last entry to 0. If it meets no other team's unit, the full turn
    // ends on the entry it began with, and the target loop then refuses A should that be an own
    // unit.
    for (int tries = 0; tries < kArenaRosterSize; ++tries) {
      if (gArenaRoster[entry] != kArenaRosterEmpty && ArenaEntryTeam(entry) != ArenaOwnTeam()) break;
      entry = (entry + 1) % kArenaRosterSize;
    }
    gLinkArena.cursor = static_cast<uint8_t>(entry);
    FollowCursor();
    SendArenaAction(kArenaActionPickUnit, unit->id, 0, 0);
    ProcGotoLabel(proc, kOwnPickTarget);
    return;
  }
  // A covered unit's status stays closed, without a sound, so R cannot reveal what the cover
  // hides.
  if ((presses & kKeyR) && unit && !IsArenaUnitCovered(unit)) {
    ProcGotoLabel(proc, kOwnStatusFromUnit);
    return;
  }
  if (presses & kKeyStart) {
    EndArenaScorePanels();
    PlayInterfaceSound(kArenaSeGiveUp);
    ProcGotoLabel(proc, kOwnGiveUp);
  }
}

// Same pattern as the unit choice, but the own team is passed to the cursor search as the team to
// skip. The acting unit stays stepped forward throughout, and B takes that step back.
void ArenaPickTargetLoop(Proc* proc) {
  MoveCursor(ArenaOwnTeam());
  FollowCursor();
  DrawArenaMapCursor();
  const uint16_t presses = Presses();
  MapUnit* target = ArenaEntryUnit(gLinkArena.cursor);
  MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  if (presses & kKeyA) {
    if (!target || ArenaEntryTeam(gLinkArena.cursor) == ArenaOwnTeam()) {
      PlayInterfaceSound(kArenaSeRefused);
      return;
    }
    PlayInterfaceSound(kArenaSePick);
    gLinkArena.targetEntry = gLinkArena.cursor;
    StepArenaUnitForward(target);
    SendArenaAction(kArenaActionPickTarget, target->id, actor ? actor->id : 0, 0);
    // The weapon menu takes over the screen next. The ways back to this loop, a cancelled menu or
    // a status screen, start the panels again themselves.
    EndArenaScorePanels();
    ProcGotoLabel(proc, kOwnWeapon);
    return;
  }
  if (presses & kKeyB) {
    PlayInterfaceSound(kArenaSeCancel);
    StepArenaUnitBack(actor);
    gLinkArena.cursor = gLinkArena.actingEntry;
    FollowCursor();
    SendArenaAction(kArenaActionUnpickUnit, actor ? actor->id : 0, actor ? actor->id : 0, 0);
    // The panels are still up at this point, so the jump goes past kOwnStart, which would start
    // them a second time.
    ProcGotoLabel(proc, kOwnPickUnit);
    return;
  }
  if ((presses & kKeyR) && target && !IsArenaUnitCovered(target)) ProcGotoLabel(proc, kOwnStatusFromTarget);
}

void OpenArenaStatusScreen(Proc* proc) {
  SetStatusScreenUnitFilter(kArenaStatusFilter);
  OpenUnitStatusScreen(ArenaEntryUnit(gLinkArena.cursor), proc);
}

// The status screen left its own layout, graphics and colours behind with
// every layer switched off: the map's are put back in full.
void RestoreArenaMapAfterStatus(Proc*) {
  ConfigureBackgrounds(nullptr);
  SetMapBgPriorities();
  ClearBlendEffect();
  ResetMapUiGraphicsAlt();
  LoadChapterTileset(gPlayState.chapter);
  ApplyMapSpritePalettes();
  ReloadArenaSpriteTiles();
  SelectLinkArenaFont();
  ReloadFontPalette();
  gLinkArena.prevCursor = kArenaNoTeam;
  RenderMapBg3();
  RefreshUnitSprites();
}

// Back from the target's status: the acting unit stands again as a moving
// sprite on the tile it stepped to, one above its home.
void RestoreArenaMapAfterTargetStatus(Proc* proc) {
  RestoreArenaMapAfterStatus(proc);
  // The unit choice's label starts the panels; the target choice does not.
  StartArenaScorePanels();
  MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  // A moving sprite that still exists is kept, as spawning again would give the unit two.
  if (!actor || MoveUnitFindForUnit(actor)) return;
  HideUnitSprite(actor);
  gLinkArena.fighterSprites[0] = MoveUnitSpawnForUnit(actor);
}

// ---- Weapon choice and forecast ----------------------------------------------------

struct ArenaWeaponProc {
  // The actor's items as they were when the menu opened. The forecast needs the chosen weapon
  // equipped, which changes the inventory, so the copy is written back before the script goes on
  // and the fight starts from the original order.
  uint16_t savedItems[kUnitItemSlots];
  // The logic pause depth from before the menu opened; the menu counts as closed once the depth is
  // back at this value.
  uint8_t pauseDepth;
  uint8_t distance;
};

ArenaWeaponProc* WeaponOf(Proc* proc) { return ProcUserArea<ArenaWeaponProc>(proc); }

uint8_t ArenaWeaponRowAvailability(const MenuItemDef*, int index) {
  return ArenaWeaponRowState(ArenaEntryUnit(gLinkArena.actingEntry), index);
}

void DrawArenaWeaponRow(MenuProc* menu, MenuItemProc* item) {
  const MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  const int value = UnitItemAt(actor, item->index);
  // The shift binds tighter than the AND, so this reads bits 2 and 3 of the layers: a value of 4
  // gives layer 1.
  const int textLayer = menu->layers >> 2 & 3;
  // The menu is 14 columns wide: a row holds the name and the uses left,
  // as the map's weapon list does; uses and maximum would pass its frame.
  SetTextColor(&item->textLine, ArenaWeaponRowState(actor, item->index) == kMenuItemUsable ? 0 : 1);
  DrawItemEntryShort(&item->textLine, value,
                     BgMapBuffer(textLayer) + item->row * kMapBufferWidth + item->column);
}

// The row number is also the inventory slot. An unusable row plays the refusal sound and leaves
// the menu open, with the choice untouched.
MenuAction ArenaWeaponRowSelect(MenuProc*, MenuItemProc* item) {
  const int row = item->index;
  if (ArenaWeaponRowState(ArenaEntryUnit(gLinkArena.actingEntry), row) != kMenuItemUsable) {
    PlayInterfaceSound(kArenaSeRefused);
    return kMenuActionHandled;
  }
  gLinkArena.weaponSlot = static_cast<uint8_t>(row);
  // Provisional: it tells WaitArenaWeaponMenu that a row was taken, and is replaced there by the
  // fighting distance.
  gLinkArena.weaponChoice = static_cast<uint8_t>(row + 1);
  return kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;
}

MenuAction ArenaWeaponMenuCancel(MenuProc*, MenuItemProc*) {
  gLinkArena.weaponChoice = kArenaWeaponCancelled;
  return kMenuActionClose | kMenuActionSoundCancel | kMenuActionClearLayers;
}

#define ARENA_WEAPON_ROW                                                                                \
  {                                                                                                     \
    nullptr, 0, 0, 0, 0, ArenaWeaponRowAvailability, DrawArenaWeaponRow, ArenaWeaponRowSelect, nullptr, \
        nullptr, nullptr                                                                                \
  }
const MenuItemDef kArenaWeaponRows[] = {
    ARENA_WEAPON_ROW, ARENA_WEAPON_ROW, ARENA_WEAPON_ROW, ARENA_WEAPON_ROW, ARENA_WEAPON_ROW, {},
};
#undef ARENA_WEAPON_ROW

const MenuDef kArenaWeaponMenu = {
    1, 1, 14, 0, 0, kArenaWeaponRows, nullptr, nullptr, nullptr, ArenaWeaponMenuCancel, nullptr, nullptr,
};

// After B in the forecast the script returns to label 0 while the window may still be closing.
// Waiting here keeps the menu from opening over it.
int WaitNoForecastWindow(Proc*) { return ProcFindByScript(kForecastWindowScript) ? 1 : 0; }

// Runs again each time the player backs out of the forecast. The choice is reset to open first,
// since the wait routine would otherwise act on the value from the last round. The acting entry
// holds a unit, as the unit choice refuses an empty one.
void OpenArenaWeaponMenu(Proc* proc) {
  ArenaWeaponProc* w = WeaponOf(proc);
  MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  ResetFontTiles();
  gLinkArena.weaponChoice = kArenaWeaponOpen;
  std::memcpy(w->savedItems, actor->items, sizeof w->savedItems);
  // The score panels' colours are in the icons' banks.
  LoadIconPalettes(kIconPaletteBank);
  SetActiveUnitPointer(actor);
  // Must be read before the menu opens, or the wait would compare against the menu's own pause.
  w->pauseDepth = LogicPauseDepth();
  HoldHandInWindow(OpenMenuUnderProc(&kArenaWeaponMenu, proc));
}

void WaitArenaWeaponMenu(Proc* proc) {
  ArenaWeaponProc* w = WeaponOf(proc);
  // Both conditions are needed: the pause must be gone and a choice made, so nothing below runs
  // while the menu is still up.
  if (LogicPauseDepth() != w->pauseDepth || gLinkArena.weaponChoice == kArenaWeaponOpen) return;
  MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  if (gLinkArena.weaponChoice == kArenaWeaponCancelled) {
    std::memcpy(actor->items, w->savedItems, sizeof w->savedItems);
    ProcGotoLabel(proc, 9);
    return;
  }
  MapUnit* target = ArenaEntryUnit(gLinkArena.targetEntry);
  const int weapon = UnitItemAt(actor, gLinkArena.weaponSlot);
  w->distance = static_cast<uint8_t>(ArenaPlayerDistance(weapon, target));
  // From here on the choice holds the distance, which ApplyArenaWeaponChoice sends with the
  // attack.
  gLinkArena.weaponChoice = w->distance;
  // A covered target gets no forecast, which would show its values. The script ends at once and
  // the attack follows without a further confirmation.
  if (IsArenaUnitCovered(target)) {
    std::memcpy(actor->items, w->savedItems, sizeof w->savedItems);
    ProcGotoLabel(proc, 9);
    return;
  }
  EquipInventorySlot(actor, gLinkArena.weaponSlot);
  // The tile handed to the forecast lies above the target, one column further right at distance 2.
  // For a target at (7, 5) that is (7, 4) at distance 1 and (8, 4) at distance 2; with the special
  // terrain kind below the target, y becomes 6.
  const int x = target->x + (w->distance == 2 ? 1 : 0);
  int y = target->y - 1;
  if (TerrainAt(target->x, target->y + 1) == kArenaTerrainBelowKind) y = target->y + 1;
  // Kept on: backgrounds 0 and 1 stay shown while the forecast does, as the
  // forecast window draws on them; switching them off would hide it.
  OpenBattleForecast(nullptr);
  SetupBattleForecast(actor, target, x, y, 0);
  // The equipped order has served its purpose once the forecast is set up. The choice itself
  // survives in weaponSlot, which counts slots in this restored order.
  std::memcpy(actor->items, w->savedItems, sizeof w->savedItems);
  // Ends the wait without a jump, so the script moves on to ArenaForecastInput.
  ProcStopRoutine(proc);
}

// A leaves the distance in weaponChoice and ends the script, which means attack; B goes back to
// label 0 for a fresh menu.
void ArenaForecastInput(Proc* proc) {
  if (Presses() & kKeyA) {
    PlayInterfaceSound(kArenaSeConfirm);
    CloseBattleForecast();
    ProcGotoLabel(proc, 9);
  } else if (Presses() & kKeyB) {
    PlayInterfaceSound(kArenaSeCancel);
    CloseBattleForecast();
    ProcGotoLabel(proc, 0);
  }
}

// Runs as a blocking child of the own phase and reports through gLinkArena: weaponChoice is either
// the cancel value or the distance, and weaponSlot the row. Label 9 is the common exit for a
// cancel, a covered target and a confirmed forecast.
const ProcCommand kArenaWeaponChoiceScript[] = {
    ProcCmdLabel(0),
    ProcCmdRepeatWhile(WaitNoForecastWindow),
    ProcCmdYield(),
    ProcCmdCall(OpenArenaWeaponMenu),
    ProcCmdSetRoutine(WaitArenaWeaponMenu),
    ProcCmdSetRoutine(ArenaForecastInput),
    ProcCmdLabel(9),
    ProcCmdEnd(),
};

void StartArenaWeaponChoice(Proc* proc) { ProcSpawnBlocking(kArenaWeaponChoiceScript, proc); }

// Runs once the weapon script has ended. A cancel undoes just the target: it steps back and the
// cursor returns to it, while the acting unit stays forward for the next target choice.
void ApplyArenaWeaponChoice(Proc* proc) {
  MapUnit* target = ArenaEntryUnit(gLinkArena.targetEntry);
  if (gLinkArena.weaponChoice == kArenaWeaponCancelled) {
    StepArenaUnitBack(target);
    gLinkArena.cursor = gLinkArena.targetEntry;
    SendArenaAction(kArenaActionUnpickTarget, 0, target ? target->id : 0, 0);
    // The target's A ended the panels for the menu; the target choice
    // showed them and shows them again, as after a status screen.
    StartArenaScorePanels();
    ProcGotoLabel(proc, kOwnPickTarget);
    return;
  }
  UncoverArenaFighters();
  // Both units were already sent when they were picked, so this carries the distance and the slot.
  SendArenaAction(kArenaActionAttack, 0, gLinkArena.weaponChoice, gLinkArena.weaponSlot);
  ProcSpawnBlocking(kArenaFightScript, proc);
}

void AskArenaGiveUp(Proc* proc) { AskArenaQuestion(kArenaGiveUpEvent, proc); }

void AnswerArenaGiveUp(Proc* proc) {
  // Start removed the panels before the question; kOwnStart brings them back.
  if (!gLinkArena.eventAnswer) {
    ProcGotoLabel(proc, kOwnStart);
    return;
  }
  MoveUnitEndAll();
  // The sprites were just ended, so both slots are cleared before the retreat runs and nothing can
  // follow an old pointer.
  gLinkArena.fighterSprites[0] = nullptr;
  gLinkArena.fighterSprites[1] = nullptr;
  SendArenaAction(kArenaActionGiveUp, gLinkArena.currentTeam, 0, 0);
  ProcSpawnBlocking(kArenaRetreatScript, proc);
}

// A separate step, so that the team gives up after the blocking retreat script is done.
void FinishOwnGiveUp(Proc*) { OwnTeamGiveUp(gLinkArena.currentTeam); }

void AskArenaDraw(Proc* proc) { AskArenaQuestion(kArenaDrawEvent, proc); }

void AnswerArenaDraw(Proc* proc) {
  if (!gLinkArena.eventAnswer) {
    // kOwnStart tests for a stalemate again, so the count has to restart before the jump or the
    // same question could come straight back.
    gLinkArena.stalemateCount = 0;
    ProcGotoLabel(proc, kOwnStart);
    return;
  }
  SendArenaAction(kArenaActionDraw, gLinkArena.currentTeam, 0, 0);
  AgreeArenaDraw();
}

}  // namespace

// Calls that open a child are followed by a yield, so the next call finds the child's result. The
// choice loops leave by jumping to a label; the gotos behind them restart the same choice if a
// loop ends without one. The weapon and give-up branches jump to kOwnEnd, and the draw branch
// falls through to it.
const ProcCommand kArenaOwnPhaseScript[] = {
    ProcCmdLabel(kOwnStart),
    ProcCmdCall(StartOwnPhase),
    ProcCmdLabel(kOwnPickUnit),
    ProcCmdRepeatWhile(WaitCommandBacklog),
    ProcCmdSetRoutine(ArenaPickUnitLoop),
    ProcCmdGoto(kOwnPickUnit),

    ProcCmdLabel(kOwnStatusFromUnit),
    ProcCmdCall(OpenArenaStatusScreen),
    ProcCmdYield(),
    ProcCmdCall(RestoreArenaMapAfterStatus),
    ProcCmdGoto(kOwnStart),

    ProcCmdLabel(kOwnPickTarget),
    ProcCmdRepeatWhile(WaitCommandBacklog),
    ProcCmdSetRoutine(ArenaPickTargetLoop),
    ProcCmdGoto(kOwnPickTarget),

    ProcCmdLabel(kOwnStatusFromTarget),
    ProcCmdCall(OpenArenaStatusScreen),
    ProcCmdYield(),
    ProcCmdCall(RestoreArenaMapAfterTargetStatus),
    ProcCmdGoto(kOwnPickTarget),

    ProcCmdLabel(kOwnWeapon),
    ProcCmdCall(StartArenaWeaponChoice),
    ProcCmdYield(),
    ProcCmdCall(ApplyArenaWeaponChoice),
    ProcCmdYield(),
    ProcCmdGoto(kOwnEnd),

    ProcCmdLabel(kOwnGiveUp),
    ProcCmdCall(AskArenaGiveUp),
    ProcCmdYield(),
    ProcCmdCall(AnswerArenaGiveUp),
    ProcCmdYield(),
    ProcCmdCall(FinishOwnGiveUp),
    ProcCmdGoto(kOwnEnd),

    ProcCmdLabel(kOwnDraw),
    ProcCmdCall(AskArenaDraw),
    ProcCmdYield(),
    ProcCmdCall(AnswerArenaDraw),
    ProcCmdLabel(kOwnEnd),
    ProcCmdEnd(),
};
