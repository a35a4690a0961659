#include "mapplay/player_action.h"

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "events/event_triggers.h"
#include "flow/game_controller.h"
#include "mapplay/map_fade.h"
#include "mapplay/menus/unit_action_menu.h"
#include "mapplay/path_arrow.h"
#include "mapplay/player_phase.h"
#include "mapplay/unit_select.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/item_effects.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_actions.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Ability bit 0x2: the class may move on with what is left of its movement
// after acting.
constexpr uint32_t kAbilityMovesAfterAction = 0x2;
// A unit that is dead, already moving again or gone does not move again.
constexpr uint32_t kNoMoveAgainStates = 0x10044;

// Done-this-turn bits: actions taken before the unit's final one.
constexpr uint8_t kDoneSupply = 0x4;

// The done-this-turn bit of an action after which the menu opens again, or
// -1 for an action that ends the unit's turn.
int ReopeningDoneBit(int action) {
  switch (action) {
    case kUnitActionTake:
    case kUnitActionGive: return kDoneTakeOrGive;
    case kUnitActionTradeDone: return kDoneTrade;
    case kUnitActionSupplyDone: return kDoneSupply;
    case kUnitActionTradeOpened: return 0;
    case kUnitActionMountBallista:
    case kUnitActionDismountBallista: return kDoneBallista;
    default: return -1;
  }
}

// Puts the unit on the tile and its carried unit with it, without the
// bookkeeping of the end of a move.
void PlaceUnitAt(MapUnit* unit, int x, int y) {
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  SyncRescuedPosition(unit);
}

void RefreshMapsAndSprites() {
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
}

void CancelMoveToOrigin(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  PlaceUnitAt(unit, gMoveOrigin.x, gMoveOrigin.y);
  unit->state &= ~kUnitHidden;
  RefreshMapsAndSprites();
  // A unit moving again keeps what it spent on its first move.
  if (unit->state & kUnitDoneForTurn) {
    LiftUnitForMove(unit);
  } else {
    SetActiveUnit(unit);
  }
  HideUnitSprite(unit);
  MoveUnitEndAll();
  MoveUnitSpawnForUnit(unit);
  gMoveArrowPath.keepOnNextStart = 1;
  ProcGotoLabel(proc, kPlayerPhaseChooseDestination);
}

bool MayMoveAgain(const MapUnit* unit) {
  if (!(UnitAbilities(unit) & kAbilityMovesAfterAction)) return false;
  if (unit->state & kNoMoveAgainStates) return false;
  const int action = gActionData.actionId;
  if (action != kUnitActionNone && action < kUnitActionDance) return false;
  if (unit->unitClass->movement + unit->moveBonus <= gActionData.movementSpent) return false;
  return CanActiveUnitStillMove();
}

}  // namespace

void PlayerPhaseOpenActionMenu(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  const int x = gActionData.destinationX;
  const int y = gActionData.destinationY;
  PlaceUnitAt(unit, x, y);
  // Only the unit's first move of the turn counts: a move again, a cut move
  // and a menu reopened after a take keep what was stored.
  if (!(unit->state & kUnitDoneForTurn) && gActionData.actionId == kUnitActionNone &&
      gMapScreenState.doneThisTurn == 0)
    gActionData.movementSpent = gBattleMapGrids.MovementMap[y][x];
  ResetFontTiles();
  RunAfterMoveEvents();
  // The menu holds game logic while it is open, so the phase goes on once
  // the player has chosen.
  if (gActionData.actionId != kUnitActionMoveInterrupted) OpenActionMenu();
  ProcStopRoutine(proc);
}

