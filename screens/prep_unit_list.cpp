/*
 * Keeps a list of pointers to the player units that take part in preparations, applies the deploy
 * limits to it and rewrites the player unit records in new orders. The list points into the record
 * slots, so after a reorder the same entry may show another unit until BuildPrepUnitList runs
 * again. Each reorder runs as begin, append, commit over one shared cursor, sUnitReorder, so two
 * of them cannot overlap. Deployment lives in each unit's state bits, not in the list.
 */
#include "screens/prep_unit_list.h"

#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/ram_layout.h"
#include "events/event_quotes.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "link/link_arena.h"
#include "rules/deployment.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_states.h"
#include "screens/status_screen.h"

namespace {

constexpr uint32_t kPrepAbsentMask = kUnitDead | kUnitGone;
constexpr uint32_t kPrepNotDeployedMask = kUnitDead | kUnitUndeployed | kUnitGone;

// The staging area of a reorder: start stays put while write moves one record on with each append,
// so their difference is the number of records staged.
struct UnitReorder {
  MapUnit* start;
  MapUnit* write;
  uint8_t nextId;
};

// ReorderUnitsDeployedOnly stages its copies in the shared work buffer, which must hold a full set
// of player records.
static_assert(kPlayerRecordCount * sizeof(MapUnit) <= kSharedWorkBufferSize);

}  // namespace

EWRAM_DATA PrepUnitList gPrepUnitList;
EWRAM_DATA static int32_t sRememberedPrepCharacter;
EWRAM_DATA static UnitReorder sUnitReorder;
EWRAM_DATA static MapUnit sReorderScratch[kPlayerRecordCount];

namespace {

bool IsOutOfPreparations(const MapUnit* unit) {
  return (UnitAbilities(unit) & kAbilityOutOfPreparations) != 0;
}

bool IsAbsent(const MapUnit* unit) { return (unit->state & kPrepAbsentMask) != 0; }

bool IsDeployedAndAlive(const MapUnit* unit) { return !(unit->state & kPrepNotDeployedMask); }

// The player units with a character, slots 1..63 (slot 63 has no record).
template <typename Visit>
void ForEachPlayerUnit(Visit visit) {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) visit(unit);
  }
}

bool IsWorldMapShown() { return (GetWorldMapState().flags & kWorldMapActive) != 0; }

}  // namespace

// More than a test: it overwrites the state of a unit kept out of preparations. Absence is tested
// first, so a dead or gone unit keeps its state bits.
bool IsPrepParticipant(MapUnit* unit) {
  if (IsAbsent(unit)) return false;
  if (IsOutOfPreparations(unit)) {
    unit->state = kPrepLeftOutState;
    return false;
  }
  return true;
}

void BuildPrepUnitList() {
  gPrepUnitList.count = 0;
  ForEachPlayerUnit([](MapUnit* unit) {
    if (IsPrepParticipant(unit)) gPrepUnitList.units[gPrepUnitList.count++] = unit;
  });
}

MapUnit* GetPrepListUnit(int index) { return gPrepUnitList.units[index]; }
int CountPrepListUnits() { return static_cast<int>(gPrepUnitList.count); }
void SetPrepListUnit(int index, MapUnit* unit) { gPrepUnitList.units[index] = unit; }
void SetPrepListCount(int count) { gPrepUnitList.count = static_cast<uint32_t>(count); }

// An answer of 0 means either the first entry or no match, and also comes back for an empty list,
// so check the count before using it as an index.
int FindPrepListIndexByCharacter(int character) {
  for (int i = 0; i < CountPrepListUnits(); ++i) {
    if (UnitCharacterNumber(gPrepUnitList.units[i]) == character) return i;
  }
  return 0;
}

int FindPrepListIndexOfRemembered() { return FindPrepListIndexByCharacter(GetRememberedPrepCharacter()); }

int FindPrepListIndexOfStatusUnit() {
  const MapUnit* last = GetStatusScreenLastUnit();
  if (!last) return 0;
  for (int i = 0; i < CountPrepListUnits(); ++i) {
    if (gPrepUnitList.units[i]->id == last->id) return i;
  }
  return 0;
}

int GetRememberedPrepCharacter() {
  return IsWorldMapShown() ? GetGmapBaseMenuCharacter() : sRememberedPrepCharacter;
}

void SetRememberedPrepCharacter(int character) {
  if (IsWorldMapShown()) {
    SetGmapBaseMenuCharacter(character);
  } else {
    sRememberedPrepCharacter = character;
  }
}

// Walks in list order, so the earliest deployed units keep their places. With cap 3 and deployed
// units at indices 0, 1, 3 and 4, the one at 4 is undeployed, the deployed count is 3 and the
// answer is 3; a list of two units would answer 2.
int ApplyPrepDeployCap(int cap, int* listLength, int* deployedCount) {
  int deployed = 0;
  for (int i = 0; i < CountPrepListUnits(); ++i) {
    MapUnit* unit = gPrepUnitList.units[i];
    if (unit->state & kUnitUndeployed) continue;
    if (deployed < cap) {
      ++deployed;
    } else {
      // Plain assignment drops all other state bits, unlike EnforceChapterDeployLimit, which adds
      // the undeployed bit and keeps the rest.
      unit->state = kPrepLeftOutState;
    }
  }
  *listLength = CountPrepListUnits();
  *deployedCount = deployed;
  return *listLength < cap ? *listLength : cap;
}

