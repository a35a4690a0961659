#include "mapplay/ai_goals.h"

// NOT BUILT YET: the goals; no threat map, no move planned, nothing found.
void EnsureAiThreatMap() {}
void BuildAiThreatMap() {}
void PrepareAiUnits() {}
void PlanAiMoveToward(int, int, int, int, bool) {}
void PlanAiMoveTowardOverAll(int, int, int, int, bool) {}
bool AiFindNearestFiltered(AiUnitFilter, int*, int*) { return false; }
bool AiFindNearestFilteredOverAll(AiUnitFilter, int*, int*) { return false; }
int AiCountEnemiesNear(int, int) { return 0; }
bool AiFindRaidTile(int*, int*, int*) { return false; }
bool AiIsRaidTile(int, int) { return false; }
bool AiFindLeastThreatTile(const MapUnit*, int*, int*) { return false; }
void AiWanderTarget() {}
