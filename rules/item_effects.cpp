/*
 * Carries out the use of an item or staff as described by gActionData. ExecuteItemEffect checks
 * the user, slot and target, then offers the item to RunStaff, whose rows go through the battle
 * display, and after that to RunItem, which shows notices or map effects instead. Effects change
 * the units directly and keep gBattleActor, gBattleTarget and the current strike in step for the
 * display. A status from an offensive staff waits in the target record until a later script
 * applies it. The Setup functions near the end prepare before-and-after records for promotions and
 * class changes.
 */
#include "rules/item_effects.h"

#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "events/event_triggers.h"
#include "mapplay/anims/event_map_effects.h"
#include "mapplay/anims/promotion_start.h"
#include "mapplay/menus/item_discard.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/target_lists.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/unit_list.h"

namespace {

constexpr int kSoundBooster = 90;
constexpr int kSoundUnlock = 177;

constexpr int kStatusKindRestoreCure = 11;
// Bits 1, 6 and 10. Bit 6 is kUnitDoneForTurn, so curing kind 11 also takes that mark off the
// unit.
constexpr uint32_t kStateClearedWithKind11 = 0x442;
// Keeps bits 0 to 11 and drops the old barrier counter, making room for a new one.
constexpr uint16_t kStatusKeepHigh = 0x0FFF;
constexpr uint16_t kStatusBarrier = 0x7000;  // bits 12-15: the barrier counter at 7
constexpr uint16_t kStatusVisionMask = 0x0F00;
constexpr uint16_t kStatusTorchVision = 0x0400;  // 4 more tiles of vision under fog
// Goes into the status above the kind, which takes the low four bits.
constexpr uint16_t kStatusOneTurn = 0x10;
constexpr int kStatusStaffBase = 120;  // items 125..128 give kinds 5..8

constexpr int kTrapLight = 10;
constexpr int kTrapLightData = 8;
constexpr int kTrapHidden = 11;

constexpr int kSelfHealAmount = 10;
constexpr int kLevelFloor = 1;
// Any nonzero value would make the landing scan treat the cell as occupied.
constexpr uint8_t kUserTileMark = 255;
constexpr uint32_t kUnitDoneForTurn = 0x40;  // also keeps the unit out of the display

// The pending status of the target record, 255 when none.
uint8_t& PendingStatus() { return gBattleTarget.statusInflicted; }

// Guards grid access: a unit off the map can have coordinates of 255, which would index past the
// rows.
bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

int Abs(int v) { return v < 0 ? -v : v; }

// The current strike's signed HP change (negative: healed).
void SetStrikeHpChange(int change) {
  uint32_t& entry = gStrikeList.entries[gStrikeList.cursor % kStrikeListSize];
  // Only the eight damage bits are replaced, so other marks on the strike, such as a miss, remain.
  // A heal of 10 is stored as -10, that is 0xF6.
  entry = (entry & ~(0xFFu << kStrikeDamageShift)) | static_cast<uint32_t>(change & 0xFF)
                                                         << kStrikeDamageShift;
}

void MarkStrikeMissed() { gStrikeList.entries[gStrikeList.cursor % kStrikeListSize] |= kStrikeMiss; }

// The destination the warp and rescue displays read from the target record.
void SetTargetRecordDestination(int x, int y) {
  gBattleTarget.gains[0] = static_cast<int8_t>(x);
  gBattleTarget.gains[1] = static_cast<int8_t>(y);
}

// HP added to a unit, the change recorded on the strike and in its record.
void HealShown(MapUnit* unit, BattleUnit* record, int amount) {
  AddUnitHp(unit, amount);
  // The record must still hold the HP from before the heal. With 12 in the record and 20 now on
  // the unit the change is -8, whatever amount was asked for. The record is brought up to date
  // only afterwards.
  SetStrikeHpChange(record->unit.hp - unit->hp);
  record->unit.hp = unit->hp;
}

// The area heals can list the user itself; the write-back of the actor
// record after the display would undo its heal, so the record follows.
void KeepUserHpInRecord(const MapUnit* user) { gBattleActor.unit.hp = user->hp; }

// The party leader's unit stands as the target of the area heals; without
// one they are shown with no target.
void SetPartyLeaderTarget(int index) {
  if (MapUnit* leader = FindUnitByCharacter(GetPartyLeaderCharacter())) {
    SetItemEffectTarget(leader);
    return;
  }
  LogWarning("item %d: the party leader has no unit; shown without a target", index);
}

void FinishStaffFrame(Proc* caller) {
  FinishStaffEffect(caller);
  StartBattleDisplay();
}

// Items 93 to 99 map in order to messages 21 to 27. Item 92 has two messages, chosen by whether
// the unit uses magic, and an item without a message gives 0.
int BoosterMessage(const MapUnit* unit, int index) {
  if (index == 91) return 28;
  if (index == 92) return UnitUsesMagic(unit) ? 20 : 19;
  if (index >= 93 && index <= 99) return index - 93 + 21;
  return 0;
}

// For a draw of 0 to 99 the chances of losing 1 to 5 levels are 15, 25, 30, 20 and 10 percent.
int LevelsLostForDraw(int r) {
  if (r < 15) return 1;
  if (r < 40) return 2;
  if (r < 70) return 3;
  if (r < 90) return 4;
  return 5;
}

bool IsBooster(int index) { return (index >= 91 && index <= 99) || index == kItemDarkBooster; }

bool IsKey(int index) { return (index >= 105 && index <= 107) || index == 121; }

// The scan of FindRescueLandingTile over the movement map just built.
bool ScanLandingTiles(const MapUnit* user, const MapUnit* target, int* x, int* y) {
  int best = kNoDistance;
  bool found = false;
  // Bottom row first and right to left, and an equal distance replaces the
  // best: ties go to the upper, then the left tile.
  for (int cy = gBattleMapGrids.height - 1; cy >= 0; --cy) {
    for (int cx = gBattleMapGrids.width - 1; cx >= 0; --cx) {
      // The movement map tells what can be reached from the user, while the terrain test below
      // asks whether the target can stand there. A tile must pass both.
      if (gBattleMapGrids.MovementMap[cy][cx] > kReachableCost) continue;
      if (gBattleMapGrids.UnitMap[cy][cx] != 0) continue;
      // Reached only when the unit map shows the tile as free, so an enemy recorded only in the
      // hidden map still blocks it.
      if (gBattleMapGrids.HiddenMap[cy][cx] & kHiddenEnemy) continue;
      if (!CanUnitEnterTerrain(target, gBattleMapGrids.TerrainMap[cy][cx])) continue;
      // Distance is counted in steps along rows and columns from the user, ignoring terrain.
      const int distance = Abs(cx - user->x) + Abs(cy - user->y);
      if (distance <= best) {
        best = distance;
        *x = cx;
        *y = cy;
        found = true;
      }
    }
  }
  // The output coordinates are written only when a tile qualifies, so after false they hold what
  // the caller put there.
  return found;
}

// Takes the target from the battle record, not from the action. The pending value is reset even
// when the unit no longer exists, so it cannot reach a later item use.
void ApplyPendingStatus(Proc*) {
  MapUnit* target = UnitInUse(gBattleTarget.unit.id);
  if (target && PendingStatus() != kNoStatusInflicted) ApplyUnitStatus(target, PendingStatus());
  PendingStatus() = kNoStatusInflicted;
}

// Runs after the warp display. The trap check comes first, then the target's moving sprite is
// ended if it has one. The unit and fog maps are rebuilt before the map and sprites are drawn,
// since the drawing should show the new position.
void FinishWarp(Proc* proc) {
  CheckTrapUnderTarget(proc);
  if (MapUnit* target = UnitInUse(gActionData.target)) {
    if (MoveUnit* moving = MoveUnitFindForUnit(target)) MoveUnitEnd(moving);
  }
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
  SyncMapSpriteAnimFrame();
}

void RollAreaStatus(Proc*) {
  MapUnit* user = UnitInUse(gActionData.subject);
  if (!user) return;
  MakeTargetListForAreaStatus(user);
  for (int n = 0; n < CountTargetCandidates(); ++n) {
    MapUnit* candidate = UnitInUse(GetTargetCandidate(n)->unitId);
    if (!candidate) continue;
    // The roll stands first in the condition, so it is made even for a candidate that already has
    // a status. Swapping the two tests would change how many random numbers are used.
    if (RollPercent(ComputeOffensiveStaffHit(user, candidate)) && UnitStatusKind(candidate) == 0) {
      ApplyUnitStatus(candidate, kStatusSleep);
    }
  }
}

// The effects proper. Each returns false when the item has none.

void HealTarget(MapUnit* user, int item, MapUnit* target) {
  HealShown(target, &gBattleTarget, StaffHealAmount(user, item));
}

void RestoreTarget(MapUnit* target) {
  // The kind must be read before the status is cleared. The state bits are removed for kind 11
  // only; with other kinds they are left alone.
  if (UnitStatusKind(target) == kStatusKindRestoreCure) {
    ApplyUnitStatus(target, 0);
    target->state &= ~kStateClearedWithKind11;
  }
  ApplyUnitStatus(target, 0);
}

// The hit chance is stored in the actor record and the same value is rolled. A success only sets
// the pending status, which ExecuteItemEffect hands to a script later; a failure marks the strike
// as missed and leaves the target unchanged.
void OffensiveStaff(MapUnit* user, MapUnit* target, int index) {
  const int hit = ComputeOffensiveStaffHit(user, target);
  gBattleActor.battleHit = static_cast<int16_t>(hit);
  if (RollPercent(hit)) {
    PendingStatus() = static_cast<uint8_t>(index == 81   ? kStatusSilence
                                           : index == 82 ? kStatusSleep
                                                         : kStatusBerserk);
  } else {
    MarkStrikeMissed();
  }
}

void RepairTargetItem(MapUnit* target) {
  const int slot = gActionData.targetDetail;
  if (slot >= kUnitItemSlots) {
    LogWarning("repair: target item slot %d is outside 0..4; nothing repaired", slot);
    return;
  }
  // An empty slot stays empty instead of being passed on as item 0.
  if (target->items[slot]) target->items[slot] = static_cast<uint16_t>(ItemWithFullUses(target->items[slot]));
}

void LevelReductionWithNotice(Proc* caller, MapUnit* user, int slot, int item) {
  // This uses up the slot, so the icon below is taken from the item value read beforehand.
  const int lost = ApplyLevelReductionItem(user, slot);
  PlayInterfaceSound(kSoundBooster);
  ShowValueNoticeWindow(caller, ItemIconId(item), nullptr, lost, GetMessageText(kMessageLevelsLost));
}

// Spends the key, then tries the four neighbouring tiles for a kind 18 event and the user's own
// tile for a chest. The key is used up whether or not one of them responds.
void UseKey(MapUnit* user, int slot) {
  UseUpItemSlot(user, slot);
  const int x = user->x;
  const int y = user->y;
  RunTileEventIfKind18(x - 1, y);
  RunTileEventIfKind18(x + 1, y);
  RunTileEventIfKind18(x, y - 1);
  RunTileEventIfKind18(x, y + 1);
  RunTileEventIfChest(x, y);
  PlayInterfaceSound(kSoundUnlock);
  PendingStatus() = kNoStatusInflicted;
}

// Puts the item in both battle records and starts the map proc. The promotion and the spending of
// the item are not done in this function; SetupItemUseBattleUnits does both when given the slot.
void ShowPromotionItem(Proc* caller, const MapUnit* user, int item) {
  gBattleActor.weaponBefore = gBattleTarget.weaponBefore = static_cast<uint16_t>(item);
  gBattleActor.weapon = gBattleTarget.weapon = static_cast<uint16_t>(UnitActiveWeapon(user));
  PendingStatus() = kNoStatusInflicted;
  StartPromotionItemMapProc(caller);
}

// Rows whose frame names a target: the target must exist.
bool NeedsTarget(int index) {
  // RunStaff uses the target of these rows without a null test and relies on ExecuteItemEffect
  // having checked it through this list. A new staff that acts on a unit has to be added here as
  // well as to the effect switch.
  switch (index) {
    case 75:
    case 76:
    case 77:
    case 78:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 87:
    case 89:
    case 125:
    case 126:
    case 127:
    case 128:
    case 166: return true;
    default: return false;
  }
}

// The staff rows; false for an index without one.
bool RunStaff(Proc* caller, MapUnit* user, int slot, int item, int index) {
  MapUnit* target = NeedsTarget(index) ? UnitInUse(gActionData.target) : nullptr;
  const int tx = gActionData.targetX;
  const int ty = gActionData.targetY;
  if (NeedsTarget(index)) {
    BeginItemEffect(user, slot);
    SetItemEffectTarget(target);
  } else {
    // Rows without a target unit need their own entry here. An unlisted index leaves before
    // BeginItemEffect, so RunItem can still take the item with nothing changed.
    switch (index) {
      case 79:
      case 140:
        BeginItemEffect(user, slot);
        SetPartyLeaderTarget(index);
        break;
      case 86:
      case 88:
      case 108:
      case 109:
      case 110:
      case 111:
      case 112:
      case 162: BeginItemEffect(user, slot); break;
      default: return false;
    }
  }

  switch (index) {
    case 75:
    case 76:
    case 77:
    // Staffs 75 to 78 share one path. Their difference lies in StaffHealAmount, which receives the
    // item.
    case 78: HealTarget(user, item, target); break;
    case 79:
      // The candidates are healed one by one without a strike entry, since the display has only
      // one target record.
      MakeTargetListForRangedHeal(user);
      for (int n = 0; n < CountTargetCandidates(); ++n) {
        if (MapUnit* ally = UnitInUse(GetTargetCandidate(n)->unitId))
          AddUnitHp(ally, StaffHealAmount(user, item));
      }
      KeepUserHpInRecord(user);
      break;
    case 80: RestoreTarget(target); break;
    case 81:
    case 82:
    case 83: OffensiveStaff(user, target, index); break;
    case 84:
      // The unit is moved before the display starts, and the record receives the same destination.
      // This row then returns early because it needs its own finishing script, which checks for
      // traps and redraws the map.
      target->x = static_cast<uint8_t>(tx);
      target->y = static_cast<uint8_t>(ty);
      SetTargetRecordDestination(tx, ty);
      FinishStaffFrame(caller);
      ProcSpawnBlocking(kItemEffectWarpFinishScript, caller);
      return true;
    case 85: {
      int x;
      int y;
      // Always yields usable coordinates: when no tile qualifies, the target's own position comes
      // back and it stays where it is.
      FindRescueLandingTile(user, target, &x, &y);
      target->x = static_cast<uint8_t>(x);
      target->y = static_cast<uint8_t>(y);
      SetTargetRecordDestination(x, y);
      break;
    }
    case 86: AddTrap(tx, ty, kTrapLight, kTrapLightData); break;
    case 87: RepairTargetItem(target); break;
    case 88:
      // No unit is affected. The target record only lends its position, so the display has a tile
      // to point at.
      gBattleTarget.unit.x = static_cast<uint8_t>(tx);
      gBattleTarget.unit.y = static_cast<uint8_t>(ty);
      SetTargetRecordDestination(tx, ty);
      break;
    case 89:
      // The counter is set to 7 and not added to: a status of 0x2013 becomes 0x7013, with the kind
      // and the other low bits kept.
      target->status = static_cast<uint16_t>((target->status & kStatusKeepHigh) | kStatusBarrier);
      break;
    case 108:
    case 162:
      HealShown(user, &gBattleActor, kSelfHealAmount);
      // Items 108 and 162 are both shown as kItemSelfHealShown. It is set after the heal and
      // before the display starts below.
      gBattleActor.weaponBefore = kItemSelfHealShown;
      break;
    // The amount is exactly what is missing: 18 of 30 HP heals 12, and a unit at full health gets
    // 0.
    case 109: HealShown(user, &gBattleActor, UnitMaxHp(user) - user->hp); break;
    case 110: user->status = static_cast<uint16_t>((user->status & kStatusKeepHigh) | kStatusBarrier); break;
    case 111:
      ApplyUnitStatus(user, 0);
      // The actor record has its own copy of the user, so its status is cleared too and the two
      // agree.
      ApplyUnitStatus(&gBattleActor.unit, 0);
      break;
    case 112:
      // Replaces bits 8 to 11 and leaves the rest, so a status of 0x7200 becomes 0x7400.
      user->status = static_cast<uint16_t>((user->status & ~kStatusVisionMask) | kStatusTorchVision);
      // The item acts around the user, so the tile where the user's move ended becomes the target
      // tile.
      gActionData.targetX = gActionData.destinationX;
      gActionData.targetY = gActionData.destinationY;
      break;
    case 125:
    case 126:
    case 127:
    case 128:
      // Overwrites the whole status, including any barrier or vision bits. Item 127 gives kind 7,
      // stored as 0x17.
      target->status = static_cast<uint16_t>(kStatusOneTurn | (index - kStatusStaffBase));
      gBattleConfig = kBattleNoRealBattle;
      break;
    case 140:
      // Called for the candidate list that the loop below walks; each unit on it gets full HP and
      // loses its status.
      FindHurtAllyForStaff(user);
      for (int n = 0; n < CountTargetCandidates(); ++n) {
        if (MapUnit* ally = UnitInUse(GetTargetCandidate(n)->unitId)) {
          AssignUnitHp(ally, UnitMaxHp(ally));
          ApplyUnitStatus(ally, 0);
        }
      }
      KeepUserHpInRecord(user);
      break;
    // Index 166 arrives here: it has a target and a display, but its effect is rolled by the
    // script started below.
    default: break;
  }
  FinishStaffFrame(caller);
  if (index == 166) ProcSpawnBlocking(kItemEffectAreaStatusScript, caller);
  return true;
}

// The rows without a battle display; false for an index without one.
bool RunItem(Proc* caller, MapUnit* user, int slot, int item, int index) {
  if (IsBooster(index)) {
    // ExecuteItemEffect looks at the pending status after this function returns, so the rows here
    // reset it; otherwise an old value would start the status script.
    PendingStatus() = kNoStatusInflicted;
    const int message = ApplyStatBooster(user, slot);
    PlayInterfaceSound(kSoundBooster);
    StartMapNoticeWithIcon(caller, ItemIconId(item), GetMessageText(message));
    return true;
  }
  if (IsPromotionItem(index)) {
    ShowPromotionItem(caller, user, item);
    return true;
  }
  if (IsKey(index)) {
    UseKey(user, slot);
    return true;
  }
  const int tx = gActionData.targetX;
  const int ty = gActionData.targetY;
  switch (index) {
    case 122:
      BeginItemEffect(user, slot);
      // The trap is placed at the target tile, then the use is finished and the sparkle is shown
      // on the same tile.
      AddTrap(tx, ty, kTrapHidden, 0);
      FinishStaffEffect(caller);
      PendingStatus() = kNoStatusInflicted;
      StartItemSparkle(caller, tx, ty);
      return true;
    case 123:
      BeginItemEffect(user, slot);
      AddBlocker(tx, ty);
      FinishStaffEffect(caller);
      StartItemTileEffectA(caller, tx, ty);
      PendingStatus() = kNoStatusInflicted;
      return true;
    // The pending status is reset inside ApplyLevelReductionItem, so this row does not do it
    // itself.
    case kItemLevelReduction: LevelReductionWithNotice(caller, user, slot, item); return true;
    default: return false;
  }
}

}  // namespace

