/*
 * Carries out the action held in gActionData for its subject unit. ApplyUnitAction looks the
 * action id up in a rule table, checks that the target, tile or slot the rule needs is there,
 * makes the subject the active unit and calls the rule's function. A result of 0 means the caller
 * has to wait, 1 that nothing is left to run. Battles, arena bouts, drops and throws go on in
 * process scripts that block their parent and keep their state in the process's user area. They
 * also read gBattleActor and gBattleTarget, so the battle records must stay untouched until the
 * script ends.
 */
#include "rules/unit_actions.h"

#include "engine/core/curves.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_player.h"
#include "events/event_triggers.h"
#include "mapplay/anims/koido.h"
#include "mapplay/anims/map_action_anims.h"
#include "mapplay/map_directions.h"
#include "mapplay/map_fade.h"
#include "mapplay/windows/item_gain_popup.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/convoy.h"
#include "rules/item_effects.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/supports.h"
#include "rules/traps.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Contains kUnitDoneForTurn (0x40), the bit ActionWait sets, so a dance undoes an earlier wait.
constexpr uint32_t kUnitRefreshedByDance = 0x442;  // acted, done for the turn, 0x400
constexpr int kThrowSound = 172;
constexpr int kThrowSpriteLayer = 7;
// With kThrowFrames at 11 the speed runs from -5 to 5 and sums to 0, so the arc ends at ground
// level. Change the two together: at 12 frames the sprite would finish 6 pixels too low.
constexpr int kThrowStartSpeed = -5;
constexpr int kDeathFadeFrames = 32;
constexpr int kDefeatCauseBattle = 2;
constexpr int kDefeatCauseArena = 6;
constexpr uint8_t kScriptBlocked = 10;
constexpr uint8_t kScriptStop = 4;
constexpr uint16_t kBattleConfigDance = kBattleItemEffect;

// Item kinds that ActionSteal turns into party gold instead of putting them in the thief's
// inventory.
bool IsGoldKind(int kind) { return (kind >= 0x9A && kind <= 0xA0) || kind == 0xB8 || kind == 0xB9; }

// Tests the upper bounds only, so callers must pass coordinates that are not negative. On a map 15
// wide, x 14 passes and x 15 does not.
bool IsOnMap(int x, int y) { return x < gBattleMapGrids.width && y < gBattleMapGrids.height; }

// ---- Death fades shared by the battle and arena follow-ups ----

struct FollowUpState {
  // Null where nothing fades. Filled by StartDeathFades, so EndDeathFades must not run before it.
  MoveUnit* fading[2];  // actor's, target's
  // The two ids are stored by BattleFollowUpDroppedItem and read by BattleFollowUpDefeats after
  // the item popup; the arena script leaves them unused.
  uint16_t actorId;
  uint16_t targetId;
};

// The two sides differ: the actor already has a moving sprite to fade, while the target stands as
// an ordinary map sprite and needs a moving one spawned in its place.
void StartDeathFades(Proc* proc) {
  FollowUpState* state = ProcUserArea<FollowUpState>(proc);
  state->fading[0] = state->fading[1] = nullptr;
  if (gBattleActor.unit.hp == 0) {
    MapUnit* actor = UnitInUse(gBattleActor.unit.id);
    // The actor walked onto its tile as a moving unit; that sprite fades.
    state->fading[0] = MoveUnitFindForUnit(actor);
    if (state->fading[0]) MoveUnitStartDeathFade(state->fading[0]);
    if (actor) UnmountBallista(actor);
  }
  if (gBattleTarget.unit.hp == 0) {
    MapUnit* target = UnitInUse(gBattleTarget.unit.id);
    if (target) {
      // Hidden before RefreshUnitSprites, so that the standing sprite does not stay under the
      // fading one.
      target->state |= kUnitHidden;
      UnmountBallista(target);
    }
    RefreshUnitSprites();
    MoveUnit* sprite = MoveUnitSpawnForUnit(&gBattleTarget.unit);
    if (sprite) {
      uint8_t* script = gBattleMapGrids.MoveScriptBuffer;
      // A two-command script: one direction, taken from the two battlers' tiles, then stop. The
      // sprite turns without walking.
      script[0] = static_cast<uint8_t>(DirectionTowards(gBattleActor.unit.x, gBattleActor.unit.y,
                                                        gBattleTarget.unit.x, gBattleTarget.unit.y));
      script[1] = kScriptStop;
      MoveUnitRunScript(sprite, script);
      MoveUnitStartDeathFade(sprite);
    }
    state->fading[1] = sprite;
  }
}

