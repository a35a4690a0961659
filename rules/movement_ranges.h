// Where a unit can walk and what it can reach from there, on the battle
// map's byte grids: the drivers that prepare and start the flood fill, the
// diamond painters, the border rings around a movement area, weapon, staff
// and ballista reach, the danger display of the other side's reach, and the
// step paths between a fill's start and a tile.
#pragma once

#include <cstdint>

#include "rules/map_grids.h"

struct MapUnit;

// Movement-map values.
constexpr int kReachableCost = 120;  // a tile at most this is reachable; also the first ring
constexpr int kIgnoringUnitsLimit = 124;
constexpr int kNoDistance = 9999;  // farther than any map

// Step codes of a path, as the movement scripts use them.
enum StepCode : uint8_t {
  kStepLeft = 0,
  kStepRight = 1,
  kStepDown = 2,
  kStepUp = 3,
  kStepEnd = 4,
  kStepBump = 10,  // the unit bumps into an unseen unit and stops
};

// The longest step path: 71 codes and the end code.
constexpr int kMovePathBytes = 72;
static_assert(kMoveScriptBufferSize >= kMovePathBytes);

// Action id of a move cut short by a hidden trap or an unseen unit.
constexpr uint8_t kActionMoveInterrupted = 0x1E;
// Abilities that walk over hidden traps unharmed.
constexpr uint32_t kAbilitiesPassingTraps = 0x2001808;
// Ability of a unit that may ride ballistas.
constexpr uint32_t kAbilityBallistaUser = 0x80;
// Radius of the zone of a unit with the magic-sealing ability.
constexpr int kSealingZoneRadius = 10;

// The fill's cost table.
void SetMovementCostTable(const int8_t* source);  // 65 bytes
uint8_t* GetMovementCostTable();

// Flood-fill drivers: each leaves its grid as the working map.
void GenerateUnitMovementMap(const MapUnit* unit);
void GenerateUnitMovementMapWithValue(const MapUnit* unit, int limit);
void GenerateMovementMapIgnoringUnits(const MapUnit* unit);
void GenerateMovementMap(int x, int y, int limit, int unitId);  // the current table and working map
void GenerateUnitMovementMapFrom(const MapUnit* unit, int x, int y, int limit);  // the working map
void GenerateRangeMapWithCosts(int x, int y, const int8_t* table);
void GenerateMovementMapFromTile(int x, int y, const int8_t* table);

// Border rings around the reached area: 120 after the first pass, 121 after
// the second, nothing more until the next fill.
void MarkMovementBorder();
void MarkWorkingMapBorder();

// Diamonds on the working map (adds wrap at 256; a delta of 255 or -1
// subtracts one).
void MapAddInRange(int x, int y, int range, int delta);
void MapSetInRange(int x, int y, int range, int value);
void MapAddInBoundedRange(int x, int y, int min, int max);
void MapAddItemRange(const MapUnit* unit, int kind);  // around the unit's own tile

// Reach painted from every reachable free tile.
void PaintItemRangeShape(const MapUnit* unit);  // then the movement map is the working map
void PaintStaffRange(const MapUnit* unit);
void MarkRangeOfFlaggedEnemies(int value);
void PaintEnemyAttackRanges(bool staffMode);  // into the range map

// Paths.
void BuildMovementPath(int x, int y, uint8_t* out);  // out holds kMovePathBytes
void TraceMovementPath(const MapUnit* unit, int x, int y);
