/*
 * Plays out the decision held in gAiDecision, one script step after another, for the unit named by
 * gAiCurrentUnitId. The walk comes first and may end early, so it writes the tile really reached
 * back into the decision, and the later steps read it from there. AiPerformAction then either
 * starts a battle at once or stores a routine that AiPerformStep calls each frame until it answers
 * 1. gActionData carries the action, target and item slot to the rules code, so it is filled
 * before the effect or action is run. AiPerformFinish closes the turn and decides whether the unit
 * may still change its weapon.
 */
#include "mapplay/ai/ai_perform.h"

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/ui/common.h"
#include "events/event_triggers.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_retreat.h"
#include "mapplay/ai/unit_ai.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_action.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/io_registers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/item_effects.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/target_lists.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSkipEquipLabel = 1;
constexpr int kBallistaItemSlot = 8;
// The step draws before it tests the count, and the count starts at 0, so ending at 46 gives 47
// drawn frames.
constexpr int kLastCursorFrame = kAiTargetCursorFrames - 1;
constexpr uint16_t kCursorEndKeys = kKeyA | kKeyStart;
// An exit direction of 5 means no steps off the map: the unit vanishes where it stands.
constexpr uint8_t kNoWalkOff = 5;
constexpr int kRaidSound = 171;
constexpr int kRaidPopupFrames = 96;
constexpr int kStolenPopupFrames = 5;
// A unit in none of these states stays on the map and may re-equip.
constexpr uint32_t kUnitGoneStates = kUnitHidden | kUnitDead | kUnitGone;

AiPerformState* Perform(Proc* proc) { return ProcUserArea<AiPerformState>(proc); }

// The unit being decided; a decision only amended never names it.
MapUnit* PerformingUnit() { return UnitBySlot(gAiCurrentUnitId); }

// Puts the unit on the decision's tile without the bookkeeping of a move.
void PutAtDestination(MapUnit* unit) {
  unit->x = gAiDecision.x;
  unit->y = gAiDecision.y;
}

// Answers 0 for a tile without a trap, so the caller needs no null test.
int TrapKindAt(int x, int y) {
  const TrapEntry* entry = GetTrapAt(x, y);
  return entry ? entry->kind : 0;
}

int AnyUnitMoving(Proc*) { return MoveUnitIsAnyMoving() ? 1 : 0; }

// Stands in wherever nothing is left to wait for; AiPerformStep then ends on its first call.
int ActionDone(Proc*) { return 1; }

// Removes a unit that leaves through an exit point, after a short walk when the exit has a
// direction and the walk is shown.
int ActionWalkOff(Proc* proc) {
  MapUnit* unit = PerformingUnit();
  // AiPerformStep counts before it calls, so the first call sees 1 and the script is started just
  // once.
  if (Perform(proc)->frames == 1 && gAiDecision.tileX != kNoWalkOff && Perform(proc)->shown) {
    // Two steps towards the exit, then stop.
    static uint8_t script[kMovementScriptBytes];
    // The bytes are static so that they outlive this call, as the walk goes on over later frames.
    script[0] = gAiDecision.tileX;
    script[1] = gAiDecision.tileX;
    script[2] = kMoveStop;
    if (MoveUnit* mu = MoveUnitFindForUnit(unit)) MoveUnitRunScript(mu, script);
  }
  if (MoveUnitIsAnyMoving()) return 0;
  // Clearing the character takes the unit out of play, but only once the sprite has stopped.
  // AiPerformFinish sees the null character and skips the weapon change.
  unit->character = nullptr;
  return 1;
}

int ActionAfterSteal(Proc* proc) {
  // The count is already 1 on the first call, so calls 1 to 4 wait and the fifth clears layers 0
  // and 1.
  if (Perform(proc)->frames < kStolenPopupFrames) return 0;
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(0x3);
  return 1;
}

// A raid on a chest tile becomes an item use with the slot from the decision; on another terrain
// the tile event runs, with a sound and a popup.
int ActionRaid(Proc* proc) {
  MapUnit* unit = PerformingUnit();
  const int x = gAiDecision.x;
  const int y = gAiDecision.y;
  if (gBattleMapGrids.TerrainMap[y][x] == kTerrainChest) {
    PutAtDestination(unit);
    gActionData.actionId = kUnitActionUseItemNoTarget;
    gActionData.itemSlot = gAiDecision.slot;
    ExecuteItemEffect(proc);
    return 1;
  }
  // Kept: the event of the tile one row above runs, as the raid always did.
  RunTileEvent(x, y - 1);
  PlayInterfaceSound(kRaidSound);
  StartMapPopup(VillageRaidPopup, kRaidPopupFrames, 0, proc);
  return 1;
}

