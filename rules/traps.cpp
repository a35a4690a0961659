/*
 * Keeps gTrapList, a packed array of map things that are not units, and runs what its entries do.
 * Chapter records, map scans and the Add functions fill it; lookups, timers and hazards walk it up
 * to the first entry of kind 0. Timed hazards run through kTrapPhaseScript: countdowns and victim
 * lists first, then the blocking animation, then the countdown reset and end checks. Traps that
 * are stepped on go through TriggerTrapEffect, which removes the entry, hands over an item or
 * starts kStepTrapScript to show and apply the damage. Removing an entry moves the later ones, so
 * TrapEntry pointers and list indices hold only until the next removal.
 */
#include "rules/traps.h"

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_player.h"
#include "engine/text/messages.h"
#include "events/event_flags.h"
#include "events/event_triggers.h"
#include "mapplay/anims/trap_damage_anims.h"
#include "mapplay/anims/trap_map_effects.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/windows/map_popups.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/phase_start_effects.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_actions.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

// Live entries sit together at the front and the first kind 0 ends the list. AddTrap and
// RemoveTrap keep this up, and a gap in the middle would hide everything behind it from the loops.
EWRAM_DATA TrapEntry gTrapList[kTrapListSize];

namespace {

// Data bytes, counted from byte 3 of the record.
constexpr int kData3 = 0;
// Only copied into the countdown when a hazard is added; after each firing the countdown restarts
// from kInterval instead.
constexpr int kFirstDelay = 1;  // byte 4
constexpr int kInterval = 2;    // byte 5
constexpr int kCountdown = 3;   // byte 6; a blocker's turns left
// Copied from the constants below when a hazard is added, so a firing hazard reads its damage from
// its own entry.
constexpr int kDamage = 4;      // byte 7

constexpr int kTileHazardDamage = 10;
constexpr int kLineHazardDamage = 3;
constexpr int kColumnHazardDamage = 10;
constexpr int kSnagHp = 20;
constexpr int kBlockerTurns = 3;
constexpr int kTerrainOfUnitOnObject = 34;
constexpr int kTrapDefeatCause = 3;

// Used for slots 1 to 63 only. The check on slots 0x81 to 0xBF tests kUnitDead alone, so an
// undeployed or gone unit there still counts as left.
constexpr uint32_t kUnitsNotAvailable = kUnitDead | kUnitUndeployed | kUnitGone;
constexpr int kFlagTrapPhaseEvent = 101;
constexpr int kFlagNoEnemyLeft = 6;

// The steps of a line hazard by its direction: left, right, down, up.
constexpr int kLineDx[] = {-1, 1, 0, 0};
constexpr int kLineDy[] = {0, 0, 1, -1};
// Effect ids in the same order as kLineDx and kLineDy. The three tables are indexed by Direction
// and must change together.
constexpr int kLineEffect[] = {102, 103, 101, 100};
constexpr int kLineLength = 3;
constexpr int kTileHazardEffect = 4;
constexpr int kColumnHazardEffect = 7;

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// Gives 0, no unit, off the map too, so a line hazard near the edge can step past it without
// reading outside the grid.
int UnitIdAt(int x, int y) { return OnMap(x, y) ? gBattleMapGrids.UnitMap[y][x] : 0; }

void SetTerrain(int x, int y, int terrain) {
  if (OnMap(x, y)) gBattleMapGrids.TerrainMap[y][x] = static_cast<uint8_t>(terrain);
}

// Only these three kinds use data[3] as a countdown in the trap phase. Blockers store their turns
// in the same byte but are counted down by TickTrapTimers.
bool IsHazard(const TrapEntry& entry) {
  return entry.kind == kTrapTileHazard || entry.kind == kTrapLineHazard || entry.kind == kTrapColumnHazard;
}

// The callback must not remove entries: the next one would slide into the current place and be
// skipped. Loops that remove walk by index instead.
template <typename F>
void ForEachTrap(F f) {
  for (TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) return;
    f(entry);
  }
}

// The mask keeps the index inside the four-entry tables whatever byte a record holds; 5 becomes 1,
// right.
int Direction(const TrapEntry& entry) { return entry.data[kData3] & 3; }

