#include "mapplay/ai_attack.h"

// NOT BUILT YET: the attack choice; nothing is recorded and nothing reaches.
bool AiAttackBest(AiUnitFilter) { return false; }
bool AiUnitCanReachWith(const MapUnit*, const MapUnit*, int) { return false; }
bool AiUnitsCanMeetWith(const MapUnit*, const MapUnit*, int) { return false; }
bool AiBestObjectAttackTile(int, int, int*, int*, int*) { return false; }
