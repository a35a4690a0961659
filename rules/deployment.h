// The army around the preparations screen: what is kept of each player unit
// while the screen lets the player choose who deploys, and what the chapter
// start does to the units.
#pragma once

#include <cstdint>

struct MapUnit;
struct UnitDefinition;

// One saved position; a list ends at character 0.
struct SavedUnitPosition {
  uint8_t character;
  uint8_t x;  // bit 7: the unit was off the map, so not deployed
  uint8_t y;
  uint8_t spare;
};
static_assert(sizeof(SavedUnitPosition) == 4);

constexpr uint32_t kSavedUnitPositionsAddress = 0x03000600;  // 63 entries and the end
SavedUnitPosition* SavedUnitPositions();

// Class of the temporary units that never stay in the army.
constexpr int kTemporaryUnitClass = 81;

// State bits the between-chapter reset keeps.
constexpr uint32_t kPreparationsKeptState = 0x0671E00C;
// Units with any of these take no starting tile: dead, not deployed, gone
// and the further absence bit.
constexpr uint32_t kUnitsWithoutStartMask = 0x0201000C;
// A chapter's player-unit list is read no further than this.
constexpr int kChapterPlayerUnitsMax = 63;

void SaveDeploymentFlags();
void RestorePlayerUnitsAfterDeployment();
void ResetFlaggedUnits();
void HideAllPlayerUnits();

// Player units back to full health, off the map and hidden.
void ResetPlayerUnitsBetweenChapters();
void SaveUnitPositions();
void RestoreUnitPositions();

// Starting positions from the chapter's player-unit list.
int CountChapterPlayerUnits();
void AssignStartingPositions();
void RefreshDeployedUnits();
void GiveFreeStartingPosition(MapUnit* unit);
// Fills an existing list of definitions with the leader, then the other
// present player units, and ends it after the last one filled.
void ListDeployableUnitsLordFirst(UnitDefinition* list);

// The tiles the warp staff may send the target to: movement grid cells of
// 120 or less.
void BuildWarpDestinationArea(const MapUnit* user, const MapUnit* target);