void EndDeathFades(Proc* proc) {
  FollowUpState* state = ProcUserArea<FollowUpState>(proc);
  for (MoveUnit*& sprite : state->fading) {
    if (sprite) MoveUnitEnd(sprite);
    // The loop variable is a reference, so this clears the stored pointer and a second call would
    // end nothing.
    sprite = nullptr;
  }
}

// ---- ActionBattleFollowUp ----

void BattleFollowUpShow(Proc*) { StartBattleDisplay(); }
void BattleFollowUpResults(Proc*) { ApplyBattleResults(); }
int MapFadeRunning(Proc*) { return IsMapFadeActive() ? 1 : 0; }

// Jumping to label 1 passes over the 32-frame sleep and EndDeathFades as well, which matters
// because the fading pointers have not been set on that path.
void BattleFollowUpDeathFade(Proc* proc) {
  if ((gBattleConfig & kBattleOnMap) || (gBattleActor.unit.hp != 0 && gBattleTarget.unit.hp != 0)) {
    ProcGotoLabel(proc, 1);
    return;
  }
  StartDeathFades(proc);
}

// Returns 1 to let the script go straight on, 0 after starting the popup.
int BattleFollowUpDroppedItem(Proc* proc) {
  FollowUpState* state = ProcUserArea<FollowUpState>(proc);
  state->actorId = gBattleActor.unit.id;
  state->targetId = gBattleTarget.unit.id;
  // Stays -1 when both sides survive, which leaves defeated null below and ends the step with 1.
  int defeatedId = -1;
  int winnerId = 0;
  if (gBattleTarget.unit.hp == 0) {
    defeatedId = state->targetId;
    winnerId = state->actorId;
  } else if (gBattleActor.unit.hp == 0) {
    defeatedId = state->actorId;
    winnerId = state->targetId;
  }
  // A wall or snag (id 0) has no unit and so never drops anything.
  MapUnit* defeated = defeatedId > 0 ? UnitInUse(defeatedId) : nullptr;
  MapUnit* winner = UnitInUse(winnerId);
  // The defeated unit needs both the drop flag and a first item, and the winner must be a player
  // unit: ids above kLastPlayerId get nothing.
  if (!defeated || !winner || !(defeated->state & kUnitDropsLastItem) || defeated->items[0] == 0 ||
      winnerId > kLastPlayerId) {
    return 1;
  }
  StartItemGainPopup(winner, UnitLastItem(defeated), proc);
  return 0;
}

// Null units, survivors and units carrying nobody are passed over, so both sides of a battle can
// be handed in unchecked.
void ThrowIfCarrying(MapUnit* unit, Proc* parent) {
  if (unit && unit->hp == 0 && (unit->state & kUnitCarrying)) StartThrowCarriedUnit(unit, parent);
}

void BattleFollowUpDefeats(Proc* proc) {
  const FollowUpState* state = ProcUserArea<FollowUpState>(proc);
  MapUnit* actor = UnitInUse(state->actorId);
  MapUnit* target = state->targetId ? UnitInUse(state->targetId) : nullptr;
  ThrowIfCarrying(actor, proc);
  ThrowIfCarrying(target, proc);
  // After a battle with a wall the target is null, so no defeat is recorded and nobody is killed
  // here.
  if (!actor || !target) return;
  // Both ids first: killing a non-player actor clears its character before
  // a falling target's record would name it.
  const int actorCharacter = UnitCharacterNumber(actor);
  const int targetCharacter = UnitCharacterNumber(target);
  if (actor->hp == 0) {
    AddDefeatToCharacterRecord(actorCharacter, targetCharacter, kDefeatCauseBattle);
    KillUnit(actor);
  }
  if (target->hp == 0) {
    AddDefeatToCharacterRecord(targetCharacter, actorCharacter, kDefeatCauseBattle);
    KillUnit(target);
  }
}

