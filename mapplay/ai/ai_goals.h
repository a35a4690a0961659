// The computer players' goals: the threat map, the phase-start summary, the
// planned moves and the searches for a tile to go to.
#pragma once

#include <cstdint>

#include "mapplay/ai/ai_scripts.h"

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
// Goal searches over RangeMap; each returns the tile and whether one exists.
// The character goal also hands back the goal's unit when `goal` is given.
bool AiFindCharacterGoal(int character, int* x, int* y, const MapUnit** goal = nullptr);
bool AiFindClassGoal(int klass, int* x, int* y);
// `terrains` ends at 0; flag 1: empty or allied tiles only, flag 2: no
// enemy within 3. Reads RangeMap as the caller flooded it.
bool AiFindTerrainGoal(const uint8_t* terrains, int flags, int* x, int* y);
bool AiFindLeastThreatTile(const MapUnit* unit, int* x, int* y);
bool AiFindRaidTile(int* x, int* y, int* keySlot);
void AiWanderTarget();  // records kind 0 itself
bool AiIsRaidTile(int x, int y);
bool AiHasOpeningItem(int* slot);
bool AiWithinDistance(int x1, int y1, int x2, int y2, int distance);
