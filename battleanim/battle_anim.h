// The full-screen battle scene's entry points.
#pragma once

bool PrepareBattleAnim();  // false: the battle is shown on the map instead
void BeginBattleAnim();
void SetBattleAnimLinkMode(int mode);  // 1 for link-arena battles
bool IsBattleAnimActive();             // a battle scene is being shown
