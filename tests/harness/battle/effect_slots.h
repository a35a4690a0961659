// The four battle instances the effects act on (left main, left second
// layer, right main, right second layer), made from the empty script and
// standing at fixed places, each in its first round. Header-only: the
// instances live in game code.
#pragma once

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"

struct EffectSlots {
  static constexpr int kLeftX = 88;
  static constexpr int kRightX = 152;
  static constexpr int kY = 88;

  // Clears every instance first.
  static void Install() {
    ClearAllAnims();
    for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
      AnimInstance* anim = CreateAnim(kAnimEmptyScript, 100);
      anim->control = static_cast<uint16_t>((slot & 1 ? kAnimControlSecondLayer : 0) |
                                            (slot >= 2 ? kAnimControlRight : 0) | kAnimControlBattleUnit);
      anim->x = slot >= 2 ? kRightX : kLeftX;
      anim->y = kY;
      anim->round = 1;
      gBattleAnimSlots[slot] = anim;
    }
  }
  static AnimInstance* LeftMain() { return gBattleAnimSlots[0]; }
  static AnimInstance* RightMain() { return gBattleAnimSlots[2]; }
};
