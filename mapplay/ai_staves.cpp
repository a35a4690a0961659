#include "mapplay/ai_staves.h"

// NOT BUILT YET: staves and special items; nothing is recorded.
bool AiFindTargetWithFilter(AiUnitFilter) { return false; }
void AiTrySpecialItems() {}
void AiStageSpecialItems() {}
