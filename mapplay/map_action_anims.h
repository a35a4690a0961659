// The one-sided map animations: the steal, the two summons, and the display
// of dances, status items and some event battles.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kMapAnimSpecialScript[];  // battle config 0x40 or 0x200

void BeginStealMapAnim();
void BeginSummonMapAnim();
void BeginSecondSummonMapAnim();
