// The trap list: everything on the battle map that is not a unit but has a
// position or a timer (ballistas, walls and snags, hazards, applied map
// changes, light sources, blocked tiles), and the trap phase that runs at
// the start of each other-army phase.
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;
struct ProcCommand;

constexpr int kTrapListSize = 64;

// Entry kinds.
enum TrapKind : uint8_t {
  kTrapEnd = 0,
  kTrapBallista = 1,
  kTrapWall = 2,  // breakable wall or snag
  kTrapMapChange = 3,
  kTrapTileHazard = 4,
  kTrapLineHazard = 5,
  kTrapColumnHazard = 7,
  kTrapMapObject = 8,
  kTrapValueObject = 9,
  kTrapLight = 10,
  kTrapHiddenTile = 11,
  kTrapTimedObject = 12,
  kTrapBlocker = 13,
  kTrapStepObjectA = 15,
  kTrapStepObjectB = 16,
};

// One entry: data[0] is byte 3 of the record. Hazards keep their first delay
// in data[1], interval in data[2], countdown in data[3] and damage in data[4].
struct TrapEntry {
  uint8_t x;
  uint8_t y;
  uint8_t kind;
  uint8_t data[5];
};
static_assert(sizeof(TrapEntry) == 8);

extern TrapEntry gTrapList[kTrapListSize];

// Terrain ids with a meaning for the traps.
constexpr int kTerrainWall = 27;
constexpr int kTerrainSnag = 51;

TrapEntry* GetTrapEntry(int n);
void ClearTrapList();
// Appends at the first entry of kind 0; a full list drops the new entry and
// returns null.
TrapEntry* AddTrap(int x, int y, int kind, int data);
TrapEntry* AddTrapFull(int x, int y, int kind, int d3, int d4, int d5, int d7);
void AddTileHazard(int x, int y, int delay, int interval);                 // kind 4
void AddLineHazard(int x, int y, int direction, int delay, int interval);  // kind 5
void AddColumnHazard(int x, int delay, int interval);                      // kind 7
void AddMapObject(int x, int y);                                           // kind 8
void AddValueObject(int x, int y, int value);                              // kind 9
void RemoveTrap(TrapEntry* entry);  // later entries move forward one place

// Map-change markers (kind 3).
void AddMapChangeMarker(int id);
void RemoveMapChangeMarker(int id);
bool HasMapChangeMarker(int id);
void ApplyMapChangeMarkers();

// Blocked tiles (kind 13).
void AddBlocker(int x, int y);
void RestoreTerrainAtMapChange(TrapEntry* entry);
void RestoreTerrainAtBlockers();
void ClearTerrainAtBlockers();

// Lookups.
TrapEntry* GetTrapAt(int x, int y);  // walls: found from any cell of their column
TrapEntry* FindTrapOfKindAt(int x, int y, int kind);
int GetMapChangeAtWithWalls(int x, int y);  // data byte 3 of GetTrapAt, 0 for none
int BallistaEntryDataByte(int entry);       // the item kind byte of trap entry `entry`

// Chapter start: the chapter's trap records, then its hard-mode records.
// Records are {kind, b1..b5}, ended by kind 0; a null list loads nothing.
void LoadChapterTraps();
void LoadTrapsFromData(const uint8_t* records);

// Chapter start, timers and the trap phase.
void SetWallAndSnagHp();
void TickTrapTimers();
void RefreshUnitsAfterMapChange();
extern const ProcCommand kTrapPhaseScript[];
void StartTrapPhase(Proc* parent);  // blocking child of the parent

// Stepping on a trap. The mode says which moving sprites the effect ends:
// 0 after the unit's own move, 1 after a move by an item or staff, 2 after
// a drop, 3 after a throw. Always 0.
constexpr int kTrapStepMove = 0;
constexpr int kTrapStepItemMove = 1;
constexpr int kTrapStepDrop = 2;
constexpr int kTrapStepThrow = 3;
int TriggerTrapEffect(Proc* proc, MapUnit* unit, int mode);

// Continue-or-yield steps (1 go on, 0 wait for the effect): the active
// unit after its move, a dropped unit and a thrown unit where they landed.
int CheckTrapAfterMove(Proc* proc);
int CheckTrapAfterDrop(Proc* proc, MapUnit* unit);
int CheckTrapAfterThrow(Proc* proc, MapUnit* unit);
// The trap under the action's target after an item moved it.
void CheckTrapUnderTarget(Proc* proc);

// The map display of a trap's HP loss: the actor battle record loses the
// amount and a one-strike list is shown. The critical form marks a fatal
// strike critical.
// The item-effect actor takes `amount` damage as one strike; a fatal strike
// also gets `fatalFlags`.
void SetupTrapDamageStrike(MapUnit* unit, int amount, uint32_t fatalFlags);
void TrapDamageDisplay(MapUnit* unit, int amount);
void TrapCriticalDamageDisplay(MapUnit* unit, int amount);

// The step-on effect of tile traps (kind 8) and hidden traps (kind 11); the
// two differ only in the map effect, chosen when the effect starts.
extern const ProcCommand kStepTrapScript[];
