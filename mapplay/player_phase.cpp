#include "mapplay/player_phase.h"

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/ui/common.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/game_controller.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/map_fade.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/path_arrow.h"
#include "mapplay/player_action.h"
#include "mapplay/range_display.h"
#include "mapplay/unit_select.h"
#include "mapplay/windows/minimap.h"
#include "mapplay/windows/phase_display.h"
#include "mapplay/windows/side_windows.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/allegiance.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"

namespace {

// Map flag bit 3 while the player phase runs: the all-enemy range view, so
// that a toggle between attack and staff ranges returns to the same view.
constexpr uint8_t kMapFlagAllEnemyView = 0x08;

constexpr int kSoundArrowStart = 105;

// The status screen pages through every unit of the map.
constexpr int kStatusFilterAllUnits = 31;

// The map menu opens on the side away from the cursor.
constexpr int kIdleMenuLeftColumn = kMenuFirstColumn;  // room for the hand left of the words
constexpr int kIdleMenuRightColumn = 23;

constexpr int kCursorStyleFree = 0;
constexpr int kCursorStyleDestination = 1;
constexpr int kCursorStyleOnSelectable = 3;

// What one frame of the destination choice did: whether it went on waiting,
// refused the tile under the cursor, or left the routine.
enum DestinationFrame {
  kDestinationWaits,
  kDestinationRefused,
  kDestinationLeft,
};

bool IsOutOfControl(const MapUnit* unit) {
  const int status = UnitStatusKind(unit);
  return status == kStatusSleep || status == kStatusBerserk;
}

int PhaseFaction() { return gPlayState.phase; }

// A commandable unit: its side has the phase (in the preparations, a player
// unit that may be moved), it has not acted, it ever acts and a status does
// not hold it.
bool IsControllable(const MapUnit* unit) { return UnitSelectKind(unit) == kSelectable; }

bool IsMovingAgain(const MapUnit* unit) { return unit && (unit->state & kUnitDoneForTurn); }

MapUnit* UnitUnderCursor() {
  const int id = gBattleMapGrids.UnitMap[gMapScreenState.cursorY][gMapScreenState.cursorX];
  return id ? UnitBySlot(id) : nullptr;
}

bool Pressed(uint16_t key) { return (gKeyState->newPresses & key) != 0; }

void DrawCursor(int style) {
  DrawMapCursorSprite(gMapScreenState.cursorShownX, gMapScreenState.cursorShownY, style);
}

int CursorScreenX() { return gMapScreenState.cursorX * 16 - gMapScreenState.cameraX; }

void RememberCursor() {
  gPlayState.cursorX = static_cast<uint8_t>(gMapScreenState.cursorX);
  gPlayState.cursorY = static_cast<uint8_t>(gMapScreenState.cursorY);
}

// Kept: the map menu calls a hook here that has nothing to do.
void MapMenuOpenedHook() {}

// Another unit's range view toggles between its attack and staff ranges;
// the all-enemy view stays the all-enemy view.
void ToggleRangeView(Proc* proc) {
  ++gMapScreenState.rangeViewCounter;
  EndRangeDisplay();
  ProcGotoLabel(proc, (gMapScreenState.flags & kMapFlagAllEnemyView) ? kPlayerPhaseAllEnemyRanges
                                                                     : kPlayerPhaseOtherUnitRanges);
}

// Back to the free cursor, the unit where it stood.
void EndRangeView(Proc* proc) {
  MoveUnitEndAll();
  MapUnit* unit = ActiveUnit();
  if (unit) {
    unit->state &= ~kUnitHidden;
    if (unit->id <= kLastPlayerId) {
      StartCameraScrollTo(proc, gMoveOrigin.x, gMoveOrigin.y);
      SetCursorTile(gMoveOrigin.x, gMoveOrigin.y);
    }
  }
  gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagAllEnemyView);
  EndRangeDisplay();
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  PlayInterfaceSound(kSoundCancel);
  ProcGotoLabel(proc, kPlayerPhaseIdle);
}