// ---- ArenaActionFollowUp ----

void ArenaFollowUpOpponent(Proc* proc) {
  // One hit point keeps StartDeathFades out of its target branch, which tests for 0. The arena
  // opponent therefore gets no map sprite and only the actor can fade.
  gBattleTarget.unit.maxHp = 1;
  gBattleTarget.unit.hp = 1;
  if (gBattleActor.unit.hp != 0) {
    ProcGotoLabel(proc, 1);
    return;
  }
  StartDeathFades(proc);
}

// Runs after label 1, so it is reached by survivors too; the hp test sends them away. The record
// gets 0 in place of an opposing character.
void ArenaFollowUpDefeat(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  if (!unit || unit->hp != 0) return;
  ThrowIfCarrying(unit, proc);
  AddDefeatToCharacterRecord(UnitCharacterNumber(unit), 0, kDefeatCauseArena);
  KillUnit(unit);
}

// ---- ThrowCarriedUnit ----

struct ThrowState {
  // Null when the carrier held no unit. The script then still runs its 11 frames, but draws
  // nothing and checks no trap.
  MapUnit* unit;
  int16_t startX, startY, endX, endY;  // pixels
  int16_t offset, speed;
  int16_t frame;
};

MapUnit* sPendingCarrier;  // handed to the throw's first step at its start

// Settles the landing in the unit records first, then prepares the animation, so the flight is
// only for show. A carrier on tile 5,3 with a landing tile of 6,3 gives a flight from pixel 80,48
// to 96,48.
void ThrowStart(Proc* proc) {
  ThrowState* state = ProcUserArea<ThrowState>(proc);
  MapUnit* carrier = sPendingCarrier;
  MapUnit* unit = carrier->rescue ? UnitInUse(carrier->rescue) : nullptr;
  // These defaults make start and end equal when there is no passenger.
  int x = carrier->x;
  int y = carrier->y;
  if (unit) {
    PlaceRescuedUnitNearby(carrier, &x, &y);
    DropRescuedUnitAt(carrier, x, y);
  }
  state->unit = unit;
  state->startX = static_cast<int16_t>(carrier->x * 16);
  state->startY = static_cast<int16_t>(carrier->y * 16);
  state->endX = static_cast<int16_t>(x * 16);
  state->endY = static_cast<int16_t>(y * 16);
  state->offset = 0;
  state->speed = kThrowStartSpeed;
  state->frame = 0;
  if (unit) GetMapSpriteTile(UnitMapSpriteId(unit));
  SyncMapSpriteAnimFrame();
  if (!SoundEffectsOff()) StartSong(kThrowSound);
}

// Called once a frame. Position is interpolated along the ground while offset adds the height: -5,
// -9, -12, -14, -15, -15, -14, -12, -9, -5, 0.
void ThrowStep(Proc* proc) {
  ThrowState* state = ProcUserArea<ThrowState>(proc);
  const int x = Interpolate(0, state->startX, state->endX, state->frame, kThrowFrames);
  const int y = Interpolate(0, state->startY, state->endY, state->frame, kThrowFrames);
  state->offset = static_cast<int16_t>(state->offset + state->speed);
  ++state->speed;
  if (state->unit) {
    // The camera is subtracted at drawing time, so the sprite stays in place on the map if the
    // view scrolls.
    PutUnitSpriteAt(kThrowSpriteLayer, x - gMapScreenState.cameraX,
                    y + state->offset - gMapScreenState.cameraY, state->unit);
  }
  // Stopping the routine lets the script move on to ThrowLanding.
  if (++state->frame >= kThrowFrames) ProcStopRoutine(proc);
}

