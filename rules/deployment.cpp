/*
 * Carries player units across chapter and preparation boundaries and decides where they stand.
 * Before a reset, the undeployed and gone bits are copied into kept bits and, if a formation was
 * made, positions go into a list keyed by character; restoring runs the same reset and then puts
 * both back. Placement takes tiles from the chapter's unit definitions, except for units with a
 * fixed start. Throughout, an x of 255 means off the map, whatever y holds.
 */
#include "rules/deployment.h"

#include "engine/core/play_state.h"
#include "events/event_triggers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/event_unit_movement.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/unit_list.h"

namespace {

constexpr uint8_t kOffMap = 255;
constexpr int kWarpBlocked = 255;
constexpr uint8_t kDefinitionAutoLevelByte = 0x01;

bool HasFixedStart(const MapUnit* unit) { return UnitAbilities(unit) & kAbilityLord; }

void PlaceOnFixedStart(MapUnit* unit) {
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  if (!chapter) return;
  unit->x = chapter->startX;
  unit->y = chapter->startY;
}

void DefinitionDestination(const UnitDefinition* definition, int* x, int* y) {
  GetUnitDefinitionDestination(definition, x, y, 0);
}

// Whether a counted player unit stands on the tile.
bool IsStartTaken(int x, int y) {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (unit && !(unit->state & kUnitsAbsentMask) && unit->x == x && unit->y == y) return true;
  }
  return false;
}

// Changes just the character, the class and one bit of the entry, so the rest of the definition
// stays as the list had it.
void FillDefinition(UnitDefinition* definition, const MapUnit* unit) {
  definition->character = static_cast<uint8_t>(UnitCharacterNumber(unit));
  definition->unitClass = static_cast<uint8_t>(UnitClassNumber(unit));
  definition->word[0] &= static_cast<uint8_t>(~kDefinitionAutoLevelByte);
}

}  // namespace

SavedUnitPosition* SavedUnitPositions() {
  return ConsoleAddress<SavedUnitPosition>(kSavedUnitPositionsAddress);
}

// Both kinds of saving must come before the reset, which masks the state word and sets every x to
// 255.
void SaveDeploymentFlags() {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    // Old kept bits are dropped first; otherwise a unit that sat out earlier but is deployed now
    // would come back undeployed.
    uint32_t state = unit->state & ~(kUnitKeptUndeployed | kUnitKeptGone);
    if (state & kUnitUndeployed) state |= kUnitKeptUndeployed;
    if (state & kUnitGone) state |= kUnitKeptGone;
    unit->state = state;
  }
  if (gPlayState.flags & kPlayFlagFormationMade) SaveUnitPositions();
  ResetPlayerUnitsBetweenChapters();
}

// A flagged unit that died keeps its record and loses just the flag; a flagged unit still alive is
// wiped.
void ResetFlaggedUnits() {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit || !(unit->state & kUnitRemovedAfterDeployment)) continue;
    if (unit->state & kUnitDead) {
      unit->state &= ~kUnitRemovedAfterDeployment;
    } else {
      WipeUnitRecord(unit);
    }
  }
}

void RestorePlayerUnitsAfterDeployment() {
  ResetPlayerUnitsBetweenChapters();
  ResetFlaggedUnits();
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    // Every unit comes out hidden here; RefreshDeployedUnits later reveals those that take part.
    uint32_t state = (unit->state & ~(kUnitGone | kUnitUndeployed | kUnitHidden)) | kUnitHidden;
    if (state & kUnitKeptUndeployed) state |= kUnitUndeployed;
    if (state & kUnitKeptGone) state |= kUnitGone;
    unit->state = state;
  }
  // Must come last: the reset has put every x at 255, and the saved list overrides the undeployed
  // bit set from the kept bits above.
  if (gPlayState.flags & kPlayFlagFormationMade) RestoreUnitPositions();
}

void HideAllPlayerUnits() {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    if (UnitClassNumber(unit) == kTemporaryUnitClass) {
      WipeUnitRecord(unit);
    } else {
      // Only hidden is added: the undeployed bit the chapter start has just
      // restored must survive, or a unit that sat out would be deployed.
      unit->state |= kUnitHidden;
    }
  }
  for (int id = kSideOther + 1; id <= kLastEnemyId; ++id) {
    if (MapUnit* unit = UnitBySlot(id)) WipeUnitRecord(unit);
  }
  // The maps and sprites are rebuilt after the loops because units were hidden or wiped without
  // touching them.
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

void ResetPlayerUnitsBetweenChapters() {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    unit->hp = static_cast<int8_t>(UnitMaxHp(unit));
    ApplyUnitStatus(unit, 0);
    unit->status &= 0x00FF;  // the torch and the timed effects end too
    unit->x = kOffMap;
    unit->state = (unit->state & kPreparationsKeptState) | kUnitHidden;
    unit->rescue = 0;
  }
  RefreshUnitAndFogMaps();
  MoveUnitEndAll();
}

// Entries are packed in id order and do not record the id: units in slots 1, 4 and 9 fill entries
// 0 to 2, and entry 3 gets the end mark. Restoring therefore looks units up by character, and the
// buffer needs room for one entry more than there are player slots.
void SaveUnitPositions() {
  SavedUnitPosition* entry = SavedUnitPositions();
  for (int id = 1; id <= kSideLastSlot; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    entry->character = static_cast<uint8_t>(UnitCharacterNumber(unit));
    entry->x = unit->x;
    entry->y = unit->y;
    ++entry;  // the fourth byte keeps what it held
  }
  entry->character = 0;
}

