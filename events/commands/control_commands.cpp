/*
 * Handlers for script commands: they take a variant from the command's first halfword and
 * arguments from the halfwords behind it or from event slots, act on the game or map, and return a
 * code telling the interpreter how to go on. The longest path is the staged battle. EvBattle turns
 * queued values into strike records, finds both units, spawns a blocking wait process and then
 * calls BeginEventBattle, which computes the fight and starts its display. The wait process calls
 * FinishEventBattle once the logic pause depth is back at its recorded value. gEventBattle carries
 * the units and a swapped item between those two calls, so the depth must be recorded before the
 * display starts.
 */
#include "events/commands/control_commands.h"

#include <array>
#include <cstdlib>

#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_setup.h"
#include "engine/core/ewram_data.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/menu.h"
#include "events/commands/unit_commands.h"
#include "events/event_effects.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "flow/game_controller.h"
#include "mapplay/ai/unit_ai.h"
#include "mapplay/anims/event_map_effects.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/windows/item_gain_popup.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/convoy.h"
#include "rules/item_effects.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/preparations.h"

namespace {

// Bits 1-3, so a kind ranges from 0 to 7.
constexpr uint8_t kChapterEndKindMask = 0x0E;
constexpr int kEventMusicFadeSpeed = 4;
constexpr int kPreparationsFlag = 132;

uint16_t Word(const EventProc* event) { return ReadEventHalf(event->pc); }
// The offset counts bytes from the command's first halfword. The cast keeps the sign, so 0xFFFF
// reads as -1 and can select a slot or a special unit.
int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
// Unsigned, for halfwords that pack two bytes or hold a bit set.
uint16_t UHalf(const EventProc* event, int offset) { return ReadEventHalf(event->pc + offset); }
int Variant(const EventProc* event) { return EventVariant(Word(event)); }

// A negative argument stands for slot 2.
int ArgumentOrSlot2(int value) {
  return value < 0 ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : value;
}

bool Skipping(const EventProc* event) { return event->flags & kEventFlagSkipping; }

// Menu items variant 0 of 0x3D hides, by bit of its argument.
constexpr uint8_t kHideableMenuItems[] = {79, 81, 107, 99, 100, 92, 90, 103, 55, 104, 105, 91, 95, 113, 120};
// Menu items variant 1 greys out and refuses.
constexpr uint8_t kRefusableMenuItems[] = {73, 74, 75, 76, 77};

}  // namespace

// Bit 0 and bits 4-7 are masked off first: a byte of 0x17 gives 0x06, then kind 3.
int ChapterEndKind() { return (gPlayState.eventPending[0] & kChapterEndKindMask) >> 1; }

// The byte's other bits are kept. The shifted kind is masked too, so a kind above 7 can't spill
// into them; kind 8 would be stored as 0.
void SetChapterEndKind(int kind) {
  uint8_t& byte = gPlayState.eventPending[0];
  byte = static_cast<uint8_t>((byte & ~kChapterEndKindMask) | ((kind << 1) & kChapterEndKindMask));
}

// Records what follows the event; the event itself runs on. The music fades for every variant,
// including variant 3 and unknown ones, because the switch only decides whether a game action is
// left pending.
int EvGameControl(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int value = ArgumentOrSlot2(Half(event, 2));
  bool ending = true;
  switch (Variant(event)) {
    case 0: SetGameCtrlNextAction(0); break;
    case 1:
    case 2:
      // The variant number doubles as the chapter-end kind and the next action, so variants 1 and
      // 2 share this code.
      SetGameCtrlNextChapter(value);
      SetChapterEndKind(Variant(event));
      SetGameCtrlNextAction(Variant(event));
      break;
    case 3:
      // Kept: play goes on at once on another chapter's map, so no action is
      // left pending for the event's end.
      EndPhaseProcsForType(value);
      ending = false;
      break;
    case 4:
      SetChapterEndKind(3);
      SetGameCtrlNextAction(3);
      break;
    default: ending = false; break;
  }
  // Set for variants 0, 1, 2 and 4, which have chosen a next action above.
  if (ending) event->flags |= kEventFlagGameControlPending;
  CancelDelayedSongStart();
  FadeOutMusic(kEventMusicFadeSpeed);
  return kEventAdvance;
}