// Shared by staff and item decisions, which differ only in the action id. The unit is moved and
// gActionData filled first, because ExecuteItemEffect is handed nothing but the process.
int ActionItemEffect(Proc* proc, int actionId) {
  PutAtDestination(PerformingUnit());
  gActionData.actionId = static_cast<uint8_t>(actionId);
  gActionData.target = gAiDecision.target;
  gActionData.itemSlot = gAiDecision.slot;
  ExecuteItemEffect(proc);
  return 1;
}

int ActionStaff(Proc* proc) { return ActionItemEffect(proc, kUnitActionUseItem); }
int ActionUseItem(Proc* proc) { return ActionItemEffect(proc, kUnitActionUseItemNoTarget); }

int ActionTalk(Proc*) {
  PutAtDestination(PerformingUnit());
  // Here slot and tileX hold the ids of the two speakers, not an item and a column. The event runs
  // only when target is 0.
  if (gAiDecision.target == 0) {
    RunCharacterEvent(UnitCharacterNumber(UnitBySlot(gAiDecision.slot)),
                      UnitCharacterNumber(UnitBySlot(gAiDecision.tileX)));
  }
  return 1;
}

int ActionMountBallista(Proc*) {
  MapUnit* unit = PerformingUnit();
  // The position is written first because MountBallista gets only the unit, which must already
  // stand on the decision's tile.
  PutAtDestination(unit);
  MountBallista(unit);
  return 1;
}

int ActionUnmountBallista(Proc*) {
  MapUnit* unit = PerformingUnit();
  PutAtDestination(unit);
  UnmountBallista(unit);
  return 1;
}

int ActionUseItemOnTile(Proc* proc) {
  PutAtDestination(PerformingUnit());
  gActionData.targetX = gAiDecision.tileX;
  gActionData.targetY = gAiDecision.tileY;
  gActionData.actionId = kUnitActionPickLock;
  ApplyUnitAction(proc);
  return 1;
}

// Kinds 1, 11 and 12: the battle or effect runs from here and holds the
// process until it ends.
void StartUnitAction(Proc* proc, MapUnit* unit) {
  AiPerformState* perform = Perform(proc);
  // ApplyUnitAction below starts the whole action, so the per-frame routine has nothing to add.
  perform->actionRoutine = ActionDone;
  gActionData.subject = unit->id;
  switch (gAiDecision.kind) {
    case kAiDecisionAttack:
      gActionData.target = gAiDecision.target;
      gActionData.actionId = kUnitActionAttack;
      // Target 0 means the attack is aimed at a tile instead of a unit, so its position and trap
      // kind are passed along.
      if (gAiDecision.target == 0) {
        gActionData.targetX = gAiDecision.tileX;
        gActionData.targetY = gAiDecision.tileY;
        gActionData.targetDetail = static_cast<uint8_t>(TrapKindAt(gAiDecision.tileX, gAiDecision.tileY));
      }
      // Slot 255 stands for the ballista, which is not in the inventory. Any other slot is
      // equipped first, and the action then uses item slot 0.
      if (gAiDecision.slot == 255) {
        gActionData.itemSlot = kBallistaItemSlot;
      } else {
        EquipInventorySlot(unit, gAiDecision.slot);
        gActionData.itemSlot = 0;
      }
      break;
    case kAiDecisionAttackWithSlot:
      gActionData.target = gAiDecision.target;
      gActionData.actionId = kUnitActionAttack;
      EquipInventorySlot(unit, gAiDecision.slot);
      gActionData.itemSlot = 0;
      break;
    // AiPerformAction sends only kinds 1, 11 and 12 here, so this is kind 12.
    default: gActionData.actionId = kUnitActionSecondSummon; break;
  }
  PutAtDestination(unit);
  ApplyUnitAction(proc);
}

void StartSteal(Proc* proc, MapUnit* unit) {
  MapUnit* target = UnitBySlot(gAiDecision.target);
  // Set before the early return below, so a steal without a valid target or slot moves no item but
  // still ends through the same short wait.
  Perform(proc)->actionRoutine = ActionAfterSteal;
  if (!target || gAiDecision.slot >= kUnitItemSlots) return;
  // The item is read before the slot is emptied, since both the gift and the popup need its value.
  const int item = target->items[gAiDecision.slot];
  GiveItemToUnit(unit, item);
  TakeItemFromSlot(target, gAiDecision.slot);
  StartItemStolenPopup(item, proc);
}