void RestoreUnitPositions() {
  // The list holds at most one entry per player id; a list without its end
  // is read no further than that.
  const SavedUnitPosition* list = SavedUnitPositions();
  for (int n = 0; n < kSideLastSlot && list[n].character != 0; ++n) {
    MapUnit* unit = FindUnitByCharacter(list[n].character);
    if (!unit) continue;
    unit->x = list[n].x;
    unit->y = list[n].y;
    // A unit saved off the map has x 255, which has bit 7 set, so it returns undeployed; one saved
    // at x 12 returns deployed. Units missing from the list keep their state.
    if (list[n].x & 0x80) {
      unit->state |= kUnitUndeployed;
    } else {
      unit->state &= ~kUnitUndeployed;
    }
  }
}

// A null list counts as 0, which also keeps callers from reading any entry.
int CountChapterPlayerUnits() {
  const UnitDefinition* list = ChapterUnitGroup();
  int count = 0;
  while (list && count < kChapterPlayerUnitsMax && list[count].character != 0) ++count;
  // Only 63 player units exist to take entries; a list without an end
  // within them is read no further.
  if (count == kChapterPlayerUnitsMax && list[count].character != 0) {
    LogWarning("chapter %d: player-unit list has no end within %d entries", gPlayState.chapter, count);
  }
  return count;
}

// Hands out definition entries in id order. With two entries and three ordinary units, the first
// two take entries 0 and 1, and the third finds next at 2 and goes off the map.
void AssignStartingPositions() {
  const UnitDefinition* list = ChapterUnitGroup();
  const int count = CountChapterPlayerUnits();
  int next = 0;
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    if (next >= count) {
      unit->x = kOffMap;
    } else if (!(unit->state & kUnitsWithoutStartMask)) {
      // A fixed start uses up no entry, so the next ordinary unit still gets the one at next.
      if (HasFixedStart(unit)) {
        PlaceOnFixedStart(unit);
      } else {
        int x = 0;
        int y = 0;
        DefinitionDestination(&list[next++], &x, &y);
        unit->x = static_cast<uint8_t>(x);
        unit->y = static_cast<uint8_t>(y);
      }
    }
  }
}

// Takes the first listed tile that no counted unit stands on. If all are taken, the unit's
// position is left unchanged, so one that was off the map stays there.
void GiveFreeStartingPosition(MapUnit* unit) {
  if (HasFixedStart(unit)) {
    PlaceOnFixedStart(unit);
    return;
  }
  const UnitDefinition* list = ChapterUnitGroup();
  const int count = CountChapterPlayerUnits();
  for (int n = 0; n < count; ++n) {
    int x = 0;
    int y = 0;
    DefinitionDestination(&list[n], &x, &y);
    if (IsStartTaken(x, y)) continue;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    return;
  }
}

// Brings position and visibility into line with the deployment bits. Units are handled in id
// order, so a lower id gets the earlier free tile; one that already has a place keeps it. Dead
// units are left untouched.
void RefreshDeployedUnits() {
  for (int id = 1; id <= kSideLastSlot; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit || (unit->state & kUnitDead)) continue;
    if (unit->state & (kUnitUndeployed | kUnitGone)) {
      unit->x = kOffMap;
      unit->state |= kUnitHidden;
      continue;
    }
    unit->state &= ~kUnitHidden;
    if (!(gMapScreenState.flags & kMapFlagLinkArena) && unit->x == kOffMap) GiveFreeStartingPosition(unit);
  }
}

// The list is both input and output: its existing end mark limits how many units fit. With five
// entries and three units, entries 0 to 2 are filled and entry 3 becomes the new end.
void ListDeployableUnitsLordFirst(UnitDefinition* list) {
  int filled = 0;
  MapUnit* leader = FindUnitByCharacter(GetPartyLeaderCharacter());
  if (leader && !(leader->state & kUnitUndeployed) && list[0].character != 0)
    FillDefinition(&list[filled++], leader);
  for (int id = 1; id <= kSideLastSlot; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (!unit || unit == leader || (unit->state & kUnitsAbsentMask)) continue;
    // Stops at the old end before writing, so the end mark written after the loop lands on it at
    // the latest.
    if (list[filled].character == 0) break;
    FillDefinition(&list[filled++], unit);
  }
  list[filled].character = 0;
}

// Leaves 0 in the movement map where the target may land and 255 elsewhere. The range is centred
// on the target but its reach comes from the user's staff range.
void BuildWarpDestinationArea(const MapUnit* user, const MapUnit* target) {
  FillMapGrid(gBattleMapGrids.MovementMap, kWarpBlocked);
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  MapAddInBoundedRange(target->x, target->y, 1, UnitStaffRange(user));
  const bool fog = gPlayState.fogVision != 0;
  for (int y = 0; y < gBattleMapGrids.height; ++y) {
    for (int x = 0; x < gBattleMapGrids.width; ++x) {
      if (gBattleMapGrids.RangeMap[y][x] == 0) continue;
      // Terrain is tested for the target, since it is the one that lands. Occupied tiles are
      // refused, and under fog so are tiles whose fog value is 0.
      const bool open = CanUnitEnterTerrain(target, gBattleMapGrids.TerrainMap[y][x]) &&
                        gBattleMapGrids.UnitMap[y][x] == 0 && !(fog && gBattleMapGrids.FogMap[y][x] == 0);
      gBattleMapGrids.MovementMap[y][x] = open ? 0 : kWarpBlocked;
    }
  }
  // The bounds test matters because an off-map user has x 255, which would index outside the grid.
  if (user->x < gBattleMapGrids.width && user->y < gBattleMapGrids.height) {
    gBattleMapGrids.MovementMap[user->y][user->x] = kWarpBlocked;
  }
}