// The candidates a firing hazard hits: each (x, y, unit) with a unit on it.
template <typename F>
void ForEachHazardVictim(const TrapEntry& entry, F f) {
  switch (entry.kind) {
    case kTrapTileHazard:
      if (const int id = UnitIdAt(entry.x, entry.y)) f(entry.x, entry.y, id);
      break;
    case kTrapLineHazard:
      // Starts at 1, so the hazard's own tile is not hit. From (5, 5) with direction 2 it checks
      // (5, 6), (5, 7) and (5, 8), and a unit on the first does not shield the others.
      for (int k = 1; k <= kLineLength; ++k) {
        const int x = entry.x + k * kLineDx[Direction(entry)];
        const int y = entry.y + k * kLineDy[Direction(entry)];
        if (const int id = UnitIdAt(x, y)) f(x, y, id);
      }
      break;
    case kTrapColumnHazard:
      for (int y = 0; y < gBattleMapGrids.height; ++y)
        if (const int id = UnitIdAt(entry.x, y)) f(entry.x, y, id);
      break;
  }
}

// True from the countdown in TrapPhaseStart until TrapPhaseEnd restores the interval, so the
// passes in between agree on which hazards fired.
bool HazardFires(const TrapEntry& entry) { return IsHazard(entry) && entry.data[kCountdown] == 0; }

// Steps 1 to 5: countdowns, the enemy-phase grids, the units hit and their
// defeats, and the list the animation plays.
void TrapPhaseStart(Proc*) {
  // Counting comes before the firing test, so a countdown of 1 fires in this phase and an interval
  // of 3 fires on every third phase.
  ForEachTrap([](TrapEntry& entry) {
    if (IsHazard(entry)) --entry.data[kCountdown];
  });
  RefreshUnitAndFogMapsAsPhase(kSideEnemy);

  // This first list holds only positions, unit ids and damage, for RecordFatalListDamage to go
  // through. A tile hazard is added even when nobody stands on it, with unit id 0.
  BeginTargetCandidates(0, 0);
  ForEachTrap([](TrapEntry& entry) {
    if (!HazardFires(entry)) return;
    if (entry.kind == kTrapTileHazard) {
      AddTargetCandidate(entry.x, entry.y, UnitIdAt(entry.x, entry.y), entry.data[kDamage]);
      return;
    }
    ForEachHazardVictim(entry,
                        [&](int x, int y, int id) { AddTargetCandidate(x, y, id, entry.data[kDamage]); });
  });
  RecordFatalListDamage(kTrapDefeatCause);

  // The list is started again for the animation, because it now also needs effect entries. Those
  // have unit id 0 and carry an effect id where a victim's entry carries damage; each hazard's
  // effect goes in ahead of its victims.
  BeginTargetCandidates(0, 0);
  ForEachTrap([](TrapEntry& entry) {
    if (!HazardFires(entry)) return;
    bool anyone = false;
    ForEachHazardVictim(entry, [&](int, int, int) { anyone = true; });
    switch (entry.kind) {
      case kTrapTileHazard:
        if (anyone) AddTargetCandidate(entry.x, entry.y, 0, kTileHazardEffect);
        break;
      case kTrapLineHazard:
        if (anyone) AddTargetCandidate(entry.x, entry.y, 0, kLineEffect[Direction(entry)]);
        break;
      // Unlike the other two kinds, a column hazard shows its effect even when it hits nobody.
      case kTrapColumnHazard: AddTargetCandidate(entry.x, 0, 0, kColumnHazardEffect); break;
    }
    ForEachHazardVictim(entry,
                        [&](int x, int y, int id) { AddTargetCandidate(x, y, id, entry.data[kDamage]); });
  });
}

// A unit counts only if it has none of the given state bits; empty slots and slots without a
// character are passed over.
bool AnyUnitWithout(int first, int last, uint32_t states) {
  for (int id = first; id <= last; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & states)) return true;
  }
  return false;
}