int PlayerPhaseHandleAction(Proc* proc) {
  // A suspend save resumed after an action may name an empty slot as its
  // subject: nobody moved, nothing is left to finish or put back.
  if (!ActiveUnit()) {
    gActionData.actionId = kUnitActionNone;
    ProcGotoLabel(proc, kPlayerPhaseIdleStart);
    return 1;
  }
  MapUnit* subject = UnitBySlot(gActionData.subject);
  const bool scrolled = subject && StartCameraScrollTo(proc, subject->x, subject->y);

  if (gActionData.actionId == kUnitActionNone) {
    if (gMapScreenState.doneThisTurn == 0) {
      CancelMoveToOrigin(proc);
      return 1;
    }
    // Whatever was taken, traded or supplied stays: the unit waits.
    gActionData.actionId = kUnitActionNoCommand;
  }
  const int doneBit = ReopeningDoneBit(gActionData.actionId);
  if (doneBit >= 0) {
    gMapScreenState.doneThisTurn |= static_cast<uint8_t>(doneBit);
    gActionData.actionId = kUnitActionNone;
    ProcGotoLabel(proc, kPlayerPhaseActionMenu);
    return 1;
  }

  gBattleActor.itemTargetSet = 0;
  const int kind = subject ? ItemIndexOf(ActionSlotItem(subject)) : 0;
  // Choosing a promotion item writes no save: its screens follow at once.
  if (!IsPromotionItem(kind) && gActionData.actionId != kUnitActionWait && gMapScreenState.resumed == 0) {
    gActionData.suspendPoint = kSuspendPointAfterAction;
    SaveSuspendedGame(kSuspendBlockA);
  }
  return scrolled ? 0 : 1;
}

int RunAfterActionEvents(Proc*) {
  if (!MiscEventPending()) return 1;
  RunMiscEvents();
  return 0;
}

int ScrollToActiveUnit(Proc* proc) {
  const MapUnit* unit = ActiveUnit();
  return unit && StartCameraScrollTo(proc, unit->x, unit->y) ? 0 : 1;
}

void PlayerPhaseFinishAction(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  if (!unit) return;
  const bool fog = gPlayState.fogVision != 0;
  if (fog) {
    // The old picture stays on BG2 and fades into the new one.
    RenderMapBg2();
    MoveActiveUnitTo(gActionData.destinationX, gActionData.destinationY);
    RefreshUnitAndFogMaps();
    RenderMapBg3();
    StartMapFade(0);
    RefreshUnitSprites();
  } else {
    MoveActiveUnitTo(gActionData.destinationX, gActionData.destinationY);
    RefreshUnitAndFogMaps();
    RenderMapBg3();
  }

  SetCursorTile(unit->x, unit->y);
  gPlayState.cursorX = unit->x;
  gPlayState.cursorY = unit->y;

  if (MayMoveAgain(unit)) {
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    LiftUnitForMove(unit);
    unit->state = (unit->state & ~kUnitActed) | kUnitDoneForTurn;
    MoveUnitEndAll();
    MoveUnitSpawnForUnit(unit);
    MoveUnitFaceDefault();
    ProcGotoLabel(proc, fog ? kPlayerPhaseAfterFade : kPlayerPhaseChooseDestination);
    HideUnitSprite(unit);
    return;
  }

  const bool goalReached = IsChapterGoalReached();
  MoveUnitEndAll();
  if (goalReached) {
    RefreshMapsAndSprites();
    RunChapterEndEvent();
    ProcGotoLabel(proc, kPlayerPhaseAfterChapterEnd);
  }
}

void ReturnToDestinationChoice(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  if (!unit) {
    ReloadMapGraphics();
    ProcGotoLabel(proc, kPlayerPhaseAllEnemyRanges);
    return;
  }
  // The reload rebuilds the standing sprites from the unit grid, so the
  // unit shows in it for that moment.
  gBattleMapGrids.UnitMap[unit->y][unit->x] = unit->id;
  unit->state &= ~kUnitHidden;
  ReloadMapGraphics();
  gBattleMapGrids.UnitMap[unit->y][unit->x] = 0;
  unit->state |= kUnitHidden;
  if (UnitSelectKind(unit) == kSelectViewOnly) {
    ProcGotoLabel(proc, kPlayerPhaseOtherUnitRanges);
  } else {
    HideUnitSprite(unit);
  }
}