int ThrowLanding(Proc* proc) {
  MapUnit* unit = ProcUserArea<ThrowState>(proc)->unit;
  return unit ? CheckTrapAfterThrow(proc, unit) : 1;
}

void RefreshAfterLanding(Proc*) {
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

// ---- DropFollowUp ----

MapUnit* sPendingDropped;  // handed to the drop follow-up's first step

// Copies the pointer into the process's own area, since a later drop overwrites the shared
// variable.
void DropFollowUpStart(Proc* proc) { *ProcUserArea<MapUnit*>(proc) = sPendingDropped; }
// Waits for moving units in general, not for the dropped one alone.
int AnyMoveUnitMoving(Proc*) { return MoveUnitIsAnyMoving() ? 1 : 0; }
int DropLanding(Proc* proc) { return CheckTrapAfterDrop(proc, *ProcUserArea<MapUnit*>(proc)); }

void DropFollowUpRefresh(Proc*) {
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
  SyncMapSpriteAnimFrame();
}

// ---- The actions ----

struct ActionContext {
  // The process that blocking children are attached to.
  Proc* caller;
  // Not null: ApplyUnitAction returns early without a subject.
  MapUnit* subject;
  MapUnit* target;  // null when the target is not a unit
};

int ActionWait(const ActionContext& a) {
  a.subject->state |= kUnitDoneForTurn;
  return 1;
}

int ActionAttack(const ActionContext& a) {
  gBattleActor.itemTargetSet = 0;
  // A null target got past the rule check only with target id 0 and a tile on the map, which means
  // a wall or snag.
  if (!a.target) SetupWallTargetBattleUnit();
  // The ballista slot is 8, outside the inventory's 0 to 4, so it must be told apart before a
  // battle with a carried weapon is set up.
  if (gActionData.itemSlot == kActionBallistaSlot) {
    SetupMapBallistaBattle(a.subject, a.target);
  } else {
    SetupMapBattle(a.subject, a.target);
  }
  ProcSpawnBlocking(kActionBattleFollowUpScript, a.caller);
  return 0;
}

int ActionItemEffect(const ActionContext& a) {
  ExecuteItemEffect(a.caller);
  return 0;
}

int ActionDance(const ActionContext& a) {
  a.target->state &= ~kUnitRefreshedByDance;
  // No inventory slot is involved, hence -1.
  BeginItemEffect(a.subject, -1);
  SetItemEffectTarget(a.target);
  // Assigned after the item effect is begun, replacing whatever the configuration held until then.
  gBattleConfig = kBattleConfigDance;
  FinishItemEffectWithExp(a.caller);
  StartBattleDisplay();
  return 0;
}

int ActionSteal(const ActionContext& a) {
  const int slot = gActionData.itemSlot;
  // Read before TakeItemFromSlot, since the item is still needed below for the gold, the gift and
  // the battle record.
  const int item = a.target->items[slot];
  // The flag belongs to the last item, so it goes when that item is stolen; otherwise the target
  // would later drop a different one. With two items, stealing slot 1 finds slot 2 empty and
  // clears it, while stealing slot 0 keeps it. Testing for the final slot first keeps slot + 1
  // inside the array.
  if ((a.target->state & kUnitDropsLastItem) &&
      (slot == kUnitItemSlots - 1 || a.target->items[slot + 1] == 0)) {
    a.target->state &= ~kUnitDropsLastItem;
  }
  TakeItemFromSlot(a.target, slot);
  if (IsGoldKind(ItemIndexOf(item))) {
    SetPartyGold(GetPartyGold() + ItemSaleWorth(item));
  } else {
    GiveItemToUnit(a.subject, item);
  }
  BeginItemEffect(a.subject, -1);
  gBattleTarget.terrain = 1;
  InitBattleUnit(&gBattleTarget, a.target);
  // Set after InitBattleUnit, because the item has already left the target and cannot be found
  // there.
  gBattleTarget.weapon = static_cast<uint16_t>(item);
  FinishItemEffectWithExp(a.caller);
  MoveUnitEndAll();
  BeginStealMapAnim();
  return 0;
}

// Serves both summon ids, which differ only in the map animation chosen at the end.
int ActionSummon(const ActionContext& a) {
  InitBattleUnit(&gBattleActor, a.subject);
  FinishItemEffectWithExp(a.caller);
  MoveUnitEndAll();
  if (gActionData.actionId == kUnitActionSummon) {
    BeginSummonMapAnim();
  } else {
    BeginSecondSummonMapAnim();
  }
  return 0;
}

int ActionRescue(const ActionContext& a) {
  UnmountBallista(a.target);
  // The direction is worked out from both units' tiles before RescueUnit joins them.
  StartKoido(a.target, DirectionToTile(a.subject->x, a.subject->y, a.target->x, a.target->y), 0, a.caller);
  RescueUnit(a.subject, a.target);
  HideUnitSprite(a.target);
  return 0;
}

int ActionDrop(const ActionContext& a) {
  const int x = gActionData.targetX;
  const int y = gActionData.targetY;
  // The grid is indexed row first, and the rule check has already held the tile to the map's
  // bounds.
  if (gBattleMapGrids.HiddenMap[y][x] & 1) {
    // An unseen unit stands there: the carrier bumps into it and keeps its
    // passenger.
    uint8_t* script = gBattleMapGrids.MoveScriptBuffer;
    script[0] = kScriptBlocked;
    script[1] = kScriptStop;
    MoveUnitRunScriptOnActive(script);
    return 0;
  }
  // Has to precede StartKoido: the direction is taken from the passenger's own x and y.
  SyncRescuedPosition(a.subject);
  StartKoido(a.target, DirectionToTile(x, y, a.target->x, a.target->y), 2, a.caller);
  DropRescuedUnitAt(a.subject, x, y);
  // Must be set before the spawn, as the script's first step reads it.
  sPendingDropped = a.target;
  ProcSpawnBlocking(kDropFollowUpScript, a.caller);
  return 0;
}

int ActionTalk(const ActionContext& a) {
  RunCharacterEvent(UnitCharacterNumber(a.subject), UnitCharacterNumber(a.target));
  return 0;
}

// Each unit keeps the other in a slot of its own, so the two indices can differ. kNeedSupportPair
// has ruled out negative ones, which would index outside the supports array.
int ActionSupport(const ActionContext& a) {
  const int slotS = GetSupportSlotOf(a.subject, UnitCharacterNumber(a.target));
  const int slotT = GetSupportSlotOf(a.target, UnitCharacterNumber(a.subject));
  RaiseSupportLevel(a.subject, slotS);
  RaiseSupportLevel(a.target, slotT);
  // Uses the subject's level after the raise, so the conversation matches the new level.
  StartSupportConversation(UnitCharacterNumber(a.subject), UnitCharacterNumber(a.target),
                           GetSupportLevel(a.subject, slotS));
  uint8_t& pointsS = a.subject->supports[slotS];
  uint8_t& pointsT = a.target->supports[slotT];
  // Levels both sides up to the higher value: 81 and 83 become 83 and 83.
  if (pointsS < pointsT) {
    pointsS = pointsT;
  } else {
    pointsT = pointsS;
  }
  return 0;
}

int ActionTileEvent(const ActionContext& a) {
  // Uses the tile the subject stands on, not the action's target tile.
  RunTileEvent(a.subject->x, a.subject->y);
  return 0;
}

int ActionPickLock(const ActionContext&) {
  UnlockAtTargetTile();
  return 0;
}

int ActionArena(const ActionContext& a) {
  // Starts the follow-up only; gBattleActor must already hold the result of the bout.
  ProcSpawnBlocking(kArenaActionFollowUpScript, a.caller);
  return 0;
}

// What an action needs besides its subject; a saved action without it is
// not carried out.
enum ActionNeed : uint8_t {
  kNeedNothing,
  kNeedTargetUnit,
  kNeedUnitOrWall,   // a unit, or a wall or snag at the target tile
  kNeedStolenItem,   // a target unit and an item in its slot 0..4
  kNeedCarriedUnit,  // the carried target and a drop tile on the map
  kNeedSupportPair,  // a target unit and a support slot on both sides
};

// A null run marks an id with nothing to carry out: ApplyUnitAction returns 1 for it without a
// warning.
struct ActionRule {
  int (*run)(const ActionContext& action);
  ActionNeed need;
};

// Indexed directly by action id, so the empty rows must stay to keep later ones in place.
constexpr ActionRule kActionRules[] = {
    {nullptr, kNeedNothing},            // 0 none
    {ActionWait, kNeedNothing},         // 1 wait
    {ActionAttack, kNeedUnitOrWall},    // 2 attack
    {ActionItemEffect, kNeedNothing},   // 3 item or staff on a target
    {ActionDance, kNeedTargetUnit},     // 4 dance
    {nullptr, kNeedNothing},            // 5
    {ActionSteal, kNeedStolenItem},     // 6 steal
    {ActionSummon, kNeedNothing},       // 7 summon
    {ActionSummon, kNeedNothing},       // 8 second summon
    {ActionRescue, kNeedTargetUnit},    // 9 rescue
    {ActionDrop, kNeedCarriedUnit},     // 10 drop
    {nullptr, kNeedNothing},            // 11 take
    {nullptr, kNeedNothing},            // 12 give
    {nullptr, kNeedNothing},            // 13
    {ActionTalk, kNeedTargetUnit},      // 14 talk
    {ActionSupport, kNeedSupportPair},  // 15 support
    {ActionTileEvent, kNeedNothing},    // 16 visit
    {ActionTileEvent, kNeedNothing},    // 17 seize
    {ActionItemEffect, kNeedNothing},   // 18 door key
    {nullptr, kNeedNothing},            // 19
    {ActionItemEffect, kNeedNothing},   // 20 chest key
    {ActionPickLock, kNeedNothing},     // 21 lock pick
    {nullptr, kNeedNothing},            // 22
    {nullptr, kNeedNothing},            // 23 shop
    {nullptr, kNeedNothing},            // 24
    {ActionArena, kNeedNothing},        // 25 arena
    {ActionItemEffect, kNeedNothing},   // 26 item without a target
    {nullptr, kNeedNothing},            // 27 trade done
    {nullptr, kNeedNothing},            // 28 supply done
    {nullptr, kNeedNothing},            // 29 trade or supply opened
    {ActionWait, kNeedNothing},         // 30 move interrupted
};
// 31 rows cover ids 0 to 30. Higher ids such as kUnitActionMountBallista get no rule and count as
// nothing to run.
constexpr int kActionRuleCount = static_cast<int>(sizeof kActionRules / sizeof kActionRules[0]);

bool HasWhatItNeeds(ActionNeed need, const ActionContext& a) {
  switch (need) {
    case kNeedNothing: return true;
    case kNeedTargetUnit: return a.target != nullptr;
    case kNeedUnitOrWall:
      // Id 0 is what marks a wall. A target id that is set but no longer has a unit is refused,
      // not treated as a wall.
      return a.target || (gActionData.target == 0 && IsOnMap(gActionData.targetX, gActionData.targetY));
    case kNeedStolenItem: return a.target && gActionData.itemSlot < kUnitItemSlots;
    case kNeedCarriedUnit:
      // The target must be the very unit the subject carries, or the drop would move someone else.
      return a.target && a.subject->rescue == a.target->id &&
             IsOnMap(gActionData.targetX, gActionData.targetY);
    case kNeedSupportPair:
      return a.target && GetSupportSlotOf(a.subject, UnitCharacterNumber(a.target)) >= 0 &&
             GetSupportSlotOf(a.target, UnitCharacterNumber(a.subject)) >= 0;
  }
  return false;
}

}  // namespace

