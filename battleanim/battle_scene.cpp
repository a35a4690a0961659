#include "battleanim/battle_scene.h"

#include "port/core/not_built.h"

int32_t gBattleAnimLinkMode;
int32_t gBattleCameraSide;
int32_t gBattleSetupPhase;
int32_t gSideRoundsDone[2];
int32_t gBattleScreenScrollX;

int16_t gLowerWindowOffsetX;
int16_t gLowerWindowOffsetY;

// NOT BUILT YET: the upper window (name plates); nothing moves.
void SetUpperWindowOffset(int x, int y) { NotBuilt("battle scene", "SetUpperWindowOffset", {x, y}); }

// NOT BUILT YET: the battle gauge; nothing moves.
void SetGaugeOffset(int x, int y) { NotBuilt("battle scene", "SetGaugeOffset", {x, y}); }
