// The battle scene's own globals: the state its machine keeps and the
// command executor and the effects read.
#pragma once

#include <cstdint>

extern int32_t gBattleAnimLinkMode;   // 1 while the scene is shown for the link arena
extern int32_t gBattleCameraSide;     // the side the screen shows (0 left, 1 right)
extern int32_t gBattleSetupPhase;     // 1 until the rounds have been started
extern int32_t gBattleSceneDone;      // 0 while "ekrBattle" runs, 1 once it has finished
extern int32_t gSideRoundsDone[2];    // per side: 1 once its last round has played
extern int32_t gBattleScreenScrollX;  // 0, -32 or -240 at the start; moved by the pan

// The gauge windows' resting offset; slides and quakes add to it.
extern int16_t gLowerWindowOffsetX;
extern int16_t gLowerWindowOffsetY;
void ScrollArenaBackground(int scrollX);
