// The preparations' list of the player's units, the deploy rules and the
// reorders of the player unit array that the preparations make.
#pragma once

#include <cstdint>

#include "rules/unit_states.h"
#include "rules/unit_table.h"

struct MapUnit;

// Player slots 1..63 in slot order, the units taking part only.
constexpr int kPrepUnitListCapacity = kSideLastSlot;

struct PrepUnitList {
  MapUnit* units[kPrepUnitListCapacity];
  uint32_t count;
};
extern PrepUnitList gPrepUnitList;

// The ability bit of units that never take part in preparations nor in a
// link-arena team.
constexpr uint32_t kAbilityOutOfPreparations = kAbilityLord;
// The state a unit that never takes part in preparations is left in:
// undeployed and nothing else.
constexpr uint32_t kPrepLeftOutState = kUnitUndeployed;
// A unit held back by the story: its records stay as they are.
constexpr uint32_t kUnitLocked = 1u << 25;
// Greys a unit in the preparation lists.
constexpr uint32_t kPrepGreyed = kUnitActed;

void BuildPrepUnitList();
// False for the fallen and the gone; a unit that never takes part is left
// undeployed and gives false.
bool IsPrepParticipant(MapUnit* unit);
MapUnit* GetPrepListUnit(int index);
int CountPrepListUnits();
void SetPrepListUnit(int index, MapUnit* unit);
void SetPrepListCount(int count);
int FindPrepListIndexByCharacter(int character);  // 0 when none
int FindPrepListIndexOfRemembered();
int FindPrepListIndexOfStatusUnit();
// The character last highlighted on a preparation screen; kept by the world
// map's base menu while the world map is shown.
int GetRememberedPrepCharacter();
void SetRememberedPrepCharacter(int character);

// Deployed units past the cap are undeployed. Writes the list length and the
// deployed count and answers the cap, lowered to the list length when the
// list is shorter.
int ApplyPrepDeployCap(int cap, int* listLength, int* deployedCount);
// Deployed units past the chapter's limit are undeployed; answers how many
// stay deployed.
int8_t EnforceChapterDeployLimit();
void RefreshPrepListSprites();

bool IsCharacterFixedInPrep(int character);
int CountFixedPrepUnits();

// Rebuilding the player units in a new order: each appended unit keeps its
// record but takes the next id; the commit wipes the player records and
// writes the new order from slot 1.
void BeginUnitReorder(MapUnit* scratch);
void AppendUnitToReorder(const MapUnit* unit);
void CommitUnitReorder();

// Fixed characters first, then everyone else in slot order; the first
// chapter-limit units are deployed, the rest undeployed.
void ReorderUnitsForFormation();
// Deployed units first, then the others.
void ReorderUnitsDeployedFirst();
// Only the deployed units are kept.
void ReorderUnitsDeployedOnly();