bool IsPromotionItem(int index) {
  switch (index) {
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
    case 136:
    case 138:
    case 151:
    case 152:
    case 153:
    case 193: return true;
    default: return false;
  }
}

// The sleep puts the call at least one frame after ExecuteItemEffect spawned the script, and the
// blocking spawn holds the caller until it is done.
const ProcCommand kItemEffectApplyStatusScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(ApplyPendingStatus),
    ProcCmdEnd(),
};

const ProcCommand kItemEffectWarpFinishScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(FinishWarp),
    ProcCmdEnd(),
};

// The area staff's sleep rolls are made here and not while the staff is being used, so the
// candidate list is built from the map as it stands at that time.
const ProcCommand kItemEffectAreaStatusScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(RollAreaStatus),
    ProcCmdEnd(),
};

// Everything is checked before the first change, so a rejected action neither spends the item nor
// starts a display. The staff rows are tried first, and the pending status is looked at only if
// one of the two functions took the item.
void ExecuteItemEffect(Proc* caller) {
  gBattleActor.itemTargetSet = 0;
  MapUnit* user = UnitInUse(gActionData.subject);
  const int slot = gActionData.itemSlot;
  // Action records come back from suspend saves: a subject slot without a
  // unit or a slot outside the inventory holds no item to use.
  if (!user || slot >= kUnitItemSlots) {
    LogWarning("item effect: subject %d slot %d holds no item; nothing used", gActionData.subject, slot);
    return;
  }
  // Copied before the effect runs because using the item can alter or empty the slot. The low byte
  // is the item number, and the full value is passed on for the icon and heal amount.
  const int item = user->items[slot];
  const int index = item & 0xFF;
  if (NeedsTarget(index) && !UnitInUse(gActionData.target)) {
    LogWarning("item effect: item %d has no target unit %d; nothing used", index, gActionData.target);
    return;
  }
  if (!RunStaff(caller, user, slot, item, index) && !RunItem(caller, user, slot, item, index)) return;
  if (PendingStatus() != kNoStatusInflicted) ProcSpawnBlocking(kItemEffectApplyStatusScript, caller);
}

