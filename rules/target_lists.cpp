/*
 * Builds the lists of units or tiles that a command, item or staff may be used on. A typical
 * builder records its subject, clears the shared RangeMap and starts a new candidate list, paints
 * the tiles in reach, then scans them and adds those that pass its rule. The order matters, since
 * painting adds to whatever the grid holds and the scan sees only painted tiles. The support list
 * and the hurt-ally search walk through units instead and leave the grid alone. A list may end up
 * empty, and no builder reports that to its caller.
 */
#include "rules/target_lists.h"

#include "engine/core/play_state.h"
#include "events/event_triggers.h"
#include "mapplay/menus/target_candidates.h"
#include "rules/active_unit.h"
#include "rules/allegiance.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/supports.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

// The unit the latest builder was called for. MakeTargetListForDoorKey sets it even when it goes
// on to build nothing.
MapUnit* gTargetListSubject;

namespace {

constexpr uint16_t kOneUse = 0x100;
// Carried units are ruled out here but not in kStaffTargetAbsent.
constexpr uint32_t kSupportPartnerAbsent = kUnitDead | kUnitUndeployed | kUnitCarried | kUnitGone;
constexpr uint32_t kStaffTargetAbsent = kUnitDead | kUnitUndeployed | kUnitGone;
constexpr int kStatusDanceBlockedA = 11;
constexpr int kStatusDanceBlockedB = 13;
// Compared with the whole status value, not the kind alone: 0x6FFF still qualifies and 0x7000 does
// not.
constexpr uint16_t kResistanceCounterLimit = 0x6FFF;
constexpr int kAreaRadius = 3;

// Steps 1 and 2 of every painted builder.
void BeginList(MapUnit* subject) {
  // Must run before any painting or adding, as it drops the tiles and candidates of the previous
  // list.
  gTargetListSubject = subject;
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  BeginTargetCandidates(subject->x, subject->y);
}

// Adds 1 to the centre and its four neighbours, then takes the centre back to 0. This works only
// on a grid that BeginList has just cleared.
void PaintAdjacent(const MapUnit* subject) {
  MapAddInRange(subject->x, subject->y, 1, 1);
  MapAddInRange(subject->x, subject->y, 0, -1);
}

// Step 4: the painted tiles from the last row up, the last column left.
template <typename Visit>
void ScanRange(Visit visit) {
  // This order becomes the order of the candidates. Around (5,5) the neighbours come as (5,6),
  // (6,5), (4,5), (5,4).
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (gBattleMapGrids.RangeMap[y][x] != 0) visit(x, y);
    }
  }
}

// The units standing on painted tiles, in scan order.
template <typename Qualifies>
void AddUnitsInRange(const MapUnit* subject, int extra, Qualifies qualifies) {
  ScanRange([&](int x, int y) {
    const int id = gBattleMapGrids.UnitMap[y][x];
    // Id 0 marks a tile with no unit.
    if (id == 0) return;
    const MapUnit* other = UnitBySlot(id);
    if (other && other->character && qualifies(subject, other)) AddTargetCandidate(x, y, id, extra);
  });
}

// Radius `range` without the centre.
void PaintRing(const MapUnit* subject, int range) {
  MapAddInRange(subject->x, subject->y, range, 1);
  MapAddInRange(subject->x, subject->y, 0, -1);
}

// A fogVision of 0 means the map has no fog, so the fog grid is not consulted.
bool Visible(int x, int y) { return gPlayState.fogVision == 0 || gBattleMapGrids.FogMap[y][x] != 0; }

// A trap entry on exactly this tile, other than `ignoredKind`.
bool TrapOnTile(int x, int y, int ignoredKind) {
  for (const TrapEntry& entry : gTrapList) {
    // The list ends at the first kTrapEnd entry; whatever follows it is not looked at.
    if (entry.kind == kTrapEnd) break;
    if (entry.x == x && entry.y == y && entry.kind != ignoredKind) return true;
  }
  return false;
}

// Tile candidates carry unit id 0, unlike those from AddUnitsInRange.
template <typename Qualifies>
void AddTilesInRange(Qualifies qualifies) {
  ScanRange([&](int x, int y) {
    if (qualifies(x, y)) AddTargetCandidate(x, y, 0, 0);
  });
}