// Whether the active unit may stop on the cursor's tile: the tile is free
// (the unit's own cell is, while it is active) and in reach, and a unit on a
// ballista may not stop on another ballista.
bool IsDestinationValid(const MapUnit* unit) {
  const int x = gMapScreenState.cursorX;
  const int y = gMapScreenState.cursorY;
  if (gBattleMapGrids.UnitMap[y][x] != 0) return false;
  if (gBattleMapGrids.MovementMap[y][x] >= kReachableCost) return false;
  if ((unit->state & kUnitOnBallista) && (x != gMoveOrigin.x || y != gMoveOrigin.y) &&
      FindTrapOfKindAt(x, y, kTrapBallista))
    return false;
  return true;
}

// The status screen on the active unit (cursor on its origin) or on the
// unit under the cursor; false when there is none to show.
bool OpenStatusFromDestination(Proc* proc) {
  MapUnit* unit = (gMapScreenState.cursorX == gMoveOrigin.x && gMapScreenState.cursorY == gMoveOrigin.y)
                      ? ActiveUnit()
                      : UnitUnderCursor();
  if (!unit || !IsRegularClassUnit(unit)) return false;
  MoveUnitEndAll();
  SetStatusScreenUnitFilter(kStatusFilterAllUnits);
  OpenUnitStatusScreen(unit, proc);
  ProcGotoLabel(proc, kPlayerPhaseFromStatusDestination);
  return true;
}

// The keys of one frame of the destination choice.
DestinationFrame ChooseDestinationKeys(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  bool destination = false;

  if (Pressed(kKeyA)) {
    if (!unit) {
      if (EnemyWeaponStaffUsability() == kUsableWeaponAndStaff) {
        ToggleRangeView(proc);
      } else {
        EndRangeView(proc);
      }
      return kDestinationLeft;
    }
    if (RunMoveChoiceEvents()) return kDestinationWaits;
    if (IsControllable(unit) || IsMovingAgain(unit)) {
      if (!IsDestinationValid(unit)) {
        PlayInterfaceSound(kSoundRefused);
        return kDestinationRefused;
      }
      destination = true;
    } else {
      if (UnitWeaponStaffUsability(unit) == kUsableWeaponAndStaff) {
        ToggleRangeView(proc);
      } else {
        EndRangeView(proc);
      }
      return kDestinationLeft;
    }
  }

  if (Pressed(kKeyB)) {
    if (IsMovingAgain(unit)) {
      PlayInterfaceSound(kSoundRefused);
      return kDestinationRefused;
    }
    EndRangeView(proc);
    return kDestinationLeft;
  }

  if (Pressed(kKeyR) && !IsEventRunning() && OpenStatusFromDestination(proc)) return kDestinationLeft;

  if (Pressed(kKeyL)) {
    if (!unit) return kDestinationWaits;
    StartCameraScrollTo(proc, gMoveOrigin.x, gMoveOrigin.y);
    SetCursorTile(gMoveOrigin.x, gMoveOrigin.y);
    PlayInterfaceSound(kSoundCancel);
    destination = false;
  }

  if (destination) {
    StartCameraScrollTo(proc, gMoveOrigin.x, gMoveOrigin.y);
    EndRangeDisplay();
    proc->routine = nullptr;
    return kDestinationLeft;
  }
  return kDestinationWaits;
}

// The cursor, the keys, and while the choice goes on (also in a frame whose
// input was refused) the arrow and the cursor sprite.
DestinationFrame ChooseDestinationFrame(Proc* proc) {
  MovePlayerCursorByKeys();
  const DestinationFrame frame = ChooseDestinationKeys(proc);
  if (frame == kDestinationLeft) return frame;
  if (IsControllable(ActiveUnit())) PathArrowDraw();
  DrawCursor(kCursorStyleDestination);
  return frame;
}