// Variants 0 and 1 hand an item or gold to a unit through a popup, with the item or amount coming
// from a slot. Variant 2 takes gold from the party and needs no unit. An unknown variant changes
// nothing but still yields.
int EvGive(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint32_t amount = GetEventSlot(kEventSlotSecondArgument);
  const int variant = Variant(event);
  if (variant == 0 || variant == 1) {
    MapUnit* unit = GetEventTargetUnit(Half(event, 2));
    if (!unit) return kEventBadArgument;
    if (variant == 0) {
      StartItemReceivedPopup(proc, unit, static_cast<uint16_t>(amount));
    } else {
      StartGoldReceivedPopup(proc, unit, static_cast<int32_t>(amount));
    }
  } else if (variant == 2) {
    // The amount is signed, so a negative one adds gold. The 64-bit subtraction can't overflow
    // before the clamp to 0..kMaxPartyGold: 100 gold less 300 gives -200, stored as 0.
    const int64_t left = static_cast<int64_t>(GetPartyGold()) - static_cast<int32_t>(amount);
    SetPartyGold(static_cast<int>(left < 0 ? 0 : left > kMaxPartyGold ? kMaxPartyGold : left));
  }
  return kEventAdvanceYield;
}

// Skipping drops the notice before its arguments are read. Variant 0 uses the halfword at offset
// 4, variant 1 the packed bytes at offset 6.
int EvNotice(Proc* proc) {
  EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  const int text = ArgumentOrSlot2(Half(event, 2));
  const uint16_t place = UHalf(event, 6);
  switch (Variant(event)) {
    case 0: StartEventTextPopup(text, Half(event, 4), proc); break;
    case 1: StartEventBanner(text, place & 0xFF, place >> 8, proc); break;
    default: break;
  }
  return kEventAdvanceYield;
}

// Variant 0 reads the cursor into the result slot; variant 1 moves the cursor.
int EvCursorPos(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint16_t tile = UHalf(event, 2);
  switch (Variant(event)) {
    case 0:
      // x goes into the low half and y into the high half: (3, 5) becomes 0x00050003. Narrowing to
      // 16 bits first stops a negative x from filling the y half with sign bits.
      SetEventResultSlot(static_cast<uint16_t>(gMapScreenState.cursorX) |
                         static_cast<uint32_t>(static_cast<uint16_t>(gMapScreenState.cursorY)) << 16);
      break;
    case 1:
      // Bit 7 of either byte sends both coordinates to the slot, so a direct coordinate is at most
      // 127. For example, 0x0503 is tile (3, 5).
      if (tile & 0x8080) {
        // Same layout as the value variant 0 stores, with each half read back as signed.
        const uint32_t slot = GetEventSlot(kEventSlotTile);
        SetCursorTile(static_cast<int16_t>(slot & 0xFFFF), static_cast<int16_t>(slot >> 16));
      } else {
        SetCursorTile(tile & 0xFF, tile >> 8);
      }
      break;
    default: break;
  }
  return kEventAdvance;
}

int EvMenuOverrides(Proc* proc) {
  EventProc* event = EventOf(proc);
  const uint16_t bits = UHalf(event, 2);
  // Done before the variant is looked at, so each command replaces the earlier overrides instead
  // of adding to them, and one with no bits set just clears them.
  ResetMenuOverrides();
  switch (Variant(event)) {
    case 0:
      // Bit n stands for entry n: 0x0005 hides items 79 and 107. The table has 15 entries, so bit
      // 15 has no effect.
      for (size_t bit = 0; bit < std::size(kHideableMenuItems); ++bit) {
        if (bits & (1u << bit))
          SetMenuOverride(kHideableMenuItems[bit], kMenuOverrideAvailability,
                          {.availability = MenuItemHidden});
      }
      break;
    case 1:
      for (size_t bit = 0; bit < std::size(kRefusableMenuItems); ++bit) {
        if (!(bits & (1u << bit))) continue;
        // Two overrides per item: one greys it out, the other replaces what selecting it does.
        // Bits 5 and up have no entry here.
        SetMenuOverride(kRefusableMenuItems[bit], kMenuOverrideAvailability,
                        {.availability = MenuItemGreyed});
        SetMenuOverride(kRefusableMenuItems[bit], kMenuOverrideSelect, {.select = MenuOverrideRefuse});
      }
      break;
    default: break;
  }
  return kEventAdvance;
}

// The preparations script is a blocking child, so the event waits for it before its next command.
int EvPreparations(Proc* proc) {
  HideAllVisibleUnits();
  LowerEventFlag(kPreparationsFlag);
  ProcSpawnBlocking(kSallyCursorScript, proc);
  return kEventAdvanceYield;
}