bool Allied(const MapUnit* subject, const MapUnit* other) { return AreUnitsAllied(subject->id, other->id); }

bool NotAllied(const MapUnit* subject, const MapUnit* other) {
  return !AreUnitsAllied(subject->id, other->id);
}

bool HealableAlly(const MapUnit* subject, const MapUnit* other) {
  return AreUnitsAllied(subject->id, other->id) && !(other->state & kUnitCarried) &&
         other->hp < UnitMaxHp(other);
}

// The bounds come first because callers may ask for a tile off the map, such as the one below a
// wall in the last row.
bool InRange(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height &&
         gBattleMapGrids.RangeMap[y][x] != 0;
}

}  // namespace

// Relies on the range the caller has already painted and appends to its list, so it runs after the
// units are added. Each candidate has unit id 0 and carries the trap's first data byte, its hit
// points, as the extra value.
void AddWallAndSnagTargets() {
  for (const TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) break;
    if (entry.kind != kTrapWall) continue;
    const int x = entry.x;
    const int y = entry.y;
    const int hp = entry.data[0];
    // A wall spans its tile and the one below.
    if (InRange(x, y) && gBattleMapGrids.TerrainMap[y][x] == kTerrainWall) AddTargetCandidate(x, y, 0, hp);
    // A wall entry at (4,7) can give both (4,7) and (4,8). Each tile is tested by itself, so one
    // that no longer has wall terrain drops out while the other stays.
    if (InRange(x, y + 1) && gBattleMapGrids.TerrainMap[y + 1][x] == kTerrainWall)
      AddTargetCandidate(x, y + 1, 0, hp);
    if (InRange(x, y) && gBattleMapGrids.TerrainMap[y][x] == kTerrainSnag) AddTargetCandidate(x, y, 0, hp);
  }
}

void MakeTargetListForWeapon(MapUnit* subject, int item) {
  BeginList(subject);
  MapAddInBoundedRange(subject->x, subject->y, ItemMinRange(item), ItemMaxRange(item));
  AddUnitsInRange(subject, 0, NotAllied);
  AddWallAndSnagTargets();
}

void MakeTargetListForBallista(MapUnit* subject) {
  BeginList(subject);
  const TrapEntry* ballista = FindTrapOfKindAt(subject->x, subject->y, kTrapBallista);
  // With no ballista under the subject the list stays empty.
  if (!ballista) return;
  // The trap entry holds only an item id. Setting bit 8 puts a 1 in the high byte, so data 0x35
  // becomes item 0x135.
  const int item = kOneUse | ballista->data[0];
  MapAddInBoundedRange(subject->x, subject->y, ItemMinRange(item), ItemMaxRange(item));
  // The extra value 1 sets these units apart from the 0 that MakeTargetListForWeapon gives.
  AddUnitsInRange(subject, 1, NotAllied);
  AddWallAndSnagTargets();
}

namespace {

// The first trade rule, between the subject and another unit.
bool TradesWith(const MapUnit* subject, const MapUnit* other) {
  // One of the two must have something to hand over. Only the first item slot is looked at, so
  // this counts on inventories being filled from the front.
  return IsSameFaction(subject->id, other->id) && UnitClassNumber(subject) != kClassNeverCarried &&
         UnitClassNumber(other) != kClassNeverCarried && UnitStatusKind(other) != kStatusBerserk &&
         (subject->items[0] != 0 || other->items[0] != 0) && !(UnitAbilities(other) & kAbilityNoTrade);
}

// The subject's own passenger, offered on the subject's tile.
void AddPassengerTradeTarget(const MapUnit* subject) {
  if (!(subject->state & kUnitCarrying)) return;
  const MapUnit* passenger = UnitBySlot(subject->rescue);
  if (passenger && passenger->character && TradesWith(subject, passenger))
    AddTargetCandidate(subject->x, subject->y, passenger->id, 0);
}

}  // namespace

