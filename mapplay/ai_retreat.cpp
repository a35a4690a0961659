#include "mapplay/ai_retreat.h"

// NOT BUILT YET: recovery and retreat; nobody retreats and nothing changes.
void UpdateAiRetreatFlags() {}
bool CheckAiRetreat(MapUnit*) { return false; }
void AiStageRecovery() {}
void AiEquipForCounter(Proc*) {}
bool AiRetreatToPoints() { return false; }