// Works like UseKey for an action that names its tile: only the target tile is tried and no item
// is spent here.
void UnlockAtTargetTile() {
  const int x = gActionData.targetX;
  const int y = gActionData.targetY;
  RunTileEventIfKind18(x, y);
  RunTileEventIfChest(x, y);
  PlayInterfaceSound(kSoundUnlock);
  PendingStatus() = kNoStatusInflicted;
  gBattleActor.itemTargetSet = 0;
}

int ApplyStatBooster(MapUnit* unit, int slot) {
  const int item = unit->items[slot];
  const int index = item & 0xFF;
  // This item changes no stats. It sets a state bit and returns its own message.
  if (index == kItemDarkBooster) {
    unit->state |= kUnitBoosted;
    UseUpItemSlot(unit, slot);
    return kMessageDarkBooster;
  }
  if (const ItemStatBonuses* bonus = ItemStatBonusList(item)) {
    auto add = [](int8_t& stat, int delta) { stat = static_cast<int8_t>(stat + delta); };
    add(unit->maxHp, bonus->hp);
    // Current HP rises together with the maximum, so 18 of 20 with a bonus of 7 becomes 25 of 27.
    add(unit->hp, bonus->hp);
    add(unit->power, bonus->power);
    add(unit->skill, bonus->skill);
    add(unit->speed, bonus->speed);
    add(unit->defense, bonus->defense);
    add(unit->resistance, bonus->resistance);
    add(unit->luck, bonus->luck);
    add(unit->moveBonus, bonus->movement);
    add(unit->conBonus, bonus->constitution);
    // Clamping comes after all the additions, so no raised stat is left above its limit.
    ClampUnitStats(unit);
  }
  const int message = BoosterMessage(unit, index);
  // The item is spent even when it has no bonus list and changed nothing.
  UseUpItemSlot(unit, slot);
  return message;
}

