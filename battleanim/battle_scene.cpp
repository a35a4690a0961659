#include "battleanim/battle_scene.h"

int32_t gBattleAnimLinkMode;
int32_t gBattleCameraSide;
int32_t gBattleSetupPhase;
int32_t gSideRoundsDone[2];
int32_t gBattleScreenScrollX;