// The item step comes before the defeats because KillUnit can clear a character, after which
// UnitInUse would no longer find the unit that drops the item. Results are applied before the
// defeats, which read hit points from the unit records.
const ProcCommand kActionBattleFollowUpScript[] = {
    ProcCmdCall(BattleFollowUpShow),
    ProcCmdSleep(1),
    ProcCmdCall(BattleFollowUpResults),
    ProcCmdRepeatWhile(MapFadeRunning),
    ProcCmdCall(BattleFollowUpDeathFade),
    ProcCmdSleep(kDeathFadeFrames),
    ProcCmdCall(EndDeathFades),
    ProcCmdLabel(1),
    ProcCmdCallOrYield(BattleFollowUpDroppedItem),
    ProcCmdCall(BattleFollowUpDefeats),
    ProcCmdYield(),
    ProcCmdEnd(),
};

const ProcCommand kArenaActionFollowUpScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(ArenaFollowUpOpponent),
    ProcCmdSleep(kDeathFadeFrames),
    ProcCmdCall(EndDeathFades),
    ProcCmdLabel(1),
    ProcCmdCall(ArenaFollowUpDefeat),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// ThrowStep repeats each frame until it stops itself; the landing check and refresh follow.
const ProcCommand kThrowCarriedUnitScript[] = {
    ProcCmdCall(ThrowStart), ProcCmdSetRoutine(ThrowStep),     ProcCmdCallOrYield(ThrowLanding),
    ProcCmdSleep(1),         ProcCmdCall(RefreshAfterLanding), ProcCmdEnd(),
};

