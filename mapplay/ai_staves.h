// The computer players' staves and special items.
#pragma once

#include "mapplay/ai_scripts.h"

bool AiFindTargetWithFilter(AiUnitFilter filter);  // the staff step; true when recorded
void AiTrySpecialItems();
void AiStageSpecialItems();  // decision stage 3