// Steps 7 to 9: hazards that fired wait their interval again, the grids are
// rebuilt and the chapter's end conditions are looked at.
void TrapPhaseEnd(Proc*) {
  // Must come after the animation and before the next trap phase: a countdown left at 0 would wrap
  // to 255 at the next decrement.
  ForEachTrap([](TrapEntry& entry) {
    if (HazardFires(entry)) entry.data[kCountdown] = entry.data[kInterval];
  });
  RefreshUnitAndFogMaps();
  // Starts the event when its flag is set, or when no unit in slots 1 to 63 is still available.
  if (EventFlagIsSet(kFlagTrapPhaseEvent) || !AnyUnitWithout(1, 63, kUnitsNotAvailable))
    StartFixedEventDirect();
  if (!AnyUnitWithout(0x81, 0xBF, kUnitDead)) RaiseEventFlag(kFlagNoEnemyLeft);
}

}  // namespace

// The middle step blocks, so TrapPhaseEnd sees the units as the animation left them.
const ProcCommand kTrapPhaseScript[] = {
    ProcCmdCall(TrapPhaseStart),
    ProcCmdStartChildBlocking(kTimedTrapProcScript),
    ProcCmdCall(TrapPhaseEnd),
    ProcCmdEnd(),
};

void StartTrapPhase(Proc* parent) { ProcSpawnBlocking(kTrapPhaseScript, parent); }

// An index outside the list gives null, but an index past the end marker still gives an entry, one
// of kind 0.
TrapEntry* GetTrapEntry(int n) { return n >= 0 && n < kTrapListSize ? &gTrapList[n] : nullptr; }

// Clears only the kinds; the other bytes stay until a new entry overwrites them.
void ClearTrapList() {
  for (TrapEntry& entry : gTrapList) entry.kind = kTrapEnd;
}

// Writes only the first data byte. The other four keep what the slot last held, so a kind that
// reads them has to set them through the returned pointer.
TrapEntry* AddTrap(int x, int y, int kind, int data) {
  for (TrapEntry& entry : gTrapList) {
    if (entry.kind != kTrapEnd) continue;
    entry.x = static_cast<uint8_t>(x);
    entry.y = static_cast<uint8_t>(y);
    entry.kind = static_cast<uint8_t>(kind);
    entry.data[kData3] = static_cast<uint8_t>(data);
    return &entry;
  }
  return nullptr;  // the list is full: the new entry is dropped
}

// The parameters are named after record bytes. Byte 6, the countdown, has none because it starts
// equal to d4: delay 2 and interval 5 fire on the second phase, then on every fifth.
TrapEntry* AddTrapFull(int x, int y, int kind, int d3, int d4, int d5, int d7) {
  TrapEntry* entry = AddTrap(x, y, kind, d3);
  if (!entry) return nullptr;
  entry->data[kFirstDelay] = static_cast<uint8_t>(d4);
  entry->data[kInterval] = static_cast<uint8_t>(d5);
  entry->data[kCountdown] = static_cast<uint8_t>(d4);
  entry->data[kDamage] = static_cast<uint8_t>(d7);
  return entry;
}

void AddTileHazard(int x, int y, int delay, int interval) {
  AddTrapFull(x, y, kTrapTileHazard, 0, delay, interval, kTileHazardDamage);
}
void AddLineHazard(int x, int y, int direction, int delay, int interval) {
  AddTrapFull(x, y, kTrapLineHazard, direction, delay, interval, kLineHazardDamage);
}
// Row 0 is only a filler, since a column hazard hits every row of its x.
void AddColumnHazard(int x, int delay, int interval) {
  AddTrapFull(x, 0, kTrapColumnHazard, 0, delay, interval, kColumnHazardDamage);
}
void AddMapObject(int x, int y) { AddTrap(x, y, kTrapMapObject, 0); }
void AddValueObject(int x, int y, int value) { AddTrap(x, y, kTrapValueObject, value); }

namespace {

// A mounted unit names its ballista by its place in the list: when an
// earlier entry goes, the ballista moves forward and so must the name.
void FollowBallistasPastRemovedEntry(int removed) {
  // With entry 2 removed, a rider of entry 5 is changed to 4 and a rider of entry 1 keeps its
  // number. Without this, riders would name the wrong entry after the shift.
  for (int id = 1; id < 256; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (unit && (unit->state & kUnitOnBallista) && unit->ballistaEntry > removed &&
        unit->ballistaEntry < kTrapListSize)
      --unit->ballistaEntry;
  }
}

}  // namespace