// --- Scripted battles -------------------------------------------------------

EWRAM_DATA uint32_t gScriptedStrikeRecords[kScriptedStrikeRecordCount];

namespace {

// Layout of a built record: bits 0-15 come from the upper half of the queued value, bits 24-31
// from its second byte, and bits 19-23 hold the markers below.
constexpr uint32_t kRecordFirstStrike = 0x80000;  // bit 19
constexpr uint32_t kRecordByTarget = 0x400000;    // bit 22
constexpr uint32_t kRecordEnd = 0x800000;         // bit 23
constexpr uint32_t kRecordMarkerBits = 0xF80000;  // bits 19-23
// Values of a queued value's lowest byte. Anything but these two is a strike by the actor.
constexpr int kSideTarget = 1;
constexpr int kSideEnd = 255;

// The event carries the in-battle tag while a wait process runs; both wait routines put this one
// back before they end.
constexpr uint8_t kEventTag = 6;
constexpr uint8_t kEventTagInBattle = 7;
constexpr uint16_t kEventBattleConfig = kBattleReal;
constexpr uint16_t kEventBallistaConfig = kBattleReal | kBattleBallista;
constexpr uint16_t kFixedDamageConfig = 0x110;
constexpr uint16_t kNoBattleConfig = 0x200;
// Raised by one, to 3, when an item effect or a staff is used.
constexpr int kEventBattleAction = 2;
constexpr int kWeaponTypeNone = 255;
constexpr int kFirstStaffBattleItem = 125;
constexpr int kLastStaffBattleItem = 128;

// The battle in progress that the waiting process finishes.
struct EventBattleState {
  // FinishEventBattle does nothing if either pointer is null, the state it leaves behind itself.
  MapUnit* actor;
  MapUnit* target;
  uint16_t replacedItem;  // the actor's first item before a given weapon took its place
  uint8_t itemReplaced;
};
// Room for one battle; BeginEventBattle overwrites it.
EventBattleState gEventBattle;

struct EventBattleWait {
  Proc* event;
  // Depth before the display started; the battle counts as over when the current depth equals it
  // again.
  uint8_t pauseDepth;
};

// Items of these types are put into the actor's first item slot and fought with. BeginEventBattle
// treats the others as item effects.
bool IsWeaponType(int type) {
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 11: return true;
    default: return false;
  }
}

bool IsStaffBattleType(int type) {
  return type == kWeaponTypeStaff || type == 9 || type == 10 || type == 12 || type == kWeaponTypeNone;
}

bool FirstItemIsStaff(const MapUnit* unit) { return ItemWeaponType(unit->items[0]) == kWeaponTypeStaff; }

// Expects gBattleConfig to be set already, since its ballista bit decides the actor's weapon
// below. Both units are filled before weapons, triangle and hit values are worked out from them.
void SetupEventBattleUnits(MapUnit* actor, MapUnit* target) {
  InitBattleUnit(&gBattleActor, actor);
  InitBattleUnit(&gBattleTarget, target);
  // Horizontal plus vertical steps: (2, 3) to (5, 4) is 3 + 1 = 4.
  gBattleDistance = static_cast<uint8_t>(std::abs(actor->x - target->x) + std::abs(actor->y - target->y));
  if (gBattleConfig & kBattleBallista) {
    SetBattleUnitBallistaWeapon(&gBattleActor);
  } else {
    SetBattleUnitWeapon(&gBattleActor, -1);
  }
  SetBattleUnitWeapon(&gBattleTarget, -1);
  ApplyWeaponTriangle(&gBattleActor, &gBattleTarget);
  ComputeBattleHitAndCrit(target);
  EnsureBattleUnitWeapon(&gBattleTarget);
}

// Copies up to and including the first record marked as end, then appends another end behind it.
void CopyRecordsIntoStrikeList(const uint32_t* records) {
  ClearStrikeList();
  for (int n = 0; n < kScriptedStrikeRecordCount; ++n) {
    uint32_t record = records[n];
    // The end and the second end behind it must fit the strike list.
    if (!(record & kRecordEnd) && gStrikeList.cursor == kStrikeListSize - 2) {
      LogWarning("event battle: more scripted strikes than the strike list holds; cut after %d", n);
      // Only the marker bits change, so the strike becomes a plain end record and the test below
      // leaves the loop.
      record = (record & ~kRecordMarkerBits) | kRecordEnd;
    }
    gStrikeList.entries[gStrikeList.cursor] = record;
    // Leaves before the cursor moves on, so it still points at the end record when AppendEndStrike
    // runs.
    if (record & kRecordEnd) break;
    AdvanceStrikeCursor();
  }
  AppendEndStrike();
}

