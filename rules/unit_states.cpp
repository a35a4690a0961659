/*
 * Carries units through a turn: rescued and put down, made active and moved, reset for a phase,
 * counted down, sealed or counted. The functions work on records from UnitBySlot, which also
 * returns empty ones, or UnitInUse, which does not. Making a unit active lifts it out of the unit
 * grid, and MoveActiveUnitTo later sets its position without writing that grid. The status word
 * holds four nibbles, from high to low: barrier, torch, turns left and status kind.
 */
#include "rules/unit_states.h"

#include <cstdlib>

#include "engine/core/play_state.h"
#include "engine/text/messages.h"
#include "mapplay/map_fade.h"
#include "mapplay/menus/target_candidates.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/save/play_records.h"
#include "rules/target_lists.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

namespace {

constexpr int kNoPartnerText = 1304;
constexpr uint8_t kOffMapGridValue = 255;

// Terrain ids and items of the lock rules.
constexpr int kChestKey = 105;
constexpr int kChestKeyAlt = 121;

// Status word nibbles.
constexpr uint16_t kStatusTurnStep = 0x10;
constexpr uint16_t kTorchStep = 0x100;
constexpr uint16_t kBarrierStep = 0x1000;
constexpr uint16_t kStatusKindAndTurns = 0x00FF;

bool IsOnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// Writes a unit-grid cell; units off the map (x 255) have none.
void SetUnitGridCell(int x, int y, uint8_t value) {
  if (IsOnMap(x, y)) gBattleMapGrids.UnitMap[y][x] = value;
}

// Remembers where the unit stood in gMoveOrigin, hides it and empties its grid cell. The cell is
// found from the unit's current x and y, so this has to run before they change.
void TakeActiveUnit(MapUnit* unit) {
  SetActiveUnitPointer(unit);
  gMoveOrigin.unitId = unit->id;
  gMoveOrigin.x = unit->x;
  gMoveOrigin.y = unit->y;
  gActionData.actionId = 0;
  gMapScreenState.doneThisTurn = 0;
  unit->state |= kUnitHidden;
  SetUnitGridCell(unit->x, unit->y, 0);
}

// Counts steps along rows and columns, without diagonals: from 2, 3 to 5, 1 is 3 + 2 = 5.
int Distance(const MapUnit* a, int x, int y) { return std::abs(a->x - x) + std::abs(a->y - y); }

}  // namespace

// Rescue.

void RescueUnit(MapUnit* unit, MapUnit* target) {
  // Earlier partners are not released here, so neither unit should still have one.
  // TransferRescuedUnit drops the carried unit first and then comes here.
  unit->state |= kUnitCarrying;
  target->state |= kUnitCarried | kUnitHidden;
  unit->rescue = target->id;
  target->rescue = unit->id;
  target->x = unit->x;
  target->y = unit->y;
}

MapUnit* DropRescuedUnitAt(MapUnit* unit, int x, int y) {
  // A rescue field of 0 means no partner: slot 0 has no record, so the lookup gives null and
  // nothing changes.
  MapUnit* carried = UnitBySlot(unit->rescue);
  if (!carried) return nullptr;
  unit->state &= ~(kUnitCarrying | kUnitCarried);
  carried->state &= ~(kUnitCarrying | kUnitCarried | kUnitHidden);
  // A unit put down during its own side's phase has used its turn.
  if ((carried->id & kSideMask) == gPlayState.phase) carried->state |= kUnitActed;
  unit->rescue = 0;
  carried->rescue = 0;
  carried->x = static_cast<uint8_t>(x);
  carried->y = static_cast<uint8_t>(y);
  return carried;
}

bool TransferRescuedUnit(MapUnit* giver, MapUnit* taker) {
  // Position 0, 0 lasts only until RescueUnit copies the taker's. If the carried unit's side has
  // the phase, the drop also sets its acted bit, which stays set after the transfer.
  MapUnit* carried = DropRescuedUnitAt(giver, 0, 0);
  if (!carried) return false;
  RescueUnit(taker, carried);
  // Asked once the transfer is done, and a false answer does not undo it.
  return CanUnitRescue(taker, carried);
}

char* RescuePartnerName(const MapUnit* unit) {
  const MapUnit* partner = UnitInUse(unit->rescue);
  return GetMessageText(partner ? partner->character->nameTextId : kNoPartnerText);
}

void SyncRescuedPosition(MapUnit* unit) {
  if (unit->state & kUnitCarrying) {
    if (MapUnit* carried = UnitBySlot(unit->rescue)) {
      carried->x = unit->x;
      carried->y = unit->y;
    }
  }
  // The ballista a unit rides is a trap entry with its own coordinates, so it has to follow the
  // unit as well.
  if ((unit->state & kUnitOnBallista) && unit->ballistaEntry < kTrapListSize) {
    TrapEntry* ballista = GetTrapEntry(unit->ballistaEntry);
    ballista->x = unit->x;
    ballista->y = unit->y;
  }
}