// Closes the gap by copying each later entry one place forward, stopping once the end marker has
// moved. Afterwards the caller's pointer names the following entry, so anything needed from the
// removed one must be read first.
void RemoveTrap(TrapEntry* entry) {
  if (!entry) return;
  // Taken before the loop, which advances entry and would lose the removed index.
  FollowBallistasPastRemovedEntry(static_cast<int>(entry - gTrapList));
  TrapEntry* last = &gTrapList[kTrapListSize - 1];
  for (; entry < last; ++entry) {
    const bool movedEnd = entry[1].kind == kTrapEnd;
    entry[0] = entry[1];
    if (movedEnd) return;
  }
  last->kind = kTrapEnd;  // a full list gains its end marker
}

// The marker has no place on the map, so its position is 0, 0 and the id sits in the first data
// byte.
void AddMapChangeMarker(int id) { AddTrap(0, 0, kTrapMapChange, id); }

void RemoveMapChangeMarker(int id) {
  for (int n = 0; n < kTrapListSize && gTrapList[n].kind != kTrapEnd; ++n) {
    TrapEntry& entry = gTrapList[n];
    // After a removal the walk goes on past the entry that moved into place.
    if (entry.kind == kTrapMapChange && entry.data[kData3] == static_cast<uint8_t>(id)) RemoveTrap(&entry);
  }
}

// Ids are compared as the stored byte, so only their low eight bits count.
bool HasMapChangeMarker(int id) {
  bool found = false;
  ForEachTrap([&](TrapEntry& entry) {
    if (entry.kind == kTrapMapChange && entry.data[kData3] == static_cast<uint8_t>(id)) found = true;
  });
  return found;
}

// Applies the changes in list order, so where two touch the same tile the one marked later is
// applied last.
void ApplyMapChangeMarkers() {
  ForEachTrap([](TrapEntry& entry) {
    if (entry.kind == kTrapMapChange) ApplyMapChange(entry.data[kData3]);
  });
}

// The terrain is set to 0 only once an entry exists. With a full list the tile stays as it was,
// because nothing would be there to restore it later.
void AddBlocker(int x, int y) {
  TrapEntry* entry = AddTrap(x, y, kTrapBlocker, TerrainAt(x, y));
  if (!entry) return;
  entry->data[kCountdown] = kBlockerTurns;
  SetTerrain(x, y, 0);
}

// The terrain is worked out again from the tile's metatile, not from the id AddBlocker stored. It
// is set before the removal, after which entry names another trap.
void RestoreTerrainAtMapChange(TrapEntry* entry) {
  SetTerrain(entry->x, entry->y, TerrainAtMetatile(entry->x, entry->y));
  RemoveTrap(entry);
}

// Puts the terrain back but keeps the entries, so ClearTerrainAtBlockers can block the same tiles
// again.
void RestoreTerrainAtBlockers() {
  ForEachTrap([](TrapEntry& entry) {
    if (entry.kind == kTrapBlocker) SetTerrain(entry.x, entry.y, TerrainAtMetatile(entry.x, entry.y));
  });
}

void ClearTerrainAtBlockers() {
  ForEachTrap([](TrapEntry& entry) {
    if (entry.kind == kTrapBlocker) SetTerrain(entry.x, entry.y, 0);
  });
}

// For a wall covering rows 4 to 6, a lookup at row 6 climbs to row 4, where SetWallAndSnagHp put
// the entry. If several entries share a tile, the first in the list wins whatever its kind; use
// FindTrapOfKindAt when the kind matters.
TrapEntry* GetTrapAt(int x, int y) {
  // Walls keep one entry, at their top cell.
  if (TerrainAt(x, y) == kTerrainWall)
    while (y > 0 && TerrainAt(x, y - 1) == kTerrainWall) --y;
  TrapEntry* found = nullptr;
  for (TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) break;
    if (entry.x == x && entry.y == y) {
      found = &entry;
      break;
    }
  }
  return found;
}

TrapEntry* FindTrapOfKindAt(int x, int y, int kind) {
  for (TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) break;
    if (entry.x == x && entry.y == y && entry.kind == kind) return &entry;
  }
  return nullptr;
}

// The byte means something different for each kind, such as a wall's HP or a change id, so callers
// need to know what stands there.
int GetMapChangeAtWithWalls(int x, int y) {
  const TrapEntry* entry = GetTrapAt(x, y);
  return entry ? entry->data[kData3] : 0;
}