int8_t EnforceChapterDeployLimit() {
  const int limit = CountChapterPlayerUnits();
  int deployed = 0;
  for (int i = 0; i < CountPrepListUnits(); ++i) {
    MapUnit* unit = gPrepUnitList.units[i];
    if (unit->state & kUnitUndeployed) continue;
    if (deployed < limit) {
      ++deployed;
    } else {
      unit->state |= kUnitUndeployed;
    }
  }
  return static_cast<int8_t>(deployed);
}

void RefreshPrepListSprites() {
  // The cache is emptied before the loop asks for each listed unit's sprite again; resetting it
  // later would discard those requests.
  ResetMapSpriteCache();
  for (int i = 0; i < CountPrepListUnits(); ++i) {
    MapUnit* unit = gPrepUnitList.units[i];
    if (unit->state & kUnitUndeployed) {
      unit->state |= kPrepGreyed | kUnitUndeployed;
    } else {
      unit->state &= ~kPrepGreyed;
    }
    GetMapSpriteTile(UnitMapSpriteId(unit));
  }
  SyncMapSpriteAnimFrame();
}

// Nobody is fixed in link-arena mode or away from a story node, so ReorderUnitsForFormation then
// stages the units in plain slot order.
bool IsCharacterFixedInPrep(int character) {
  if (IsLinkArenaMode() || GetChapterNodeKind() != kStoryNode) return false;
  return IsCharacterForcedForChapter(character);
}

int CountFixedPrepUnits() {
  int count = 0;
  ForEachPlayerUnit([&count](MapUnit* unit) {
    if (!IsAbsent(unit) && IsCharacterFixedInPrep(UnitCharacterNumber(unit))) ++count;
  });
  return count;
}

// The scratch needs room for as many records as will be appended, since appending checks no bound.
void BeginUnitReorder(MapUnit* scratch) { sUnitReorder = {scratch, scratch, 1}; }

void AppendUnitToReorder(const MapUnit* unit) {
  std::memcpy(sUnitReorder.write, unit, sizeof(MapUnit));
  sUnitReorder.write->id = sUnitReorder.nextId++;
  ++sUnitReorder.write;
}

void CommitUnitReorder() {
  // Wiping comes first so that slots past the last staged record end up empty. The staged copies
  // are by now the sole source, so a unit that was not appended is lost here.
  for (int id = kFirstPlayerId; id <= kPlayerRecordCount; ++id) WipeUnitRecord(UnitBySlot(id));
  const int written = static_cast<int>(sUnitReorder.write - sUnitReorder.start);
  for (int i = 0; i < written; ++i)
    CopyUnitRecordKeepId(&sUnitReorder.start[i], UnitBySlot(kFirstPlayerId + i));
}

void ReorderUnitsForFormation() {
  const int limit = CountChapterPlayerUnits();
  BeginUnitReorder(sReorderScratch);
  // First pass: clears the lock bit on all units, absent ones included, and stages the fixed
  // characters. A return inside the visitor skips that unit, not the walk.
  ForEachPlayerUnit([](MapUnit* unit) {
    unit->state &= ~kUnitLocked;
    if (IsAbsent(unit)) return;
    if (IsOutOfPreparations(unit)) {
      unit->state = kPrepLeftOutState;
    } else if (IsCharacterFixedInPrep(UnitCharacterNumber(unit))) {
      AppendUnitToReorder(unit);
    }
  });
  // Second pass: stages all units the first one did not, among them the absent, whose records the
  // commit would otherwise wipe.
  ForEachPlayerUnit([](MapUnit* unit) {
    if (IsOutOfPreparations(unit)) {
      unit->state = kPrepLeftOutState;
    } else if (!IsAbsent(unit) && IsCharacterFixedInPrep(UnitCharacterNumber(unit))) {
      return;  // already first
    }
    AppendUnitToReorder(unit);
  });
  CommitUnitReorder();
  int placed = 0;
  // Third pass: runs on the new order, and absent or left-out units use up no place. With limit 2
  // and ordinary units A, B and fixed C, the order becomes C, A, B; C and A are deployed and B is
  // not.
  ForEachPlayerUnit([&placed, limit](MapUnit* unit) {
    if (IsAbsent(unit)) return;
    if (IsOutOfPreparations(unit)) {
      unit->state = kPrepLeftOutState;
    } else if (placed++ < limit) {
      unit->state &= ~kUnitUndeployed;
    } else {
      unit->state |= kUnitUndeployed;
    }
  });
}

void ReorderUnitsDeployedFirst() {
  BeginUnitReorder(sReorderScratch);
  ForEachPlayerUnit([](MapUnit* unit) {
    if (IsDeployedAndAlive(unit)) AppendUnitToReorder(unit);
  });
  // The exact opposite of the first test, so each unit is staged once and the fallen survive the
  // commit at the end.
  ForEachPlayerUnit([](MapUnit* unit) {
    if (!IsDeployedAndAlive(unit)) AppendUnitToReorder(unit);
  });
  CommitUnitReorder();
}

void ReorderUnitsDeployedOnly() {
  // Overwrites whatever the shared work buffer held, so nothing there may still be needed.
  BeginUnitReorder(reinterpret_cast<MapUnit*>(SharedWorkBuffer()));
  ForEachPlayerUnit([](MapUnit* unit) {
    if (IsDeployedAndAlive(unit)) AppendUnitToReorder(unit);
  });
  CommitUnitReorder();
}
