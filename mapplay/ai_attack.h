// The computer players' attack choice: every target, weapon and tile is
// forecast and scored, and the best is recorded.
#pragma once

#include "mapplay/ai_scripts.h"

struct MapUnit;

bool AiAttackBest(AiUnitFilter filter);  // records kind 1, or 3 for a steal
bool AiUnitCanReachWith(const MapUnit* unit, const MapUnit* target, int item);
bool AiUnitsCanMeetWith(const MapUnit* unit, const MapUnit* other, int item);
// The best tile to strike the object at (x, y) from and the weapon slot;
// false when none.
bool AiBestObjectAttackTile(int x, int y, int* outX, int* outY, int* outSlot);
