// The one-sided map animations: the steal, the two summons, and the display
// of dances, status items and some event battles.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kMapAnimSpecialScript[];  // battle config 0x40 or 0x200
extern const ProcCommand kMapAnimStealScript[];
extern const ProcCommand kMapAnimSummonScript[];
extern const ProcCommand kMapAnimSecondSummonScript[];
extern const ProcCommand kMapAnimTargetTileFlash[];  // a frame animation over the target's tile

void BeginStealMapAnim();
void BeginSummonMapAnim();
void BeginSecondSummonMapAnim();

// Steps of the one-sided display.
void MapAnimSpecialPose(Proc* proc);             // the striker's pose and its delayed sound
void StartMapAnimTargetTileFlash(Proc* parent);  // blocking, with battle config 0x200 only
void MapAnimFreezeStriker(Proc* proc);
