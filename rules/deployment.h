// The army around the preparations screen: what is kept of each player unit
// while the screen lets the player choose who deploys, and what the chapter
// start does to the units.
#pragma once

#include <cstdint>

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

// State bits the preparations reset keeps.
constexpr uint32_t kPreparationsKeptState = 0x0671E00C;

void SaveDeploymentFlags();
void RestorePlayerUnitsAfterDeployment();
void ResetFlaggedUnits();
void HideAllPlayerUnits();

void ResetPlayerUnitsForPreparations();
void SaveUnitPositions();
void RestoreUnitPositions();
