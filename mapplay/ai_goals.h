// The computer players' goals: the threat map, the phase-start summary, the
// planned moves and the searches for a tile to go to.
#pragma once

#include <cstdint>

#include "mapplay/ai_scripts.h"

void EnsureAiThreatMap();
void BuildAiThreatMap();
void PrepareAiUnits();
// Record a move (decision `kind`) towards (x, y) to the best tile reachable
// this turn; nothing when there is no candidate.
void PlanAiMoveToward(int x, int y, int kind, int threatLimit, bool ignoreUnits);
void PlanAiMoveTowardOverAll(int x, int y, int kind, int threatLimit, bool ignoreUnits);
bool AiFindNearestFiltered(AiUnitFilter filter, int* x, int* y);
bool AiFindNearestFilteredOverAll(AiUnitFilter filter, int* x, int* y);
int AiCountEnemiesNear(int x, int y);
// Over RangeMap as the caller flooded it: the cheapest tile (at most 120)
// whose terrain is in the 0-ended list; flag 1 empty or allied, flag 2 no
// enemies near.
bool AiFindTerrainGoal(const uint8_t* terrains, int flags, int* x, int* y);
bool AiFindLeastThreatTile(const MapUnit* unit, int* x, int* y);
