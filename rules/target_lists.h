// Who or what a unit's command can reach: each builder paints the
// command's shape into the range map around the unit, scans it bottom to
// top and right to left, and appends every unit or tile that passes the
// command's rules to the target candidate list.
#pragma once

#include <cstdint>

struct MapUnit;

// Classes and abilities the builders test.
constexpr int kClassNeverCarried = 0x51;
constexpr uint32_t kAbilityNoTrade = 0x200;
constexpr int kWeaponTypeStealable = 9;
constexpr int kTerrainDoor = 30;
constexpr int kTerrainDoorOther = 20;
constexpr int kTerrainChest = 33;

// The unit whose list was built last.
extern MapUnit* gTargetListSubject;

void MakeTargetListForWeapon(MapUnit* subject, int item);
void MakeTargetListForBallista(MapUnit* subject);
void AddWallAndSnagTargets();
void MakeTargetListForTrade(MapUnit* subject);
void MakeTargetListForRescue(MapUnit* subject);
void MakeTargetListForDrop(MapUnit* subject);
void MakeTargetListForAdjacentHeal(MapUnit* subject);
void MakeTargetListForStatusCure(MapUnit* subject);
void MakeTargetListForTake(MapUnit* subject);
void MakeTargetListForGive(MapUnit* subject);
void MakeTargetListForSupport(MapUnit* subject);
void MakeTargetListForDance(MapUnit* subject);
void MakeTargetListForSteal(MapUnit* subject);  // compares the active unit's speed
void MakeTargetListForSummon(MapUnit* subject);
void MakeTargetListForTalk(MapUnit* subject);  // extra: the other's character
// Doors of the key's terrain (20 or 30) with a door event; any other key
// leaves the list as it was.
void MakeTargetListForDoorKey(MapUnit* subject, int key);
void MakeTargetListForUnlock(MapUnit* subject);
void MakeTargetListForUnlockStaff(MapUnit* subject);  // doors with a door event, two tiles out
void MakeTargetListForRangedHeal(MapUnit* subject);
void MakeTargetListForResistanceStaff(MapUnit* subject);
void MakeTargetListForRangedAllyStaff(MapUnit* subject);
void MakeTargetListForHostileStatusStaff(MapUnit* subject);
void MakeTargetListForHostileStaff(MapUnit* subject);
void MakeTargetListForHostileStaffAlt(MapUnit* subject);
void MakeTargetListForTeleportStaff(MapUnit* subject);
void MakeTargetListForRepairStaff(MapUnit* subject);
void FindHurtAllyForStaff(MapUnit* subject);
void MakeTargetListForOpenTiles(MapUnit* subject);
void MakeTargetListForEmptyTiles(MapUnit* subject);
void MakeTargetListForStatusItems(MapUnit* subject);
void MakeTargetListForAreaStatus(MapUnit* subject);