// Answers false for an id without a unit and leaves x and y as they were.
bool UnitTile(int id, int* x, int* y) {
  const MapUnit* unit = UnitBySlot(id);
  if (!unit) return false;
  *x = unit->x;
  *y = unit->y;
  return true;
}

// A ballista shot by a unit not yet on it mounts it where it stands to shoot.
void MountBallistaBeforeShot(MapUnit* unit) {
  // The walking sprite is ended before the unit's state changes, and a new one is spawned only
  // after it has mounted.
  MoveUnitEndAll();
  PutAtDestination(unit);
  MountBallista(unit);
  MoveUnitSpawnForUnit(unit);
  MoveUnitFaceDefault();
}

}  // namespace

// The order matters: the walk must be over before the target camera and action read the decision's
// tile, and traps and events come after the action. AiPerformFinish jumps to the label to leave
// out AiEquipForCounter.
const ProcCommand kAiPerformScript[] = {
    ProcCmdName("E_CPPERFORM"),
    ProcCmdCall(ResumePhaseMusic),
    ProcCmdCall(AiPerformCamera),
    ProcCmdYield(),
    ProcCmdCall(AiPerformMove),
    ProcCmdRepeatWhile(AnyUnitMoving),
    ProcCmdCall(AiPerformTargetCamera),
    ProcCmdYield(),
    ProcCmdCall(AiPerformAction),
    ProcCmdSetRoutine(AiPerformStep),
    ProcCmdCallOrYield(CheckTrapAfterMove),
    ProcCmdCallOrYield(RunAfterActionEvents),
    ProcCmdCall(AiPerformFinish),
    ProcCmdCall(AiEquipForCounter),
    ProcCmdLabel(kSkipEquipLabel),
    ProcCmdEnd(),
};

// The cursor waits for the camera glide to end, so its frames are counted only once the view
// stands still.
const ProcCommand kAiTargetCursorScript[] = {
    ProcCmdYield(),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(AiTargetCursorStep),
    ProcCmdEnd(),
};

void ResumePhaseMusic(Proc*) {
  // A song change still waiting to start brings its own song.
  if (!ProcFindByScript(kDelayedSongStartScript)) PlayPhaseMusic();
}

void AiPerformCamera(Proc* proc) {
  AiPerformState* perform = Perform(proc);
  const MapUnit* unit = PerformingUnit();
  perform->shown = 1;
  uint8_t** fog = gBattleMapGrids.FogMap;
  // All four conditions must hold to hide the walk. If either the start or the destination tile
  // has a nonzero fog value, shown stays 1.
  if (gPlayState.fogVision && gPlayState.phase == kSideEnemy && !fog[unit->y][unit->x] &&
      !fog[gAiDecision.y][gAiDecision.x]) {
    // A walk between unseen tiles stays unseen.
    perform->shown = 0;
    // A raid has a sound and a popup even when the walk is hidden, so the camera still goes to its
    // tile.
    if (gAiDecision.kind == kAiDecisionRaid) StartCameraScrollTo(proc, gAiDecision.x, gAiDecision.y);
    return;
  }
  StartCameraScrollTo(proc, unit->x, unit->y);
}

void AiPerformMove(Proc* proc) {
  MapUnit* unit = PerformingUnit();
  SetActiveUnit(unit);
  HideUnitSprite(unit);
  // The path is built from this movement map, so the map has to be made first, while the unit
  // still has its starting position.
  GenerateUnitMovementMap(unit);
  BuildMovementPath(gAiDecision.x, gAiDecision.y, gBattleMapGrids.MoveScriptBuffer);
  TraceMovementPath(unit, unit->x, unit->y);
  // A hidden unit or trap on the way ends the walk early.
  gAiDecision.x = gActionData.destinationX;
  // From here on the decision holds the tile really reached, and every later placement uses it.
  gAiDecision.y = gActionData.destinationY;
  // Without a walking sprite AnyUnitMoving answers 0 at once, and the script goes straight on.
  if (!Perform(proc)->shown) return;
  if (MoveUnit* mu = MoveUnitSpawnForUnit(unit)) MoveUnitRunScript(mu, gBattleMapGrids.MoveScriptBuffer);
}