void PlaceRescuedUnitNearby(MapUnit* unit, int* x, int* y) {
  const MapUnit* carried = UnitBySlot(unit->rescue);
  // Without a carried unit, or with the carrier off the map, there is no tile to search from, and
  // x and y keep the caller's values.
  if (!carried || !IsOnMap(unit->x, unit->y)) return;
  GenerateMovementMapFromTile(unit->x, unit->y, WidenRomAddress<int8_t>(kDropSearchMoveCosts));

  const MapUnit* active = ActiveUnit();
  // An active unit has been lifted from the grid, so its cell reads as empty. The temporary 255
  // keeps the search from choosing it; the cell goes back to 0 at the end.
  if (active) SetUnitGridCell(active->x, active->y, kOffMapGridValue);
  // The carrier's own cell counts as free, even when the carrier is the active unit, because this
  // write comes after the 255. At distance 0 it wins if the other tests pass.
  SetUnitGridCell(unit->x, unit->y, 0);

  // Scanned backwards and an equal distance replaces the best, so ties go
  // to the lowest row and then the lowest column.
  int best = kNoDistance;
  for (int cy = gBattleMapGrids.height - 1; cy >= 0; --cy) {
    for (int cx = gBattleMapGrids.width - 1; cx >= 0; --cx) {
      if (gBattleMapGrids.MovementMap[cy][cx] > kReachableCost) continue;
      if (gBattleMapGrids.UnitMap[cy][cx] != 0) continue;
      if (gBattleMapGrids.HiddenMap[cy][cx] & kHiddenEnemy) continue;
      // Reach was computed with the drop search costs, so the carried unit's own class must still
      // be able to stand on the terrain.
      if (!CanUnitEnterTerrain(carried, gBattleMapGrids.TerrainMap[cy][cx])) continue;
      const int distance = Distance(unit, cx, cy);
      if (distance <= best) {
        best = distance;
        *x = cx;
        *y = cy;
      }
    }
  }

  if (active) SetUnitGridCell(active->x, active->y, 0);
}

// The active unit and its move.

void SetActiveUnit(MapUnit* unit) {
  // Beyond the lift, this starts a fresh move: the spent movement goes back to 0. LiftUnitForMove
  // keeps the amount already spent.
  TakeActiveUnit(unit);
  gActionData.subject = unit->id;
  gActionData.movementSpent = 0;
  gMapScreenState.TradePresetSlot = 255;
}

void LiftUnitForMove(MapUnit* unit) { TakeActiveUnit(unit); }

void MoveActiveUnitTo(int x, int y) {
  MapUnit* unit = ActiveUnit();
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  unit->state |= kUnitActed;
  // Adds the movement spent since SetActiveUnit last reset it, so movementSpent must still hold
  // this move's cost.
  AddMoveToCharacterRecord(UnitCharacterNumber(unit), gActionData.movementSpent);
  // A unit whose HP is 0 stays hidden after its move.
  if (UnitHp(unit) != 0) unit->state &= ~kUnitHidden;
  // Must follow the new x and y, which it copies to the carried unit and the ballista.
  SyncRescuedPosition(unit);
}

MapUnit* CopyUnitToFreeSlot(MapUnit* unit, int base) {
  MapUnit* destination = nullptr;
  // Takes the lowest id of the side whose record has no character; the loop ends as soon as one is
  // found.
  for (int id = base + 1; id <= base + kSideLastSlot && !destination; ++id) {
    MapUnit* candidate = UnitBySlot(id);
    if (candidate && !candidate->character) destination = candidate;
  }
  if (!destination) return nullptr;

  // The copy comes before the wipe, which clears the source. Both keep the id of the record they
  // write, so the unit takes on the side of its new slot.
  CopyUnitRecordKeepId(unit, destination);
  WipeUnitRecord(unit);
  // The active pointer would otherwise still point at the wiped record.
  if (ActiveUnit() == unit) SetActiveUnitPointer(destination);
  // A unit joining the player side with kNoExp starts to gain experience from 0, unless it is
  // already at the top level.
  if (base == kSidePlayer && destination->exp == kNoExp && destination->level < kMaxLevel)
    destination->exp = 0;
  destination->state &= ~kUnitDefinitionFlag;
  // The partner still names the old id, so it is pointed at the new one. Without a partner the
  // lookup gives null.
  if (MapUnit* partner = UnitBySlot(destination->rescue)) partner->rescue = destination->id;
  return destination;
}

// Terrain and movement.

