// The level-up screen shown in a battle scene after the experience bar.
#pragma once

struct AnimInstance;

void StartEkrLevelup(AnimInstance* anim);  // the main animation of the side that levelled up
bool IsEkrLevelupDone();
void EndEkrLevelup();