// Clearing the flag makes a second call do nothing, so a later change to the actor's first item
// isn't overwritten.
void RestoreReplacedItem() {
  if (gEventBattle.itemReplaced && gEventBattle.actor)
    gEventBattle.actor->items[0] = gEventBattle.replacedItem;
  gEventBattle.itemReplaced = 0;
}

void StartEventBattleDisplay(bool mapOnly) {
  FillBgMap(BgMapBuffer(2), 0);
  RequestBgMapUpload(1 << 2);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  RenderMapBg3();
  // PrepareBattleAnim stands first, so it runs even for a map-only battle. The battle is played on
  // the map if it returns false or mapOnly is set.
  if (PrepareBattleAnim() && !mapOnly) {
    BeginBattleAnim();
    return;
  }
  MoveUnitEndAll();
  RenderMapBg3();
  BeginMapBattleAnimation();
  // FinishEventBattle reads this bit to decide whether fallen units are marked dead and hidden
  // there.
  gBattleConfig |= kBattleOnMap;
}

// Polls until the pause depth matches, then applies the result before ending itself, so the
// blocked event resumes with HP and unit states up to date.
void WaitForEventBattle(Proc* proc) {
  EventBattleWait* wait = ProcUserArea<EventBattleWait>(proc);
  if (LogicPauseDepth() != wait->pauseDepth) return;
  FinishEventBattle();
  ProcSetTag(wait->event, kEventTag);
  ProcTerminate(proc);
}

// The leading yield matters: the process is spawned before the display starts, and a check at that
// moment would find the depth unchanged and finish too early.
constexpr ProcCommand kEventBattleWaitScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitForEventBattle),
    ProcCmdEnd(),
};

// Puts the screen back instead of calling FinishEventBattle, because this kind of battle never
// fills gEventBattle.
void WaitForFixedDamageBattle(Proc* proc) {
  EventBattleWait* wait = ProcUserArea<EventBattleWait>(proc);
  if (LogicPauseDepth() != wait->pauseDepth) return;
  EndBubbleText();
  ClearTalkAndFaces();
  ConfigureBackgrounds(nullptr);
  ClearScreenFade();
  ReloadFontPalette();
  ResetMapUiGraphics();
  ProcSetTag(wait->event, kEventTag);
  ProcTerminate(proc);
}

constexpr ProcCommand kFixedDamageWaitScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitForFixedDamageBattle),
    ProcCmdEnd(),
};

// A blocking child of the event that waits for the battle display to end.
bool StartBattleWait(const ProcCommand* script, Proc* event) {
  // Read before anything is displayed; callers must therefore call this ahead of starting the
  // battle.
  const uint8_t depth = LogicPauseDepth();
  Proc* wait = ProcSpawnBlocking(script, event);
  // EvBattle takes false as "not shown" and has the result applied at once.
  if (!wait) return false;
  *ProcUserArea<EventBattleWait>(wait) = {event, depth};
  ProcSetTag(event, kEventTagInBattle);
  return true;
}

// Stages an item effect on one unit, with the value given by the script and no strike records.
void BattleWithFixedDamage(MapUnit* unit, int item, int value) {
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 2);
  SetBgPriority(3, 3);
  SetBlendEffect(3, 0, 0, 16);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  SetupItemEffectBattle(unit, item, -1, false);
  // Both sides carry the script's value here in place of an item. This and the config are written
  // after the setup call so that it can't overwrite them.
  gBattleActor.weaponBefore = static_cast<uint16_t>(value);
  gBattleTarget.weaponBefore = static_cast<uint16_t>(value);
  gBattleConfig = kFixedDamageConfig;
  StartBattleDisplay();
}

}  // namespace