// An event confirms the destination for the player. Mended: on a tile that
// fails the test the press is refused once, and the player chooses again
// (forcing A for ever would refuse in every frame and hang the chapter).
uint8_t sForcedConfirmRefusalLogged;

void ForcedConfirmRoutine(Proc* proc) {
  gKeyState->newPresses = kKeyA;
  gKeyState->repeated = 0;
  if (ChooseDestinationFrame(proc) != kDestinationRefused || proc->routine != ForcedConfirmRoutine) return;
  proc->routine = PlayerPhaseChooseDestination;
  if (!sForcedConfirmRefusalLogged) {
    sForcedConfirmRefusalLogged = 1;
    LogWarning("player phase: the event's destination is not a valid one; the player chooses");
  }
}

// --- Script steps -------------------------------------------------------------

void SavePlayerIdleSuspend(Proc*) {
  gActionData.suspendPoint = kSuspendPointPlayerIdle;
  SaveSuspendedGame(kSuspendBlockA);
}

void RefreshMapAndSprites(Proc*) {
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
}

void RunIdleEvents(Proc*) { RunPlayerIdleEvents(); }

void AutoEndPlayerPhase(Proc* proc) {
  if (GetGameOption(OptionField::kNoAutoEndPhase)) return;
  if (CountActiveUnitsInFaction(PhaseFaction()) == 0) ProcGotoLabel(proc, kPlayerPhaseEnd);
}

void PlayPhaseMusicStep(Proc*) { PlayPhaseMusic(); }

void StartSideWindows(Proc*) {
  StartMapSideWindows();
  ResetCursorIdleCount();
}

void EndSideWindows(Proc*) { EndMapSideWindows(); }

void ShowAllUnits(Proc*) {
  ClearAllUnitsHiddenBit();
  RefreshUnitSprites();
}

void StartSelectedUnitSprite(Proc*) {
  MapUnit* unit = ActiveUnit();
  if (unit && !IsAnyMoveUnitActive() && (unit->id & kSideMask) == PhaseFaction() && !IsOutOfControl(unit)) {
    MoveUnitSpawnForUnit(unit);
    HideUnitSprite(unit);
  }
  MoveUnitFaceDefault();
}

void RunUnitSelectedEvents(Proc*) { RunSelectEvents(); }

void PlayerPhaseShowRanges(Proc*) {
  MapUnit* unit = ActiveUnit();
  gMapScreenState.flags |= kMapFlagCursorInRange;
  ShowUnitRanges(unit);
  if (gMapScreenState.cursorX == unit->x && gMapScreenState.cursorY == unit->y)
    PlayInterfaceSound(kSoundArrowStart);
  const int keep = gMoveArrowPath.keepOnNextStart;
  gMoveArrowPath.keepOnNextStart = 0;
  PathArrowInit(keep);
}

void PlayerPhaseCommitMove(Proc*) {
  MapUnit* unit = ActiveUnit();
  PathArrowToMoveScript();
  TraceMovementPath(unit, unit->x, unit->y);
  MoveUnitRunScriptOnActive(gBattleMapGrids.MoveScriptBuffer);
}

void WaitForMoveEnd(Proc* proc) {
  if (!MoveUnitIsAnyMoving()) proc->routine = nullptr;
}

void EndMovingSprites(Proc*) { MoveUnitEndAll(); }

void ReloadMapAfterStatus(Proc*) {
  ReloadMapGraphics();
  ClearBlendEffect();
}

void ShowAllEnemyRanges(Proc*) {
  const bool staff = gMapScreenState.rangeViewCounter & 1;
  PaintEnemyAttackRanges(staff);
  FillMapGrid(gBattleMapGrids.MovementMap, 255);
  PlayInterfaceSound(kSoundMenuOpen);
  gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagCursorInRange);
  gMapScreenState.flags |= kMapFlagAllEnemyView;
  ShowRangesInMode(staff ? kRangeKindMove | kRangeKindStaff : kRangeKindMove | kRangeKindAttack);
}