void MakeTargetListForTrade(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // A tile can give two candidates, the unit standing there and then the one it carries.
  ScanRange([subject](int x, int y) {
    const int id = gBattleMapGrids.UnitMap[y][x];
    const MapUnit* other = id ? UnitBySlot(id) : nullptr;
    if (!other || !other->character) return;
    // A failed rule does not end the visit, because the passenger below may still qualify when its
    // carrier does not.
    if (TradesWith(subject, other)) AddTargetCandidate(x, y, id, 0);
    // A carried player-side unit trades from its carrier's tile.
    if (!(other->state & kUnitCarrying) || other->rescue == 0 || other->rescue > kLastPlayerId) return;
    const MapUnit* passenger = UnitBySlot(other->rescue);
    if (passenger && passenger->character && (subject->items[0] != 0 || passenger->items[0] != 0))
      AddTargetCandidate(x, y, passenger->id, 0);
  });
  // The subject's own tile is not painted, so the scan never meets its passenger; it is added
  // separately, last in the list.
  AddPassengerTradeTarget(subject);
}

void MakeTargetListForRescue(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // Units already carrying or being carried are left out, so rescues do not nest.
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    return AreUnitsAllied(s->id, other->id) && UnitClassNumber(s) != kClassNeverCarried &&
           UnitClassNumber(other) != kClassNeverCarried && UnitStatusKind(other) != kStatusBerserk &&
           !(other->state & (kUnitCarrying | kUnitCarried)) && CanUnitRescue(s, other);
  });
}

void MakeTargetListForDrop(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // Without a passenger the list stays empty.
  const MapUnit* passenger = UnitBySlot(subject->rescue);
  if (!passenger || !passenger->character) return;
  ScanRange([&](int x, int y) {
    if (gBattleMapGrids.UnitMap[y][x] != 0) return;
    // The terrain is tested for the passenger, who will stand there, not for the subject.
    if (CanUnitEnterTerrain(passenger, gBattleMapGrids.TerrainMap[y][x])) AddTargetCandidate(x, y, 0, 0);
  });
}

void MakeTargetListForAdjacentHeal(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, HealableAlly);
}

void MakeTargetListForStatusCure(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // Any status kind other than 0 qualifies, whatever the unit's hit points.
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    return AreUnitsAllied(s->id, other->id) && !(other->state & kUnitCarried) && UnitStatusKind(other) != 0;
  });
}

void MakeTargetListForTake(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    if (!IsSameFaction(s->id, other->id) || !(other->state & kUnitCarrying)) return false;
    if (UnitAbilities(other) & kAbilityNoTrade) return false;
    // The question is whether the subject can carry the passenger, so the carrier's own size does
    // not matter.
    const MapUnit* passenger = UnitBySlot(other->rescue);
    return passenger && passenger->character && CanUnitRescue(s, passenger);
  });
}

void MakeTargetListForGive(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  const MapUnit* passenger = UnitBySlot(subject->rescue);
  if (!passenger || !passenger->character) return;
  // The mirror of the take list: here the receiver must be free and able to carry the subject's
  // passenger. Sleeping and berserk receivers are refused, which the take list does not do for
  // carriers.
  AddUnitsInRange(subject, 0, [passenger](const MapUnit* s, const MapUnit* other) {
    const int status = UnitStatusKind(other);
    return IsSameFaction(s->id, other->id) && !(other->state & kUnitCarrying) && status != kStatusSleep &&
           status != kStatusBerserk && !(UnitAbilities(other) & kAbilityNoTrade) &&
           CanUnitRescue(other, passenger);
  });
}

// Goes through the support slots rather than the map, so candidates come in slot order and carry
// the slot as their extra value.
void MakeTargetListForSupport(MapUnit* subject) {
  gTargetListSubject = subject;
  BeginTargetCandidates(subject->x, subject->y);
  const int count = GetSupportPartnerCount(subject);
  // The partner count is not limited to the slots a unit has, hence the second bound.
  for (int slot = 0; slot < count && slot < kSupportSlots; ++slot) {
    const MapUnit* partner = GetSupportPartnerUnit(subject, slot);
    if (!partner) continue;
    const int dx = partner->x - subject->x;
    const int dy = partner->y - subject->y;
    // The partner must be exactly one tile away; sharing a tile, at distance 0, does not count.
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) != 1) continue;
    if (!CanRaiseSupportNow(subject, slot) || (partner->state & kSupportPartnerAbsent)) continue;
    const int status = UnitStatusKind(partner);
    if (status == kStatusSleep || status == kStatusBerserk) continue;
    AddTargetCandidate(partner->x, partner->y, partner->id, slot);
  }
}

