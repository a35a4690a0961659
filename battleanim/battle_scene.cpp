#include "battleanim/battle_scene.h"

#include "port/core/not_built.h"

int32_t gBattleAnimLinkMode;
int32_t gBattleCameraSide;
int32_t gBattleSetupPhase;
int32_t gBattleSceneDone;
int32_t gSideRoundsDone[2];
int32_t gBattleScreenScrollX;

int16_t gLowerWindowOffsetX;
int16_t gLowerWindowOffsetY;

// NOT BUILT YET: the arena's background; the scroll is only recorded.
void ScrollArenaBackground(int scrollX) { NotBuilt("battle scene", "ScrollArenaBackground", {scrollX}); }