void BuildScriptedStrikeRecords() {
  int n = 0;
  bool ended = false;
  // Runs until the queue is empty even after an end marker, so leftover values can't leak into a
  // later command.
  while (GetEventSlot(kEventSlotQueueCount) != 0) {
    const uint32_t value = PopEventQueueValue();
    if (ended) continue;
    if ((value & 0xFF) == kSideEnd) {
      ended = true;
      continue;
    }
    // Example: a first value of 0x00120301 gives 0x03000012 here. The first-strike mark and, for
    // side 1, the target mark then make it 0x03480012.
    uint32_t record = value >> 16 | (value >> 8 & 0xFF) << 24;
    if (n == 0) record |= kRecordFirstStrike;
    if ((value & 0xFF) == kSideTarget) record |= kRecordByTarget;
    gScriptedStrikeRecords[n++] = record;
  }
  // Kept: the end marker's slot keeps its other bits from before.
  uint32_t& end = gScriptedStrikeRecords[n];
  // Written whether or not the script queued an end marker, so the list is closed either way. A
  // queue holding just the marker gives an end in record 0.
  end = (end & ~kRecordMarkerBits) | kRecordEnd;
}

void BeginEventBattle(MapUnit* actor, MapUnit* target, bool ballista, bool show, int item,
                      const uint32_t* records, bool mapOnly) {
  SetEventBattleAnimFlag();
  SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(records));
  // Reset before any swap, so an item left from an earlier battle can't be restored into this
  // actor.
  gEventBattle = {actor, target, 0, 0};
  const uint16_t config = ballista ? kEventBallistaConfig : kEventBattleConfig;
  // A given item goes through the item-effect setup first, even a weapon; the weapon branch below
  // then sets the battle up again.
  if (item || FirstItemIsStaff(actor)) {
    BeginItemEffect(actor, 0);
    SetItemEffectTarget(target);
  } else {
    gBattleConfig = config;
    SetupEventBattleUnits(actor, target);
  }
  gBattleActor.weapon = gBattleActor.weaponBefore = static_cast<uint16_t>(UnitActiveWeapon(actor));
  gBattleTarget.weapon = gBattleTarget.weaponBefore = static_cast<uint16_t>(UnitActiveWeapon(target));
  bool itemEffect = false;
  if (item) {
    const int type = ItemWeaponType(item);
    if (IsWeaponType(type)) {
      // The actor's own item must be saved before the next lines overwrite the slot;
      // RestoreReplacedItem puts it back.
      gEventBattle.replacedItem = actor->items[0];
      gEventBattle.itemReplaced = 1;
      actor->items[0] = static_cast<uint16_t>(ItemWithFullUses(item));
      // The item path above hasn't set this config, and SetupEventBattleUnits reads its ballista
      // bit.
      gBattleConfig = config;
      SetupEventBattleUnits(actor, target);
      gBattleActor.weapon = actor->items[0];
    } else {
      itemEffect = true;
      if (IsStaffBattleType(type)) {
        // Adds one to the byte above the item number: 125 becomes 381, or 0x17D.
        gBattleActor.weapon = static_cast<uint16_t>(item + 256);
        if (item >= kFirstStaffBattleItem && item <= kLastStaffBattleItem) gBattleConfig = kNoBattleConfig;
      }
      // Item effects get the script's records copied straight into the strike list, on top of the
      // pointer set at the start.
      if (records) CopyRecordsIntoStrikeList(records);
    }
  }
  if (show) {
    SetActiveUnit(actor);
    HideUnitSprite(actor);
    MoveUnitSpawnForUnit(actor);
    MoveUnitFaceDefault();
    // The bool adds 0 or 1, giving action 2 or 3. The first item is tested after a possible swap,
    // so it is the one used in this battle.
    gActionData.actionId = static_cast<uint8_t>(kEventBattleAction + (itemEffect || FirstItemIsStaff(actor)));
    StartEventBattleDisplay(mapOnly);
    gActionData.subject = actor->id;
    // The destination is the actor's own tile, as a staged battle includes no move.
    gActionData.destinationX = actor->x;
    gActionData.destinationY = actor->y;
    return;
  }
  // Without a display no wait process will finish the battle, so HP is copied back and the flag,
  // records and borrowed slot are undone right here.
  actor->hp = gBattleActor.unit.hp;
  target->hp = gBattleTarget.unit.hp;
  ClearEventBattleAnimFlag();
  SetScriptedStrikeList(nullptr);
  RestoreReplacedItem();
}

