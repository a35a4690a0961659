/*
 * Defines the state shared by the battle scene's parts, with one helper that packs window edges
 * into the register shadow and one that derives the scroll from the camera side.
 */
#include "battleanim/battle_scene.h"

#include "battleanim/battle_anim_setup.h"
#include "engine/display/shadows.h"

int32_t gBattleAnimLinkMode;
int32_t gBattleAnimDaemonActive;
Proc* gBattleAnimDaemonProc;
Proc* gEkrBattleProc;
int32_t gBattleCameraSide;
int32_t gBattleSceneDone;
int32_t gBattleSetupPhase;
int32_t gSideRoundsDone[2];
int32_t gBattleScreenScrollX;
int32_t gBattleMusicChanged;
Proc* gEkrTogiColorProc;
uint16_t gSavedPaletteBuffer[512];

void SetBattleWindow0(int left, int top, int right, int bottom) {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // The first edge goes into the high byte. Edges are cut to eight bits, so 256 becomes 0.
  shadow.windowH[0] = static_cast<uint16_t>((left & 0xFF) << 8 | (right & 0xFF));
  shadow.windowV[0] = static_cast<uint16_t>((top & 0xFF) << 8 | (bottom & 0xFF));
}

int BattleScrollForCameraSide() {
  if (gBattleCameraSide != 0) return 0;
  return gBattleAnimSetup.state.distanceMode == kDistanceMiddle ? -32 : -240;
}

int16_t gLowerWindowOffsetX;
int16_t gLowerWindowOffsetY;