// The unit picked: its walking sprite and the events of the selection.
const ProcCommand kSelectionStepScript[] = {
    ProcCmdCall(StartSelectedUnitSprite),
    ProcCmdCall(RunUnitSelectedEvents),
    ProcCmdWaitWhileRunning(kMainEventProcScript),
    ProcCmdEnd(),
};

}  // namespace

void ShowOtherUnitRanges(Proc*) {
  PlayInterfaceSound(kSoundMenuOpen);
  gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagCursorInRange);
  ShowUnitRanges(ActiveUnit());
}

const ProcCommand kPlayerPhaseScript[] = {
    ProcCmdName("E_PLAYERPHASE"),
    ProcCmdSetTag(2),
    ProcCmdYield(),

    ProcCmdLabel(kPlayerPhaseIdleStart),
    ProcCmdCall(SavePlayerIdleSuspend),
    ProcCmdCall(RefreshMapAndSprites),
    ProcCmdCall(RunIdleEvents),
    ProcCmdWaitWhileRunning(kMainEventProcScript),
    ProcCmdCall(AutoEndPlayerPhase),
    ProcCmdCall(PlayPhaseMusicStep),

    ProcCmdLabel(kPlayerPhaseIdle),
    ProcCmdCall(StartSideWindows),
    ProcCmdSetRoutine(PlayerPhaseIdleRoutine),

    ProcCmdLabel(kPlayerPhaseChooseDestination),
    ProcCmdCall(EndSideWindows),
    ProcCmdWaitWhileRunning(kMapFadeScript),
    ProcCmdCall(ShowAllUnits),
    ProcCmdStartChildBlocking(kSelectionStepScript),
    ProcCmdCall(PlayerPhaseShowRanges),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(PlayerPhaseChooseDestination),
    ProcCmdCall(PlayerPhaseCommitMove),
    ProcCmdSetRoutine(WaitForMoveEnd),

    ProcCmdLabel(kPlayerPhaseActionMenu),
    ProcCmdSetRoutine(PlayerPhaseOpenActionMenu),

    ProcCmdLabel(kPlayerPhaseCarryOutAction),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCallOrYield(PlayerPhaseHandleAction),
    ProcCmdCallOrYield(ApplyUnitAction),
    ProcCmdCallOrYield(CheckTrapAfterMove),
    ProcCmdCallOrYield(RunAfterActionEvents),
    ProcCmdCallOrYield(ScrollToActiveUnit),
    ProcCmdCall(PlayerPhaseFinishAction),
    ProcCmdGoto(kPlayerPhaseIdleStart),

    ProcCmdLabel(kPlayerPhaseAfterFade),
    ProcCmdWaitWhileRunning(kMapFadeScript),
    ProcCmdGoto(kPlayerPhaseChooseDestination),

    ProcCmdLabel(kPlayerPhaseFromStatus),
    ProcCmdCall(ReloadMapAfterStatus),

    ProcCmdLabel(kPlayerPhaseAdjustCamera),
    ProcCmdStartChildBlocking(kAdjustCameraFromStatusScript),
    ProcCmdGoto(kPlayerPhaseIdle),

    ProcCmdLabel(kPlayerPhaseFromStatusDestination),
    ProcCmdCall(ReturnToDestinationChoice),
    ProcCmdGoto(kPlayerPhaseChooseDestination),

    ProcCmdLabel(kPlayerPhaseAfterChapterEnd),
    ProcCmdYield(),
    ProcCmdCall(EndMovingSprites),
    ProcCmdGoto(kPlayerPhaseIdleStart),

    ProcCmdLabel(kPlayerPhaseOtherUnitRanges),
    ProcCmdCall(EndSideWindows),
    ProcCmdWaitWhileRunning(kMapFadeScript),
    ProcCmdCall(ShowOtherUnitRanges),
    ProcCmdSetRoutine(PlayerPhaseChooseDestination),
    ProcCmdGoto(kPlayerPhaseIdle),

    ProcCmdLabel(kPlayerPhaseAllEnemyRanges),
    ProcCmdCall(ShowAllEnemyRanges),
    ProcCmdSetRoutine(PlayerPhaseChooseDestination),
    ProcCmdGoto(kPlayerPhaseIdle),

    ProcCmdLabel(kPlayerPhaseEnd),
    ProcCmdWaitWhileRunning(kMapFadeScript),
    ProcCmdEnd(),
};