int BallistaEntryDataByte(int n) {
  const TrapEntry* entry = GetTrapEntry(n);
  return entry ? entry->data[kData3] : 0;
}

namespace {

// Chapter trap record kinds; the others are skipped.
constexpr int kRecordBallista = 1;
constexpr int kRecordTileHazard = 4;
constexpr int kRecordLineHazard = 5;
constexpr int kRecordColumnHazard = 7;
constexpr int kRecordMapObject = 8;
constexpr int kRecordValueObject = 9;
constexpr int kRecordHiddenTile = 11;
constexpr int kRecordTimedObject = 12;
constexpr int kRecordSize = 6;

// A kind-12 entry fills seven bytes: its running counter starts at 1.
void AddTimedObject(const uint8_t* r) {
  TrapEntry* entry = AddTrap(r[1], r[2], kTrapTimedObject, r[3]);
  if (!entry) return;
  entry->data[kFirstDelay] = r[4];
  entry->data[kInterval] = 1;
  entry->data[kCountdown] = r[5];
}

void AddBallistaFromRecord(const uint8_t* r) {
  TrapEntry* entry = AddTrap(r[1], r[2], kTrapBallista, r[3]);
  if (!entry) return;
  entry->data[kInterval] = 0;  // no rider
  // Keeps the high byte of the full item value: 0x0538 would give 5. The item's own byte stays in
  // the first data byte.
  entry->data[kCountdown] = static_cast<uint8_t>(ItemWithFullUses(r[3]) >> 8);
}

}  // namespace

// Records are six bytes each and a kind of 0 ends them. Unknown kinds are stepped over, and hazard
// damage comes from the constants, not from the record.
void LoadTrapsFromData(const uint8_t* records) {
  if (!records) return;
  for (const uint8_t* r = records; r[0] != kTrapEnd; r += kRecordSize) {
    switch (r[0]) {
      case kRecordBallista: AddBallistaFromRecord(r); break;
      case kRecordTileHazard:
        AddTrapFull(r[1], r[2], kTrapTileHazard, 0, r[4], r[5], kTileHazardDamage);
        break;
      case kRecordLineHazard:
        AddTrapFull(r[1], r[2], kTrapLineHazard, r[3], r[4], r[5], kLineHazardDamage);
        break;
      case kRecordColumnHazard:
        // The hazard ignores the record's row, while the second entry uses it.
        AddTrapFull(r[1], 0, kTrapColumnHazard, 0, r[4], r[5], kColumnHazardDamage);
        // The record's row also describes a transformation tile: both
        // entries come from the one record.
        AddTimedObject(r);
        break;
      case kRecordTimedObject: AddTimedObject(r); break;
      case kRecordMapObject: AddTrap(r[1], r[2], kTrapMapObject, 0); break;
      case kRecordValueObject: AddTrap(r[1], r[2], kTrapValueObject, r[3]); break;
      case kRecordHiddenTile: AddTrap(r[1], r[2], kTrapHiddenTile, 0); break;
      default: break;
    }
  }
}

// Both calls append and neither clears the list, so entries already there stay ahead of the new
// ones.
void LoadChapterTraps() {
  LoadTrapsFromData(GetChapterTrapList());
  LoadTrapsFromData(GetChapterHardModeTrapList());
}

// A vertical run of wall cells gets one entry at its top cell, so its cells share one HP value;
// each snag cell gets its own. The HP is kept in the first data byte.
void SetWallAndSnagHp() {
  const int wallHp = GetChapterInfo(gPlayState.chapter)->wallHp;
  uint8_t** terrain = gBattleMapGrids.TerrainMap;
  for (int y = gBattleMapGrids.height - 1; y >= 0; --y) {
    for (int x = gBattleMapGrids.width - 1; x >= 0; --x) {
      if (terrain[y][x] == kTerrainWall && terrain[y - 1][x] != kTerrainWall)
        AddTrap(x, y, kTrapWall, wallHp);
      if (terrain[y][x] == kTerrainSnag) AddTrap(x, y, kTrapWall, kSnagHp);
    }
  }
}