// Applies a displayed battle's outcome. The state is cleared at the end, so another call returns
// at the null test.
void FinishEventBattle() {
  MapUnit* actor = gEventBattle.actor;
  MapUnit* target = gEventBattle.target;
  if (!actor || !target) return;
  actor->hp = gBattleActor.unit.hp;
  target->hp = gBattleTarget.unit.hp;
  SetScriptedStrikeList(nullptr);
  AiPlaceUnitAtDestination();
  RestoreReplacedItem();
  // Taking part in a staged battle doesn't use up either unit's turn.
  actor->state &= ~kUnitActed;
  target->state &= ~kUnitActed;
  if (gBattleConfig & kBattleOnMap) {
    for (MapUnit* unit : {actor, target}) {
      if (unit->hp == 0) unit->state |= kUnitHidden | kUnitDead;
    }
  }
  // Comes after HP and states are written, so the rebuilt maps and sprites reflect them.
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  gEventBattle = {};
}

int EvBattle(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  // Must be read before the build, which empties the queue.
  const bool built = GetEventSlot(kEventSlotQueueCount) != 0;
  if (built) BuildScriptedStrikeRecords();
  if (variant == 2) {
    // With an empty queue this points at the records an earlier command built.
    SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(gScriptedStrikeRecords));
    return kEventAdvance;
  }
  if (variant > 2) return kEventBadArgument;
  // A negative argument stands for the unit on the slot-B tile.
  const int16_t actorArgument = Half(event, 2);
  const int16_t targetArgument = Half(event, 4);
  // Any negative argument is turned into -2, the code looked up as the slot's tile.
  MapUnit* actor = GetEventTargetUnit(actorArgument < 0 ? -2 : actorArgument);
  MapUnit* target = GetEventTargetUnit(targetArgument < 0 ? -2 : targetArgument);
  if (!actor || !target) {
    LogWarning("event battle: unit %d or %d is not on the map; the battle is passed over", actorArgument,
               targetArgument);
    return kEventAdvanceYield;
  }
  // Item in the low byte, ballista switch in the high one: 0x0100 is a ballista battle with no
  // item, 0x007D gives item 125.
  const uint16_t extra = UHalf(event, 6);
  // The flags are tested first, so no wait process is spawned for a battle that won't be shown.
  // Spawning it before BeginEventBattle lets it record the depth in time.
  const bool show = !(event->flags & kAtOnceFlags) && StartBattleWait(kEventBattleWaitScript, proc);
  BeginEventBattle(actor, target, extra >> 8, show, extra & 0xFF, built ? gScriptedStrikeRecords : nullptr,
                   variant == 1);
  return kEventAdvanceYield;
}

// The item and the value are the low bytes of their halfwords, so each is 0..255. The wait process
// has to start first, as in EvBattle.
int EvBattleFixed(Proc* proc) {
  EventProc* event = EventOf(proc);
  MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  if (!unit) {
    LogWarning("event battle with fixed damage: unit %d is not on the map; passed over", Half(event, 2));
    return kEventAdvanceYield;
  }
  StartBattleWait(kFixedDamageWaitScript, proc);
  ApplyUnitStatus(unit, 0);
  BattleWithFixedDamage(unit, UHalf(event, 4) & 0xFF, UHalf(event, 6) & 0xFF);
  return kEventAdvanceYield;
}

// --- Cursor and small effects -----------------------------------------------

namespace {

// Bits 0-1 of the variant pick one of these, bits 2-3 the style: variant 5 is a pulsing marker on
// a unit.
constexpr int kCursorOnTile = 0;
constexpr int kCursorOnUnit = 1;
constexpr int kCursorRemove = 2;
constexpr int kStyleMapCursor = 0;
constexpr int kStylePulsingMarker = 1;
constexpr int kVariantWait = 15;
constexpr int kWarpWaitFrames = 120;

struct EventCursor {
  int16_t x;
  int16_t y;
  int16_t variant;
  // Animation state of the pulsing marker, handed to each draw and replaced by what it returns.
  int16_t counter;
};

void DrawEventCursor(Proc* proc) {
  EventCursor* cursor = ProcUserArea<EventCursor>(proc);
  switch (cursor->variant >> 2 & 3) {
    // This call takes pixels, 16 to a tile, while the marker below takes tiles. Styles 2 and 3
    // draw nothing.
    case kStyleMapCursor: DrawMapCursorSprite(16 * cursor->x, 16 * cursor->y, 0); break;
    case kStylePulsingMarker:
      cursor->counter = static_cast<int16_t>(DrawPulsingMarker(cursor->x, cursor->y, cursor->counter));
      break;
    default: break;
  }
}

constexpr ProcCommand kEventCursorScript[] = {
    ProcCmdName("EventCursor"),
    ProcCmdSetRoutine(DrawEventCursor),
    ProcCmdEnd(),
};

// The tile of a halfword argument: x in the low byte, y in the high byte,
// or slot B when the mask's bits are set.
void TileOfArgument(uint16_t argument, uint16_t slotMask, int* x, int* y) {
  // One masked bit is enough to take both coordinates from the slot.
  if (argument & slotMask) {
    const uint32_t slot = GetEventSlot(kEventSlotTile);
    *x = static_cast<int16_t>(slot & 0xFFFF);
    *y = static_cast<int16_t>(slot >> 16);
  } else {
    *x = argument & 0xFF;
    *y = argument >> 8;
  }
}

}  // namespace

