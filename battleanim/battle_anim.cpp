#include "battleanim/battle_anim.h"

// NOT BUILT YET: the battle scene; every battle is shown on the map.
bool PrepareBattleAnim() { return false; }
void BeginBattleAnim() {}
void SetBattleAnimLinkMode(int) {}

// NOT BUILT YET: the battle scene; none is ever shown.
bool IsBattleAnimActive() { return false; }
