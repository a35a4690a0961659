// The full-screen battle scene's entry points.
#pragma once

#include <cstdint>

bool PrepareBattleAnim();  // false: the battle is shown on the map instead
void BeginBattleAnim();
void SetBattleAnimLinkMode(int mode);  // 1 for link-arena battles
int GetBattleAnimLinkMode();
bool IsBattleAnimActive();  // a battle scene is being shown