const int8_t* UnitMoveCostTable(const MapUnit* unit) {
  // Riding a ballista overrides both class and weather, so this comes before the class is looked
  // at.
  if (unit->state & kUnitOnBallista) return WidenRomAddress<int8_t>(kBallistaMoveCosts);
  if (!unit->unitClass) return nullptr;
  int table = 0;
  // The class has three cost tables: weather 1 or 2 selects table 2, weather 4 selects table 1,
  // and any other value table 0.
  if (gPlayState.weather == 1 || gPlayState.weather == 2) {
    table = 2;
  } else if (gPlayState.weather == 4) {
    table = 1;
  }
  return WidenRomAddress<int8_t>(unit->unitClass->moveCosts[table]);
}

bool CanUnitEnterTerrain(const MapUnit* unit, int terrain) {
  const int8_t* costs = UnitMoveCostTable(unit);
  // The terrain id indexes the cost table directly, so it is checked against the table's length
  // first.
  if (!costs || terrain < 0 || terrain >= kTerrainIdCount) return false;
  return costs[terrain] > 0;
}

bool CanActiveUnitStillMove() {
  const MapUnit* unit = ActiveUnit();
  if (!unit || !unit->unitClass) return false;
  const int8_t* costs = UnitMoveCostTable(unit);
  if (!costs) return false;
  // Movement 5 with a bonus of 1 and 4 already spent leaves 2, so a neighbour costing 2 still
  // counts and one costing 3 does not.
  const int remaining = unit->unitClass->movement + unit->moveBonus - gActionData.movementSpent;
  static constexpr int kSteps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};  // left, up, right, down
  for (const auto& step : kSteps) {
    const int x = unit->x + step[0];
    const int y = unit->y + step[1];
    // Cells beyond the map edge are not neighbours.
    if (!IsOnMap(x, y)) continue;
    // Ids of 128 and above block the step; a cell holding a lower id can still be passed.
    if (gBattleMapGrids.UnitMap[y][x] >= 128) continue;
    const int terrain = gBattleMapGrids.TerrainMap[y][x];
    if (terrain >= kTerrainIdCount) continue;
    const int cost = costs[terrain];
    // Costs are signed, and a negative one marks terrain the unit can't enter. It has to be ruled
    // out first, since it would also be below the remaining movement.
    if (cost >= 0 && cost <= remaining) return true;
  }
  return false;
}

// Phase bookkeeping.

void MarkDeployedCharactersForRecords() {
  if (gPlayState.phase == kSidePlayer) {
    for (int id = 1; id <= kSideLastSlot; ++id) {
      const MapUnit* unit = UnitInUse(id);
      if (!unit || (UnitAbilities(unit) & kAbilityLord)) continue;
      // Of the player units other than lords, those present that have not acted lose record score.
      // The acted bit is read here, before the loop below clears the phase bits.
      if (unit->state & (kUnitsAbsentMask | kUnitActed)) continue;
      DecayCharacterRecordScore(UnitCharacterNumber(unit));
    }
  }
  for (int id = gPlayState.phase + 1; id <= gPlayState.phase + kSideLastSlot; ++id) {
    if (MapUnit* unit = UnitInUse(id)) unit->state &= ~kUnitPhaseBits;
  }
}

void StartLockedMapFade() { StartMapFade(1); }

void (*const kTorchRedrawSteps[kTorchRedrawStepCount])() = {
    RenderMapBg2, RefreshUnitAndFogMaps, RenderMapBg3, StartLockedMapFade, RefreshUnitSprites,
};

bool TickUnitStatuses() {
  BeginTargetCandidates(0, 0);
  bool torchChanged = false;
  for (int id = gPlayState.phase + 1; id <= gPlayState.phase + kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit || (unit->state & kUnitsNotTickedMask)) continue;
    // Each nibble is tested before its step is subtracted, so no borrow reaches the nibble above.
    // Status 0x1325 becomes 0x0325, then 0x0225, then 0x0215, provided kind 5 is not
    // kStatusPetrify.
    if (unit->status & 0xF000) unit->status = static_cast<uint16_t>(unit->status - kBarrierStep);
    if (unit->status & 0x0F00) {
      unit->status = static_cast<uint16_t>(unit->status - kTorchStep);
      torchChanged = true;
    }
    // Petrify does not count down here. For other kinds only the turns drop: 0x0013 becomes
    // 0x0003, so the kind is still readable when the unit is listed as a candidate.
    if ((unit->status & 0x00F0) && UnitStatusKind(unit) != kStatusPetrify) {
      unit->status = static_cast<uint16_t>(unit->status - kStatusTurnStep);
      // The phase flow shows the candidates as statuses that end.
      if (!(unit->status & 0x00F0)) AddTargetCandidate(unit->x, unit->y, unit->id, 0);
    }
  }
  // Runs once after the loop, so the redraw sees every torch of the side at its new strength.
  if (torchChanged) {
    for (auto step : kTorchRedrawSteps) step();
  }
  return torchChanged;
}

