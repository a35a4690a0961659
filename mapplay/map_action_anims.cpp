#include "mapplay/map_action_anims.h"

// NOT BUILT YET: the one-sided display; it ends at once.
const ProcCommand kMapAnimSpecialScript[] = {ProcCmdEnd()};

// NOT BUILT YET: the steal and summon map animations; nothing is shown and
// no unit is summoned.
void BeginStealMapAnim() {}
void BeginSummonMapAnim() {}
void BeginSecondSummonMapAnim() {}