// The walk to the drop tile has to finish before the trap check, and the map is redrawn last to
// show its outcome.
const ProcCommand kDropFollowUpScript[] = {
    ProcCmdCall(DropFollowUpStart),
    ProcCmdRepeatWhile(AnyMoveUnitMoving),
    ProcCmdCallOrYield(DropLanding),
    ProcCmdCall(DropFollowUpRefresh),
    ProcCmdEnd(),
};

// The carrier must not be null, as ThrowStart reads its tile and passenger at once.
void StartThrowCarriedUnit(MapUnit* carrier, Proc* parent) {
  sPendingCarrier = carrier;
  ProcSpawnBlocking(kThrowCarriedUnitScript, parent);
}

// Gives 0 for the ballista slot too, so a ballista attack is not looked up as a carried weapon.
int ActionSlotItem(const MapUnit* subject) {
  const int slot = gActionData.itemSlot;
  return slot < kUnitItemSlots ? subject->items[slot] : 0;
}

int ApplyUnitAction(Proc* caller) {
  const int id = gActionData.actionId;
  const ActionRule* rule = id < kActionRuleCount ? &kActionRules[id] : nullptr;
  const bool acts = rule && rule->run;
  MapUnit* subject = UnitInUse(gActionData.subject);
  if (!subject) {
    // Only ids with something to run are worth a warning; the others would have done nothing
    // anyway.
    if (acts) LogWarning("unit action %d: subject %d has no unit; not carried out", id, gActionData.subject);
    return 1;
  }
  const ActionContext action = {caller, subject,
                                gActionData.target ? UnitInUse(gActionData.target) : nullptr};
  // An attack with this weapon kind is carried out as an item effect. It skips the attack rule's
  // target check and never reaches ActionAttack.
  const bool itemAttack =
      id == kUnitActionAttack && ItemIndexOf(ActionSlotItem(subject)) == kItemEffectWeaponKind;
  if (acts && !itemAttack && !HasWhatItNeeds(rule->need, action)) {
    LogWarning("unit action %d: target %d, tile %d,%d or slot %d missing; not carried out", id,
               gActionData.target, gActionData.targetX, gActionData.targetY, gActionData.itemSlot);
    return 1;
  }
  // Comes after the refusals, so a rejected action leaves the active unit as it was, and before
  // the run, since ArenaFollowUpDefeat and the blocked drop work on the active unit.
  SetActiveUnitPointer(subject);
  if (itemAttack) {
    ExecuteItemEffect(caller);
    return 0;
  }
  return acts ? rule->run(action) : 1;
}