int ApplyLevelReductionItem(MapUnit* unit, int slot) {
  PendingStatus() = kNoStatusInflicted;
  const int drawn = LevelsLostForDraw(RandomBelow(100));
  int lost = drawn;
  // The draw can ask for more levels than the unit has above level 1; the
  // level stops there and only the levels actually lost are reported.
  if (unit->level - lost < kLevelFloor) {
    // At level 3 a draw of 4 would end at -1, so only 2 levels are lost and the unit stops at
    // level 1. A unit already at level 1 loses none.
    lost = unit->level > kLevelFloor ? unit->level - kLevelFloor : 0;
    LogWarning("level reduction: %d levels drawn at level %d; %d lost", drawn, unit->level, lost);
  }
  unit->level = static_cast<int8_t>(unit->level - lost);
  // Experience is reset and the item is spent even if no level was lost.
  unit->exp = 0;
  UseUpItemSlot(unit, slot);
  return lost;
}

void FindRescueLandingTile(MapUnit* user, const MapUnit* target, int* x, int* y) {
  *x = -1;
  *y = -1;
  // The first search uses the user's own movement but lets it pass through units, so occupied
  // tiles do not cut off those behind them. ScanLandingTiles still refuses occupied tiles as
  // landing places.
  GenerateMovementMapIgnoringUnits(user);
  // The user's cell is marked so that it is never chosen, and given back
  // afterwards: the grid is not rebuilt until the display has ended.
  const bool onMap = OnMap(user->x, user->y);
  // A user off the map has no cell to mark, so the pointer stays null and both the marking and the
  // restoring are skipped.
  uint8_t* userCell = onMap ? &gBattleMapGrids.UnitMap[user->y][user->x] : nullptr;
  const uint8_t userCellBefore = onMap ? *userCell : 0;
  if (userCell) *userCell = kUserTileMark;
  bool found = ScanLandingTiles(user, target, x, y);
  if (!found) {
    // The second search starts from the user's tile with the kDropSearchMoveCosts table in place
    // of the user's own costs. The mark on the user's cell is still in place for this scan.
    GenerateMovementMapFromTile(user->x, user->y, WidenRomAddress<int8_t>(kDropSearchMoveCosts));
    found = ScanLandingTiles(user, target, x, y);
  }
  if (!found) {
    *x = target->x;
    *y = target->y;
  }
  if (userCell) *userCell = userCellBefore;
}