// Lights count down in the first data byte, blockers in data[3]. A blocker added with 3 turns gets
// its terrain back on the third call. The index advances only when nothing was removed, so the
// entry that slid into place is still counted on this call.
void TickTrapTimers() {
  for (int n = 0; n < kTrapListSize && gTrapList[n].kind != kTrapEnd;) {
    TrapEntry& entry = gTrapList[n];
    if (entry.kind == kTrapLight && --entry.data[kData3] == 0) {
      RemoveTrap(&entry);
      continue;  // the entry that moved into place is next
    }
    if (entry.kind == kTrapBlocker && --entry.data[kCountdown] == 0) {
      RestoreTerrainAtMapChange(&entry);
      continue;
    }
    ++n;
  }
}

// Units marked as standing on terrain 34 whose tile has changed lose that mark and the hidden
// state, and get kUnitFogSeen. The states are settled before the grids and sprites are refreshed.
void RefreshUnitsAfterMapChange() {
  for (int id = 1; id < 0xC0; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || !(unit->state & kUnitOnTerrain34)) continue;
    if (TerrainAt(unit->x, unit->y) != kTerrainOfUnitOnObject)
      unit->state = (unit->state & ~(kUnitHidden | kUnitOnTerrain34 | kUnitFogSeen)) | kUnitFogSeen;
  }
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

namespace {

constexpr uint32_t kAbilityCanto = 0x2;
constexpr uint32_t kAbilityTrapImmune = 0x4;
constexpr uint32_t kAbilityTrapCollector = 0x2000000;
constexpr uint32_t kUnitCantoDone = 0x40;
constexpr int kTrapRemovedSound = 177;
constexpr int kDisarmedMessage = 70;
constexpr int kCollectedMessage = 71;
constexpr int kCollectedItem = 122;
constexpr int kStepTrapDamage = 10;
constexpr int kActionWait = 1;

// A collector with a full inventory counts as immune because it has no slot for the item
// TriggerTrapEffect would give it.
bool IsHiddenTrapImmune(MapUnit* unit) {
  const uint32_t abilities = UnitAbilities(unit);
  if ((abilities & kAbilityTrapCollector) && UnitItemCount(unit) >= kUnitItemSlots) return true;
  return (abilities & kAbilityTrapImmune) != 0;
}

void AnnounceRemovedTrap(Proc* proc, TrapEntry* entry, int message) {
  RemoveTrap(entry);
  if (!SoundEffectsOff()) StartSong(kTrapRemovedSound);
  StartMapNoticeWithIcon(proc, -1, GetMessageText(message));
}

// Lives in the proc's user area. StartStepTrap fills it right after the spawn, and the script
// sleeps before any step reads it.
struct StepTrapState {
  MapUnit* unit;
  int16_t mode;
  int16_t hidden;
};

void StartStepTrap(Proc* parent, MapUnit* unit, int mode, bool hidden) {
  Proc* proc = ProcSpawnBlocking(kStepTrapScript, parent);
  if (!proc) return;
  StepTrapState* state = ProcUserArea<StepTrapState>(proc);
  state->unit = unit;
  state->mode = static_cast<int16_t>(mode);
  // Picks the map effect only; the damage is the same for both trap kinds.
  state->hidden = hidden;
}

int AnyMoveUnitMoving(Proc*) { return MoveUnitIsAnyMoving() ? 1 : 0; }

void StepTrapEffect(Proc* proc) {
  const StepTrapState* state = ProcUserArea<StepTrapState>(proc);
  MapUnit* unit = state->unit;
  // Counted before the damage: the loss stands even if the unit survives
  // through a later change.
  if (unit->hp <= kStepTrapDamage) RecordCharacterLoss(UnitCharacterNumber(unit));
  if (state->hidden)
    StartMapEffectVariantB(proc, unit->x, unit->y);
  else
    StartMapEffectVariantA(proc, unit->x, unit->y);
}

void StepTrapShowDamage(Proc* proc) {
  const StepTrapState* state = ProcUserArea<StepTrapState>(proc);
  // Ends the moving sprites that fit the way the unit arrived, before the damage is displayed.
  // After a move by an item they are all ended and one is made again for the active unit, which is
  // not the unit being hurt. A throw needs nothing here.
  switch (state->mode) {
    case kTrapStepDrop: MoveUnitEnd(MoveUnitFindForUnit(state->unit)); break;
    case kTrapStepItemMove:
      MoveUnitEndAll();
      MoveUnitSpawnForUnit(ActiveUnit());
      MoveUnitFaceDefault();
      break;
    case kTrapStepMove: MoveUnitEndAll(); break;
    default: break;
  }
  gActionData.targetDetail = kStepTrapDamage;
  TrapCriticalDamageDisplay(state->unit, kStepTrapDamage);
}

// Takes the HP from the map unit after the display has played. At 10 HP or less the unit falls,
// and a unit it carries is thrown clear before KillUnit.
void StepTrapApply(Proc* proc) {
  MapUnit* unit = ProcUserArea<StepTrapState>(proc)->unit;
  AddUnitHp(unit, -kStepTrapDamage);
  if (unit->hp < 0) unit->hp = 0;
  if (unit->hp != 0) return;
  // Read before KillUnit, because the defeat record below still needs the number.
  const int character = UnitCharacterNumber(unit);
  if (unit->state & kUnitCarrying) StartThrowCarriedUnit(unit, proc);
  KillUnit(unit);
  MapUnit* active = ActiveUnit();
  // The fallen unit is made active while the defeat is recorded and events run, then the previous
  // active unit is put back.
  SetActiveUnitPointer(unit);
  AddDefeatToCharacterRecord(character, 0, kTrapDefeatCause);
  if (MiscEventPending()) RunMiscEvents();
  SetActiveUnitPointer(active);
}

// Cleans up after a drop that met no trap; when there is one, StepTrapShowDamage ends the moving
// sprite instead.
void SettleLandedUnit(MapUnit* unit) {
  MoveUnitEnd(MoveUnitFindForUnit(unit));
  RenderMapBg3();
  RefreshUnitAndFogMaps();
  SyncMapSpriteAnimFrame();
}

}  // namespace

