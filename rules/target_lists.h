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

// The unit whose list was built last.
extern MapUnit* gTargetListSubject;

void MakeTargetListForWeapon(MapUnit* subject, int item);
void MakeTargetListForBallista(MapUnit* subject);
void AddWallAndSnagTargets();
void MakeTargetListForRescue(MapUnit* subject);
void MakeTargetListForDrop(MapUnit* subject);
void MakeTargetListForAdjacentHeal(MapUnit* subject);
void MakeTargetListForStatusCure(MapUnit* subject);