void MakeTargetListForDance(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // Only units that have already acted are offered.
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    const int status = UnitStatusKind(other);
    return IsSameFaction(s->id, other->id) && (other->state & kUnitActed) && status != kStatusDanceBlockedA &&
           status != kStatusDanceBlockedB;
  });
}

void MakeTargetListForSteal(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // The speed compared below is the active unit's, while the tiles come from the subject.
  const MapUnit* thief = ActiveUnit();
  AddUnitsInRange(subject, 0, [thief](const MapUnit*, const MapUnit* other) {
    if (other->id < kSideEnemy || other->id >= kSideFourth) return false;
    // Equal speed is enough: 10 against 10 passes and 9 against 10 does not.
    if (!thief || thief->speed < other->speed) return false;
    for (uint16_t item : other->items) {
      // The first empty slot ends the inventory, so items after a gap would not be seen.
      if (item == 0) break;
      if (ItemWeaponType(item) == kWeaponTypeStealable) return true;
    }
    return false;
  });
}

void MakeTargetListForSummon(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // A tile hidden by fog is not offered even when it is empty.
  AddTilesInRange([subject](int x, int y) {
    return gBattleMapGrids.UnitMap[y][x] == 0 && Visible(x, y) &&
           CanUnitEnterTerrain(subject, gBattleMapGrids.TerrainMap[y][x]);
  });
}

void MakeTargetListForTalk(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  ScanRange([subject](int x, int y) {
    const int id = gBattleMapGrids.UnitMap[y][x];
    const MapUnit* other = id ? UnitBySlot(id) : nullptr;
    if (!other || !other->character || !subject->character) return;
    const int status = UnitStatusKind(other);
    if (status == kStatusSleep || status == kStatusBerserk) return;
    // The pair is passed with the subject first. The other unit's character number goes along as
    // the extra value.
    if (HasTalkEvent(subject->character->number, other->character->number))
      AddTargetCandidate(x, y, id, other->character->number);
  });
}

void MakeTargetListForDoorKey(MapUnit* subject, int key) {
  gTargetListSubject = subject;
  // The key is a terrain id, matched against the map below and passed on as the candidate's id.
  // For another value the function returns before BeginList, so the previous candidates stay in
  // place.
  if (key != kTerrainDoor && key != kTerrainDoorOther) return;
  BeginList(subject);
  PaintAdjacent(subject);
  ScanRange([key](int x, int y) {
    if (gBattleMapGrids.TerrainMap[y][x] == key && IsDoorEventAt(x, y)) AddTargetCandidate(x, y, key, 0);
  });
}

void MakeTargetListForUnlock(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // Both door terrains are accepted here without asking for a door event, unlike the key and staff
  // lists.
  ScanRange([](int x, int y) {
    const int terrain = gBattleMapGrids.TerrainMap[y][x];
    if (terrain == kTerrainDoor || terrain == kTerrainDoorOther) AddTargetCandidate(x, y, terrain, 0);
  });
  // A chest is opened from its own tile, which PaintAdjacent leaves unpainted, so it is tested
  // apart from the scan.
  if (gBattleMapGrids.TerrainMap[subject->y][subject->x] == kTerrainChest)
    AddTargetCandidate(subject->x, subject->y, kTerrainChest, 0);
}

void MakeTargetListForUnlockStaff(MapUnit* subject) {
  constexpr int kUnlockStaffRadius = 2;
  BeginList(subject);
  PaintRing(subject, kUnlockStaffRadius);
  ScanRange([](int x, int y) {
    if (gBattleMapGrids.TerrainMap[y][x] == kTerrainDoor && IsDoorEventAt(x, y))
      AddTargetCandidate(x, y, kTerrainDoor, 0);
  });
}

void MakeTargetListForRangedHeal(MapUnit* subject) {
  BeginList(subject);
  // The centre stays painted here, unlike in PaintRing, so the scan also visits the subject's own
  // tile.
  MapAddInRange(subject->x, subject->y, UnitStaffRange(subject), 1);
  AddUnitsInRange(subject, 0, HealableAlly);
}