// Removal and skipping share one path that ends every event cursor, so none is left on screen when
// a scene is skipped.
int EvCursor(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  if (Skipping(event) || (variant & 3) == kCursorRemove) {
    ProcTerminateAllByScript(kEventCursorScript);
    return Skipping(event) ? kEventAdvance : kEventAdvanceYield;
  }
  int x = 0;
  int y = 0;
  if ((variant & 3) == kCursorOnTile) {
    TileOfArgument(UHalf(event, 2), 0x8080, &x, &y);
  } else if ((variant & 3) == kCursorOnUnit) {
    const MapUnit* unit = GetEventTargetUnit(Half(event, 2));
    if (!unit) return kEventBadArgument;
    // Copied once: the cursor stays on this tile even if the unit moves later.
    x = unit->x;
    y = unit->y;
  }
  if (Proc* cursor = ProcSpawn(kEventCursorScript, proc)) {
    *ProcUserArea<EventCursor>(cursor) = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<int16_t>(variant), 0};
  }
  // No yield, so the script runs on while the cursor process keeps drawing.
  return kEventAdvance;
}

int EvTileFlash(Proc* proc) {
  EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  const int variant = Variant(event);
  if (variant == 0 || variant == 1) {
    int x = 0;
    int y = 0;
    // This mask tests only the x byte, so unlike EvCursor a y of 128 or more is taken as it
    // stands.
    TileOfArgument(UHalf(event, 2), 0x0080, &x, &y);
    StartTileFlash(proc, x, y, variant, !(event->flags & kEventFlagTextOptionB));
  } else if (variant == kVariantWait && IsTileFlashRunning()) {
    // Yields without advancing, so the same command is run again until the flash is over.
    return kEventYield;
  }
  return kEventAdvanceYield;
}

int EvShake(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  // Tested ahead of skipping, so a running shake is stopped even in a skipped scene.
  if (variant == kVariantWait) {
    EndScreenShake();
    return kEventAdvance;
  }
  if (variant != 0 || Skipping(event)) return kEventAdvance;
  int kind;
  // The kind of shake follows the event's current text type; types other than these four make the
  // command fail.
  switch (event->textType) {
    case 0:
    case 3:
    case 4: kind = 0; break;
    case 1: kind = 1; break;
    default: return kEventBadArgument;
  }
  const uint16_t argument = UHalf(event, 2);
  StartScreenShake(kind, argument & 0xFF, argument >> 8);
  return kEventAdvance;
}

// Skipping is tested before the unit is looked up, so a missing unit is an error only when the
// effect would be shown.
int EvUnitEffect(Proc* proc) {
  EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  if (!unit) return kEventBadArgument;
  StartEventUnitEffect(proc, unit);
  return kEventAdvanceYield;
}

// Starting the effect doesn't yield, so the script can do other work meanwhile and wait later with
// variant 15.
int EvUnitWarp(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  if (variant == kVariantWait) {
    // A skipped wait ends the effect outright instead of letting it play out.
    if (Skipping(event)) {
      EndUnitWarpEffect();
      return kEventAdvance;
    }
    StartWarpEffectWait(proc, kWarpWaitFrames);
    return kEventAdvanceYield;
  }
  if (variant != 0 || Skipping(event)) return kEventAdvance;
  MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  if (!unit) return kEventBadArgument;
  StartUnitWarpEffect(proc, unit);
  return kEventAdvance;
}

// Follows the pattern of EvUnitEffect, yielding once the sparkle has started.
int EvUnitSparkle(Proc* proc) {
  EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  if (!unit) return kEventBadArgument;
  StartUnitSparkle(unit, proc);
  return kEventAdvanceYield;
}