// Lowers HP in the battle actor, not through the unit pointer; for a stepped-on trap,
// StepTrapApply does that later.
void SetupTrapDamageStrike(MapUnit* unit, int amount, uint32_t fatalFlags) {
  BeginItemEffect(unit, -1);
  int hp = gBattleActor.unit.hp - amount;
  if (hp < 0) hp = 0;
  gBattleActor.unit.hp = static_cast<int8_t>(hp);
  uint32_t& strike = gStrikeList.entries[gStrikeList.cursor % kStrikeListSize];
  // The strike records the HP really lost, not the amount asked for: 7 HP against 10 damage stops
  // at 0 and records 7.
  const int damage = gBattleActor.hpBefore - hp;
  // Replaces only the eight damage bits and keeps the other bits of the strike.
  strike = (strike & ~(0xFFu << kStrikeDamageShift)) | static_cast<uint32_t>(damage & 0xFF)
                                                           << kStrikeDamageShift;
  if (hp == 0) strike |= fatalFlags;
  AppendEndStrike();
}

// Waits until no moving sprite is in motion before the effect starts; the HP is taken only after
// the damage display.
const ProcCommand kStepTrapScript[] = {
    ProcCmdSleep(1),
    ProcCmdRepeatWhile(AnyMoveUnitMoving),
    ProcCmdCall(StepTrapEffect),
    ProcCmdYield(),
    ProcCmdCall(StepTrapShowDamage),
    ProcCmdYield(),
    ProcCmdCall(StepTrapApply),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// Acts on the first entry at the unit's tile. A tile hazard matters only to a unit with
// kAbilityThief, who disarms it. A hidden tile is collected, ignored or sprung depending on
// abilities. A map object always hurts and stays in place.
int TriggerTrapEffect(Proc* proc, MapUnit* unit, int mode) {
  TrapEntry* entry = GetTrapAt(unit->x, unit->y);
  if (!entry) return 0;
  const uint32_t abilities = UnitAbilities(unit);
  int kind = entry->kind;
  if (kind == kTrapTileHazard) {
    if (!(abilities & kAbilityThief)) return 0;
    // The two step object kinds serve here as local codes for disarm and collect; the entry in the
    // list keeps its own kind.
    kind = kTrapStepObjectA;
  } else if (kind == kTrapHiddenTile) {
    if (abilities & kAbilityTrapCollector) {
      if (UnitItemCount(unit) >= kUnitItemSlots) return 0;
      kind = kTrapStepObjectB;
    } else {
      if (abilities & kAbilityTrapImmune) return 0;
      // A hidden trap is used up when sprung. The removal makes entry stale, so the function
      // returns without touching it again.
      RemoveTrap(FindTrapOfKindAt(unit->x, unit->y, kTrapHiddenTile));
      StartStepTrap(proc, unit, mode, true);
      return 0;
    }
  }
  switch (kind) {
    case kTrapStepObjectA: AnnounceRemovedTrap(proc, entry, kDisarmedMessage); break;
    case kTrapStepObjectB:
      AnnounceRemovedTrap(proc, entry, kCollectedMessage);
      GiveItemToUnit(unit, ItemWithFullUses(kCollectedItem));
      break;
    case kTrapMapObject: StartStepTrap(proc, unit, mode, false); break;
    default: break;
  }
  return 0;
}

// Goes on with 1 when the unit is gone, has no HP, may still move, or stands on no trap that
// concerns it. Ballistas are left out by the kind test, as their kind is the lowest.
int CheckTrapAfterMove(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  if (!unit || unit->hp == 0) return 1;
  if ((UnitAbilities(unit) & kAbilityCanto) && !(unit->state & kUnitCantoDone)) {
    // A unit that may still move meets the trap where it finally stops.
    const int action = gActionData.actionId;
    if (action < 1 || action > 3) return 1;
  }
  const TrapEntry* entry = GetTrapAt(unit->x, unit->y);
  if (!entry || entry->kind <= kTrapBallista) return 1;
  if (entry->kind == kTrapHiddenTile && IsHiddenTrapImmune(unit)) return 1;
  // Suspend point and action are set before the save, and the trap is triggered only after it, so
  // the save is made before any damage.
  gActionData.suspendPoint = kSuspendPointAfterAction;
  gActionData.actionId = kActionWait;
  SaveSuspendedGame(kSuspendBlockA);
  if (GetBattleAnimationMode() == 1) RefreshUnitSprites();
  TriggerTrapEffect(proc, unit, kTrapStepMove);
  return 0;
}

namespace {

// The same test as after a move: any kind above a ballista counts, except a hidden tile the unit
// is immune to.
bool LandsOnTrap(MapUnit* unit) {
  const TrapEntry* entry = GetTrapAt(unit->x, unit->y);
  return entry && entry->kind >= kTrapWall && !(entry->kind == kTrapHiddenTile && IsHiddenTrapImmune(unit));
}

}  // namespace

int CheckTrapAfterDrop(Proc* proc, MapUnit* unit) {
  if (LandsOnTrap(unit)) {
    TriggerTrapEffect(proc, unit, kTrapStepDrop);
    return 0;
  }
  SettleLandedUnit(unit);
  return 1;
}

// A throw waits only when there is a trap to meet, as a drop does; the
// thrown unit has no moving sprite to end.
int CheckTrapAfterThrow(Proc* proc, MapUnit* unit) {
  if (!LandsOnTrap(unit)) return 1;
  return TriggerTrapEffect(proc, unit, kTrapStepThrow);
}

// Returns nothing to wait on; if a trap is sprung, its script is a blocking child that holds up
// proc.
void CheckTrapUnderTarget(Proc* proc) {
  MapUnit* target = UnitBySlot(gActionData.target);
  if (target && target->character) TriggerTrapEffect(proc, target, kTrapStepItemMove);
}

void TrapDamageDisplay(MapUnit* unit, int amount) {
  SetupTrapDamageStrike(unit, amount, kStrikeBattleEnds);
  BeginTrapDamageAnimForUnit();
  if (unit->hp == 0 && gPlayState.fogVision) RenderMapBg2();
}

// Differs from TrapDamageDisplay in the animation it starts and in the extra critical flag, which
// is set only when the strike leaves 0 HP.
void TrapCriticalDamageDisplay(MapUnit* unit, int amount) {
  SetupTrapDamageStrike(unit, amount, kStrikeCritical | kStrikeBattleEnds);
  BeginTrapDamageAnimWithStatus();
  if (unit->hp == 0 && gPlayState.fogVision) RenderMapBg2();
}