void MakeTargetListForResistanceStaff(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    return Allied(s, other) && !(other->state & kUnitCarried) && other->status <= kResistanceCounterLimit;
  });
}

void MakeTargetListForRangedAllyStaff(MapUnit* subject) {
  BeginList(subject);
  PaintRing(subject, UnitStaffRange(subject));
  AddUnitsInRange(subject, 0, Allied);
}

void MakeTargetListForHostileStatusStaff(MapUnit* subject) {
  BeginList(subject);
  PaintRing(subject, UnitStaffRange(subject));
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    // A silenced unit can still be given another status; any other status rules it out.
    const int status = UnitStatusKind(other);
    return NotAllied(s, other) && (status == 0 || status == kStatusSilence);
  });
}

void MakeTargetListForHostileStaff(MapUnit* subject) {
  BeginList(subject);
  PaintRing(subject, UnitStaffRange(subject));
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    // The mask tests bits 0, 2 and 3 of the status and lets bit 1 through: a low digit of 2 passes
    // and 4 fails.
    return NotAllied(s, other) && !(other->status & 0x0D);
  });
}

void MakeTargetListForHostileStaffAlt(MapUnit* subject) {
  BeginList(subject);
  PaintRing(subject, UnitStaffRange(subject));
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    // Here bit 2 is let through instead of bit 1: a low digit of 4 passes and 2 fails.
    return NotAllied(s, other) && !(other->status & 0x0B);
  });
}

void MakeTargetListForTeleportStaff(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, Allied);
}

void MakeTargetListForRepairStaff(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    if (!IsSameFaction(s->id, other->id)) return false;
    // Unlike the steal list, this passes over empty slots and looks at the whole inventory.
    for (uint16_t item : other->items) {
      if (item != 0 && IsItemWorn(item)) return true;
    }
    return false;
  });
}

void FindHurtAllyForStaff(MapUnit* subject) {
  gTargetListSubject = subject;
  BeginTargetCandidates(subject->x, subject->y);
  // The base comes from the phase's kSideEnemy bit, so the search covers the ids that agree with
  // the current phase in it.
  const int base = gPlayState.phase & kSideEnemy;
  for (int id = base + 1; id < base + kSideEnemy; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || unit == subject || (unit->state & kStaffTargetAbsent)) continue;
    // Distance plays no part: a hurt or afflicted unit is listed wherever it is, in id order.
    if (unit->hp < UnitMaxHp(unit) || UnitStatusKind(unit) != 0) AddTargetCandidate(unit->x, unit->y, id, 0);
  }
}

void MakeTargetListForOpenTiles(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // A kTrapLight entry does not block the tile; any other kind of trap does.
  AddTilesInRange([subject](int x, int y) {
    return gBattleMapGrids.UnitMap[y][x] == 0 && Visible(x, y) &&
           CanUnitEnterTerrain(subject, gBattleMapGrids.TerrainMap[y][x]) && !TrapOnTile(x, y, kTrapLight);
  });
}

void MakeTargetListForEmptyTiles(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  // This cost table decides which terrain is open, so the subject's own movement plays no part.
  const int8_t* costs = WidenRomAddress<int8_t>(kDropSearchMoveCosts);
  AddTilesInRange([costs](int x, int y) {
    const int terrain = gBattleMapGrids.TerrainMap[y][x];
    // No trap kind is passed over here. The terrain id is checked against the table's size before
    // it is used as an index, and a cost of 0 or less means the tile cannot be entered.
    return gBattleMapGrids.UnitMap[y][x] == 0 && !TrapOnTile(x, y, -1) && terrain < kTerrainIdCount &&
           costs[terrain] > 0;
  });
}

void MakeTargetListForStatusItems(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, [](const MapUnit*, const MapUnit* other) {
    // Sides are not compared with the subject's; any unit with an id below kSideOther and no
    // status qualifies.
    return other->id < kSideOther && UnitStatusKind(other) == 0;
  });
}

void MakeTargetListForAreaStatus(MapUnit* subject) {
  BeginList(subject);
  // Covers tiles up to three steps away, leaving out the subject's own.
  PaintRing(subject, kAreaRadius);
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    return NotAllied(s, other) && UnitStatusKind(other) == 0;
  });
}