namespace {

// The shared tail of the outside-the-map displays: the unit changed by
// `change` between the target record (before) and the actor record (after).
void SetupSelfChangeBattle(MapUnit* unit, int slot, bool hide, void (*change)(MapUnit*, int), int klass) {
  // Slot -1 means no item is involved: the weaponBefore fields stay as they are and nothing is
  // used up later. The item is read here because the slot is spent further down.
  if (slot != -1) gBattleActor.weaponBefore = gBattleTarget.weaponBefore = unit->items[slot];
  gBattleActor.weapon = gBattleTarget.weapon = static_cast<uint16_t>(UnitActiveWeapon(unit));
  // The order matters: the target record takes the stats before the change and the actor record
  // those after it, and the gains come from comparing the two. Moving the change would make both
  // records alike.
  InitBattleUnitBaseStats(&gBattleTarget, unit);
  change(unit, klass);
  InitBattleUnitBaseStats(&gBattleActor, unit);
  ComputeBattleUnitStatGains(&gBattleActor, &gBattleTarget);
  SetBattleUnitTerrain(&gBattleActor);
  SetBattleUnitTerrain(&gBattleTarget);
  if (hide) unit->state |= kUnitDoneForTurn;
  if (slot != -1) UseUpItemSlot(unit, slot);
  ClearStrikeList();
  // An end mark in the first entry leaves the display with no strikes to play.
  gStrikeList.entries[0] = kStrikeListEnd;
  gBattleConfig = kBattleOneSided;
}

// The class argument is ignored; it is there so that both changes fit the same function pointer.
void PromoteChange(MapUnit* unit, int) { PromoteUnit(unit); }
void ClassChange(MapUnit* unit, int klass) { PromoteUnitToClass(unit, klass); }

}  // namespace