void AiPerformTargetCamera(Proc* proc) {
  // An interrupted walk cancels the action, so no target is shown either.
  if (gActionData.actionId == kUnitActionMoveInterrupted) return;
  MapUnit* unit = PerformingUnit();
  int x = 0;
  int y = 0;
  switch (gAiDecision.kind) {
    case kAiDecisionAttack:
      // Mounting happens before the cursor appears, and only for a unit that is not on a ballista
      // yet.
      if (gAiDecision.slot == 255 && !(unit->state & kUnitOnBallista)) MountBallistaBeforeShot(unit);
      if (gAiDecision.target == 0) {
        x = gAiDecision.tileX;
        y = gAiDecision.tileY;
      } else if (!UnitTile(gAiDecision.target, &x, &y)) {
        return;
      }
      break;
    case kAiDecisionSteal:
    case kAiDecisionPointAtAlly:
      if (!UnitTile(gAiDecision.target, &x, &y)) return;
      break;
    case kAiDecisionStaff:
      if (gAiDecision.target == 0 || !UnitTile(gAiDecision.target, &x, &y)) return;
      break;
    case kAiDecisionTalk:
      // For a talk the unit to show is in tileY; target is not a unit id there.
      if (!UnitTile(gAiDecision.tileY, &x, &y)) return;
      break;
    default: return;
  }
  StartCameraScrollTo(proc, x, y);
  // The cursor takes map pixels, 16 to a tile: tile (5, 3) becomes (80, 48).
  StartAiTargetCursor(16 * x, 16 * y, kAiTargetCursorStyle, proc);
}

void AiPerformAction(Proc* proc) {
  AiPerformState* perform = Perform(proc);
  MapUnit* unit = PerformingUnit();
  perform->frames = 0;
  // The default must be set before the early return and the switch, because AiPerformStep calls
  // the routine without a null test. Plain moves and pointing at an ally keep it.
  perform->actionRoutine = ActionDone;
  if (gActionData.actionId == kUnitActionMoveInterrupted) return;
  switch (gAiDecision.kind) {
    case kAiDecisionAttack:
    case kAiDecisionAttackWithSlot:
    case kAiDecisionSecondSummon: StartUnitAction(proc, unit); break;
    case kAiDecisionExit: perform->actionRoutine = ActionWalkOff; break;
    case kAiDecisionSteal: StartSteal(proc, unit); break;
    case kAiDecisionRaid: perform->actionRoutine = ActionRaid; break;
    case kAiDecisionStaff: perform->actionRoutine = ActionStaff; break;
    case kAiDecisionUseItem: perform->actionRoutine = ActionUseItem; break;
    case kAiDecisionTalk: perform->actionRoutine = ActionTalk; break;
    case kAiDecisionMountBallista: perform->actionRoutine = ActionMountBallista; break;
    case kAiDecisionUnmountBallista: perform->actionRoutine = ActionUnmountBallista; break;
    case kAiDecisionUseItemOnTile: perform->actionRoutine = ActionUseItemOnTile; break;
    default: break;
  }
}

void AiPerformStep(Proc* proc) {
  AiPerformState* perform = Perform(proc);
  ++perform->frames;
  if (perform->actionRoutine(proc) == 1) ProcStopRoutine(proc);
  // Runs after each call, so the unit ends up on the decision's tile whatever the routine did to
  // its position.
  PutAtDestination(PerformingUnit());
}

void AiPerformFinish(Proc* proc) {
  // The action may have changed hit points on this side, so the retreat flags are worked out again
  // before the next unit decides.
  UpdateAiRetreatFlags();
  AiPlaceUnitAtDestination();
  const MapUnit* unit = ActiveUnit();
  // A unit that walked off, died or is hidden has no weapon to choose.
  if (!unit || !unit->character || (unit->state & kUnitGoneStates)) ProcGotoLabel(proc, kSkipEquipLabel);
}

// Being a blocking child, the cursor holds the parent until it ends. If no process can be spawned,
// the parent goes on without a cursor.
void StartAiTargetCursor(int x, int y, int style, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kAiTargetCursorScript, parent);
  if (!proc) return;
  *ProcUserArea<AiTargetCursorState>(proc) = {x, y, style, 0};
}

void AiTargetCursorStep(Proc* proc) {
  AiTargetCursorState* cursor = ProcUserArea<AiTargetCursorState>(proc);
  DrawMapCursorSprite(cursor->x, cursor->y, cursor->style);
  // Holding A or Start ends the cursor early, though it is drawn at least once.
  if ((gKeyState->held & kCursorEndKeys) || cursor->frames >= kLastCursorFrame) {
    ProcTerminate(proc);
    return;
  }
  ++cursor->frames;
}
