// The one-sided map animations of the steal and summon actions.
#pragma once

void BeginStealMapAnim();
void BeginSummonMapAnim();
void BeginSecondSummonMapAnim();
