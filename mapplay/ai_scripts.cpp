#include "mapplay/ai_scripts.h"

// NOT BUILT YET: the scripts; the stages record nothing and no filter
// accepts a unit.
void AiStageFirstScript() {}
void AiStageSecondScript() {}
bool AiFilterEnemy(const MapUnit*) { return false; }
bool AiFilterNotSelf(const MapUnit*) { return false; }
bool AiFilterEnemyNotListed(const MapUnit*) { return false; }
bool AiFilterListedOrEnemy(const MapUnit*) { return false; }
bool AiFilterCharacter(const MapUnit*) { return false; }
bool AiFilterClass(const MapUnit*) { return false; }