void SetupItemUseBattleUnits(MapUnit* unit, int slot, bool hide) {
  SetupSelfChangeBattle(unit, slot, hide, PromoteChange, 0);
}

void SetupItemEffectBattle(MapUnit* unit, int klass, int slot, bool hide) {
  SetupSelfChangeBattle(unit, slot, hide, ClassChange, klass);
}

// Takes the item as a value instead of a slot, so nothing is removed from the inventory. Unlike
// the two functions above, it starts the display itself. The records are again filled before and
// after PromoteUnit, and the unit gets its hidden bit last, when both records are complete.
void SetupPromotionBattleUnits(MapUnit* unit, int item) {
  gBattleActor.weaponBefore = gBattleTarget.weaponBefore = static_cast<uint16_t>(item);
  gBattleActor.weapon = gBattleTarget.weapon = static_cast<uint16_t>(item);
  InitBattleUnit(&gBattleTarget, unit);
  PromoteUnit(unit);
  InitBattleUnit(&gBattleActor, unit);
  ComputeBattleUnitStatGains(&gBattleActor, &gBattleTarget);
  SetBattleUnitTerrain(&gBattleActor);
  SetBattleUnitTerrain(&gBattleTarget);
  ClearStrikeList();
  gStrikeList.entries[0] = kStrikeListEnd;
  gBattleConfig = kBattleOneSided;
  StartBattleDisplay();
  unit->state |= kUnitHidden;
}
