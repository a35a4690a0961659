// The computer players' goals: the threat map, the phase-start summary, the
// planned moves and the searches for a tile to go to.
#pragma once

#include "mapplay/ai_scripts.h"

struct MapUnit;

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
// The raid tile nearest the deciding unit and the slot of its opening item
// (for a chest); false when none.
bool AiFindRaidTile(int* x, int* y, int* keySlot);
bool AiIsRaidTile(int x, int y);
// The least threatened tile the deciding unit reaches; false when none.
bool AiFindLeastThreatTile(const MapUnit* unit, int* x, int* y);
void AiWanderTarget();  // records a kind-0 move to a random empty tile
