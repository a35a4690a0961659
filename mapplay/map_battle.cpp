#include "mapplay/map_battle.h"

// NOT BUILT YET: the map battle; nothing is shown.
void BeginMapBattleAnimation() {}

// NOT BUILT YET: the map battle's actors; nothing turns.
void FaceMapAnimActor() {}
