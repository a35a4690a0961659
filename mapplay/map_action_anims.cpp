#include "mapplay/map_action_anims.h"

// NOT BUILT YET: the steal and summon map animations and the actors'
// facing; nothing is shown and no unit is summoned.
void BeginStealMapAnim() {}
void BeginSummonMapAnim() {}
void BeginSecondSummonMapAnim() {}
void FaceMapAnimActor(int, int, int) {}