void PlayerPhaseIdleRoutine(Proc* proc) {
  MovePlayerCursorByKeys();
  MapUnit* unit = UnitUnderCursor();

  if (Pressed(kKeyL)) {
    SelectNextUnitFromTile();
    PlayInterfaceSound(kSoundCancel);
  } else if (IsMapFadeActive()) {
    // The map is changing under the cursor; nothing is picked meanwhile.
  } else if (Pressed(kKeyR) && unit && IsRegularClassUnit(unit)) {
    MoveUnitEndAll();
    EndMapSideWindows();
    SetStatusScreenUnitFilter(kStatusFilterAllUnits);
    OpenUnitStatusScreen(unit, proc);
    ProcGotoLabel(proc, kPlayerPhaseFromStatus);
    return;
  } else if (Pressed(kKeyA)) {
    switch (UnitSelectKind(unit)) {
      case kSelectNone:
      case kSelectDone:
        EndMapSideWindows();
        RememberCursor();
        MoveUnitEndAll();
        if (unit) ShowUnitSprite(unit);
        OpenMapMenu(CursorScreenX() >= kScreenMiddleX ? kIdleMenuLeftColumn : kIdleMenuRightColumn);
        MapMenuOpenedHook();
        ProcGotoLabel(proc, kPlayerPhaseIdle);
        return;
      case kSelectable:
        SetActiveUnit(unit);
        AddTurnToCharacterRecord(UnitCharacterNumber(unit));
        proc->routine = nullptr;
        return;
      case kSelectViewOnly:
        SetActiveUnit(unit);
        gMapScreenState.rangeViewCounter = 0;
        ProcGotoLabel(proc, kPlayerPhaseOtherUnitRanges);
        return;
      default: break;
    }
  } else if (Pressed(kKeyStart) && !(gKeyState->held & kKeySelect)) {
    if (unit) {
      MoveUnitEndAll();
      ShowUnitSprite(unit);
    }
    EndMapSideWindows();
    StartMinimap();
    ProcGotoLabel(proc, kPlayerPhaseIdle);
    return;
  }

  TickCursorUnitIdleAnim();
  const bool selectable = IsSelectableUnitAt(gMapScreenState.cursorX, gMapScreenState.cursorY);
  DrawCursor(selectable ? kCursorStyleOnSelectable : kCursorStyleFree);
}

void PlayerPhaseChooseDestination(Proc* proc) { ChooseDestinationFrame(proc); }

void ForceDestinationConfirm() {
  Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  if (phase && phase->routine == PlayerPhaseChooseDestination) phase->routine = ForcedConfirmRoutine;
}

void PlayerPhaseSelectUnitByEvent(MapUnit* unit) {
  Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  if (!phase) return;
  ProcGotoLabel(phase, kPlayerPhaseIdle);
  if (MapUnit* previous = ActiveUnit()) {
    if (MoveUnit* sprite = MoveUnitFindForUnit(previous)) MoveUnitEnd(sprite);
    previous->state &= ~kUnitHidden;
  }
  gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagAllEnemyView);
  EndRangeDisplay();
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  SetActiveUnitPointer(unit);
  unit->state &= ~kUnitHidden;
  gMoveOrigin.unitId = unit->id;
  gMoveOrigin.x = unit->x;
  gMoveOrigin.y = unit->y;
  SetCursorTile(unit->x, unit->y);
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}
