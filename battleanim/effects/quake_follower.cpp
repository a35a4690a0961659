/*
 * Shifts the battle picture by one shared quake offset and puts it back afterwards. A quake stores
 * its pair in gEfxFlags through SetQuakeOffset; FollowQuakeOffset reads that pair and turns it
 * into background scrolls, window offsets and side positions as the mask asks. RestQuakeFollower
 * writes the same places without the offset, so a follower calls it last, with the same mask.
 */
#include "battleanim/effects/quake_follower.h"

#include <algorithm>

#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_windows.h"
#include "battleanim/efx_framework.h"
#include "data/battle_anim_modes.h"
#include "engine/display/shadows.h"

namespace {

int HomeX(int side) {
  // A mode outside the table takes its nearest row.
  const BattleAnimPosition& at =
      kBattleAnimPositions[std::clamp(BattleAnimDistanceMode(), 0, kBattleDistanceModes - 1)];
  return side ? at.rightX : at.leftX - at.leftShift;
}

// A larger scroll moves a background's picture left and up, so the gauge and the upper window take
// the negated sum: window offset 8 with qx 3 gives BG0 scroll 11 and gauge offset -11.
void PlaceWindows(int qx, int qy) {
  const int x = gLowerWindowOffsetX + qx;
  const int y = gLowerWindowOffsetY + qy;
  SetBgScroll(0, x, y);
  SetGaugeOffset(-x, -y);
  SetUpperWindowOffset(-x, -y);
}

}  // namespace

void SetQuakeOffset(int x, int y) {
  gEfxFlags.efxQuakeOffsetX = static_cast<int16_t>(x);
  gEfxFlags.efxQuakeOffsetY = static_cast<int16_t>(y);
}

uint32_t QuakeSidesForDistance(int side) {
  switch (BattleAnimDistanceMode()) {
    case 0: return kQuakeMoveLeft | kQuakeMoveRight;
    case 1:
    case 2: return side ? kQuakeMoveRight : kQuakeMoveLeft;
    default: return 0;
  }
}

void FollowQuakeOffset(uint32_t mask, int16_t* leftX, int16_t* leftY) {
  const int qx = gEfxFlags.efxQuakeOffsetX;
  const int qy = gEfxFlags.efxQuakeOffsetY;
  const bool sequence = GetActiveEfxValue() != 0;
  if (mask & kQuakeMoveBg2) SetBgScroll(2, qx, qy);
  if (mask & kQuakeMoveWindows) PlaceWindows(qx, qy);
  if ((mask & kQuakeMoveBg3) || ((mask & kQuakeMoveBg3InSequence) && sequence)) SetBgScroll(3, qx, qy);
  const bool mirrored = (mask & kQuakeLeftMirrored) || ((mask & kQuakeLeftMirroredInSequence) && sequence);
  const int lx = HomeX(0) + (mirrored ? -qx : qx) - gBattleScreenScrollX;
  const int ly = kBattleAnimBaseY - qy;
  if (mask & kQuakeMoveLeft) SetSideAnimPositions(0, lx, ly);
  if (mask & kQuakeMoveRight)
    SetSideAnimPositions(1, HomeX(1) + qx - gBattleScreenScrollX, kBattleAnimBaseY - qy);
  // The left pair is returned even when the mask leaves the left side alone.
  if (leftX) *leftX = static_cast<int16_t>(lx);
  if (leftY) *leftY = static_cast<int16_t>(ly);
}

void RestQuakeFollower(uint32_t mask, int16_t* leftX, int16_t* leftY) {
  const bool sequence = GetActiveEfxValue() != 0;
  if (mask & kQuakeMoveBg2) SetBgScroll(2, 0, 0);
  if (mask & kQuakeMoveWindows) PlaceWindows(0, 0);
  if ((mask & kQuakeMoveBg3) || ((mask & kQuakeMoveBg3InSequence) && sequence)) SetBgScroll(3, 0, 0);
  const int lx = HomeX(0) - gBattleScreenScrollX;
  // Unlike the follower, this places both sides whatever the mask says.
  SetSideAnimPositions(0, lx, kBattleAnimBaseY);
  SetSideAnimPositions(1, HomeX(1) - gBattleScreenScrollX, kBattleAnimBaseY);
  if (leftX) *leftX = static_cast<int16_t>(lx);
  if (leftY) *leftY = static_cast<int16_t>(kBattleAnimBaseY);
}
