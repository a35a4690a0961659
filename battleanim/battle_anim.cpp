#include "battleanim/battle_anim.h"

#include "battleanim/battle_scene.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the battle scene; every battle is shown on the map.
bool PrepareBattleAnim() { return NotBuiltAnswer("battle scene", "PrepareBattleAnim", 0) != 0; }
// NOT BUILT YET: the battle scene; nothing begins.
void BeginBattleAnim() { NotBuilt("battle scene", "BeginBattleAnim"); }
void SetBattleAnimLinkMode(int mode) { gBattleAnimLinkMode = mode; }
int GetBattleAnimLinkMode() { return gBattleAnimLinkMode; }

// NOT BUILT YET: the battle scene; none is ever shown.
bool IsBattleAnimActive() { return NotBuiltAnswer("battle scene", "IsBattleAnimActive", 0) != 0; }
