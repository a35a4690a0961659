// The one-sided map animations of the steal and summon actions, and the
// facing of the map animation's actors.
#pragma once

void BeginStealMapAnim();
void BeginSummonMapAnim();
void BeginSecondSummonMapAnim();
// Turns actor `actor` of the map animation by `mode`: 0 towards actor
// `other`, 1 the class's default facing, 2 towards tile (0, 0).
void FaceMapAnimActor(int actor, int other, int mode);
