#include "rules/deployment.h"

#include "engine/core/play_state.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/map_sprites.h"
#include "rules/move_unit.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSideSpan = 63;
constexpr int kLastNonFourthId = 191;

MapUnit* PlayerUnitInUse(int id) {
  MapUnit* unit = UnitBySlot(id);
  return unit && unit->character ? unit : nullptr;
}

}  // namespace

SavedUnitPosition* SavedUnitPositions() {
  return ConsoleAddress<SavedUnitPosition>(kSavedUnitPositionsAddress);
}

void SaveDeploymentFlags() {
  for (int id = 1; id <= kSideSpan; ++id) {
    MapUnit* unit = PlayerUnitInUse(id);
    if (!unit) continue;
    uint32_t state = unit->state & ~(kUnitKeptUndeployed | kUnitKeptGone);
    if (state & kUnitUndeployed) state |= kUnitKeptUndeployed;
    if (state & kUnitGone) state |= kUnitKeptGone;
    unit->state = state;
  }
  if (gPlayState.flags & kPlayFlagFormationMade) SaveUnitPositions();
  ResetPlayerUnitsForPreparations();
}

void ResetFlaggedUnits() {
  for (int id = 1; id <= kSideSpan; ++id) {
    MapUnit* unit = PlayerUnitInUse(id);
    if (!unit || !(unit->state & kUnitRemovedAfterDeployment)) continue;
    if (unit->state & kUnitDead) {
      unit->state &= ~kUnitRemovedAfterDeployment;
    } else {
      WipeUnitRecord(unit);
    }
  }
}

void RestorePlayerUnitsAfterDeployment() {
  ResetPlayerUnitsForPreparations();
  ResetFlaggedUnits();
  for (int id = 1; id <= kSideSpan; ++id) {
    MapUnit* unit = PlayerUnitInUse(id);
    if (!unit) continue;
    uint32_t state = (unit->state & ~(kUnitGone | kUnitUndeployed | kUnitHidden)) | kUnitHidden;
    if (state & kUnitKeptUndeployed) state |= kUnitUndeployed;
    if (state & kUnitKeptGone) state |= kUnitGone;
    unit->state = state;
  }
  if (gPlayState.flags & kPlayFlagFormationMade) RestoreUnitPositions();
}

void HideAllPlayerUnits() {
  for (int id = 1; id <= kSideSpan; ++id) {
    MapUnit* unit = PlayerUnitInUse(id);
    if (!unit) continue;
    if (UnitClassNumber(unit) == kTemporaryUnitClass) {
      WipeUnitRecord(unit);
    } else {
      unit->state = kUnitHidden;
    }
  }
  for (int id = kSideOther + 1; id <= kLastNonFourthId; ++id) {
    if (MapUnit* unit = UnitBySlot(id)) WipeUnitRecord(unit);
  }
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

// NOT BUILT YET: the preparations reset of the map-state services, exactly
// as those services describe it.
void ResetPlayerUnitsForPreparations() {
  for (int id = 1; id <= kSideSpan; ++id) {
    MapUnit* unit = PlayerUnitInUse(id);
    if (!unit) continue;
    unit->hp = static_cast<int8_t>(UnitMaxHp(unit));
    unit->status &= 0xF000;  // status kind, turns and torch
    unit->x = 255;
    unit->state = (unit->state & kPreparationsKeptState) | kUnitHidden;
    unit->rescue = 0;
  }
  RefreshUnitAndFogMaps();
  MoveUnitEndAll();
}

// NOT BUILT YET: the position list of the map-state services, exactly as
// those services describe it.
void SaveUnitPositions() {
  SavedUnitPosition* entry = SavedUnitPositions();
  for (int id = 1; id <= kSideSpan; ++id) {
    const MapUnit* unit = PlayerUnitInUse(id);
    if (!unit) continue;
    *entry++ = {static_cast<uint8_t>(UnitCharacterNumber(unit)), unit->x, unit->y, 0};
  }
  entry->character = 0;
}

void RestoreUnitPositions() {
  // The list holds at most one entry per player id; a list without its end
  // is read no further than that.
  const SavedUnitPosition* list = SavedUnitPositions();
  for (int n = 0; n < kSideSpan && list[n].character != 0; ++n) {
    const SavedUnitPosition* entry = &list[n];
    for (int id = 1; id <= kSideSpan; ++id) {
      MapUnit* unit = PlayerUnitInUse(id);
      if (!unit || UnitCharacterNumber(unit) != entry->character) continue;
      unit->x = entry->x;
      unit->y = entry->y;
      if (entry->x & 0x80) {
        unit->state |= kUnitUndeployed;
      } else {
        unit->state &= ~kUnitUndeployed;
      }
      break;
    }
  }
}
