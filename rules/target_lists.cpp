#include "rules/target_lists.h"

#include "mapplay/target_candidates.h"
#include "rules/allegiance.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

MapUnit* gTargetListSubject;

namespace {

constexpr uint16_t kOneUse = 0x100;

// Steps 1 and 2 of every painted builder.
void BeginList(MapUnit* subject) {
  gTargetListSubject = subject;
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  BeginTargetCandidates(subject->x, subject->y);
}

void PaintAdjacent(const MapUnit* subject) {
  MapAddInRange(subject->x, subject->y, 1, 1);
  MapAddInRange(subject->x, subject->y, 0, -1);
}

// Step 4: the painted tiles from the last row up, the last column left.
template <typename Visit>
void ScanRange(Visit visit) {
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
    if (id == 0) return;
    const MapUnit* other = UnitBySlot(id);
    if (other && other->character && qualifies(subject, other)) AddTargetCandidate(x, y, id, extra);
  });
}

bool NotAllied(const MapUnit* subject, const MapUnit* other) {
  return !AreUnitsAllied(subject->id, other->id);
}

bool HealableAlly(const MapUnit* subject, const MapUnit* other) {
  return AreUnitsAllied(subject->id, other->id) && !(other->state & kUnitCarried) &&
         other->hp < UnitMaxHp(other);
}

bool InRange(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height &&
         gBattleMapGrids.RangeMap[y][x] != 0;
}

}  // namespace

void AddWallAndSnagTargets() {
  for (const TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) break;
    if (entry.kind != kTrapWall) continue;
    const int x = entry.x;
    const int y = entry.y;
    const int hp = entry.data[0];
    // A wall spans its tile and the one below.
    if (InRange(x, y) && gBattleMapGrids.TerrainMap[y][x] == kTerrainWall) AddTargetCandidate(x, y, 0, hp);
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
  if (!ballista) return;
  const int item = kOneUse | ballista->data[0];
  MapAddInBoundedRange(subject->x, subject->y, ItemMinRange(item), ItemMaxRange(item));
  AddUnitsInRange(subject, 1, NotAllied);
  AddWallAndSnagTargets();
}

void MakeTargetListForRescue(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    return AreUnitsAllied(s->id, other->id) && UnitClassNumber(s) != kClassNeverCarried &&
           UnitClassNumber(other) != kClassNeverCarried && UnitStatusKind(other) != kStatusBerserk &&
           !(other->state & (kUnitCarrying | kUnitCarried)) && CanUnitRescue(s, other);
  });
}

void MakeTargetListForDrop(MapUnit* subject) {
  BeginList(subject);
  PaintAdjacent(subject);
  const MapUnit* passenger = UnitBySlot(subject->rescue);
  if (!passenger || !passenger->character) return;
  ScanRange([&](int x, int y) {
    if (gBattleMapGrids.UnitMap[y][x] != 0) return;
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
  AddUnitsInRange(subject, 0, [](const MapUnit* s, const MapUnit* other) {
    return AreUnitsAllied(s->id, other->id) && !(other->state & kUnitCarried) && UnitStatusKind(other) != 0;
  });
}