void ClearAllUnitsHiddenBit() {
  for (int id = 1; id <= kLastEnemyId; ++id) {
    if (MapUnit* unit = UnitBySlot(id)) unit->state &= ~kUnitJustRevealed;
  }
}

void ResetPlayerUnitStates() {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit) continue;
    unit->state &= ~(kUnitActed | kUnitCarrying | kUnitCarried);
    unit->rescue = 0;
    // Clears kind and turns but keeps the torch and barrier nibbles: 0x2153 becomes 0x2100.
    unit->status &= static_cast<uint16_t>(~kStatusKindAndTurns);
  }
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

// Rules.

bool IsUnitSealed(const MapUnit* unit) {
  if (UnitStatusKind(unit) == kStatusSilence) return true;
  // Any unit within ten steps of a sealing enemy is affected, whatever its side. The range
  // includes 10 itself.
  for (int id = kSideEnemy + 1; id <= kSideEnemy + kSideLastSlot; ++id) {
    const MapUnit* enemy = UnitInUse(id);
    if (enemy && (UnitAbilities(enemy) & kAbilitySealsMagic) &&
        Distance(unit, enemy->x, enemy->y) <= kSealRange) {
      return true;
    }
  }
  return false;
}

// Thieves see further; a torch adds its nibble of the status word.
int UnitVisionRange(const MapUnit* unit) {
  constexpr int kThiefVision = 5;
  // With fog vision 3 and status 0x0200 the range is 3 + 2 = 5, and 10 for a thief.
  int range = gPlayState.fogVision + ((unit->status >> 8) & 0xF);
  if (UnitAbilities(unit) & kAbilityThief) range += kThiefVision;
  return range;
}

int UnitWeaponStaffUsability(const MapUnit* unit) {
  int result = 0;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    // Items have no gaps, so the first empty slot ends the inventory.
    if (item == 0) break;
    const uint32_t attributes = ItemAttributes(item);
    if ((attributes & kItemWeapon) && UnitMayWieldWeapon(unit, item)) result |= 0x2;
    if ((attributes & kItemStaff) && UnitMayUseStaff(unit, item)) result |= 0x4;
  }
  return result;
}

int EnemyWeaponStaffUsability() {
  int result = 0;
  for (int id = kSideEnemy + 1; id <= kSideEnemy + kSideLastSlot; ++id) {
    if (const MapUnit* unit = UnitInUse(id)) result |= UnitWeaponStaffUsability(unit);
  }
  return result;
}

int FindUnlockItemSlot(const MapUnit* unit, int terrain) {
  // A thief's lockpick is taken before any key and without looking at the terrain, so callers must
  // already know there is a lock. A thief without one falls through to the keys.
  if (UnitAbilities(unit) & kAbilityThief) {
    const int slot = FindItemSlot(unit, kLockpick);
    if (slot >= 0) return slot;
  }
  if (terrain == kTerrainDoor) return FindItemSlot(unit, kDoorKey);
  if (terrain == kTerrainChest) {
    const int slot = FindItemSlot(unit, kChestKey);
    return slot >= 0 ? slot : FindItemSlot(unit, kChestKeyAlt);
  }
  return -1;
}

int RescueStateIconId(uint32_t abilities) {
  // The first match wins, and the order is not numeric: 0x1800 gives 130, because 0x1000 is tested
  // before 0x800.
  if (abilities & 0x400) return 129;
  if (abilities & 0x1000) return 130;
  if (abilities & 0x800) return 131;
  return kNoRescueIcon;
}

// Counts.

namespace {

// Counts the side's records in use that have none of the mask's bits set; a single one is enough
// to leave a unit out.
int CountUnitsWithout(int side, uint32_t mask) {
  int count = 0;
  for (int id = side + 1; id <= side + kSideLastSlot; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (unit && !(unit->state & mask)) ++count;
  }
  return count;
}

}  // namespace

// Player units are also left out when absent for reasons other than death, while the two counts
// below leave out only the dead.
int CountAvailablePlayerUnits() { return CountUnitsWithout(kSidePlayer, kUnitsAbsentMask); }
int CountLivingEnemyUnits() { return CountUnitsWithout(kSideEnemy, kUnitDead); }
int CountLivingOtherUnits() { return CountUnitsWithout(kSideOther, kUnitDead); }

bool HasFreeUnitSlotAfter(int base) {
  // Ids without a record are not free.
  for (int id = base + 1; id <= base + kSideLastSlot; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && !unit->character) return true;
  }
  return false;
}
