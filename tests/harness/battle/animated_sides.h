// Two animated sides as the battle animation loader reads them from the
// set-up record: units of class 1 and no character palette, playing the
// given animations. Header-only: the record lives in game code.
#pragma once

#include <cstring>

#include "battleanim/battle_anim_setup.h"
#include "rules/battle_unit.h"

struct AnimatedSides {
  ClassSheet classes[kBattleSides]{};
  CharacterSheet characters[kBattleSides]{};
  BattleUnit units[kBattleSides]{};

  // Clears the set-up record first; the object must outlive its use.
  void Install(int leftAnim, int rightAnim) {
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    for (int side = 0; side < kBattleSides; ++side) {
      classes[side].number = 1;
      units[side].unit.unitClass = &classes[side];
      units[side].unit.character = &characters[side];
      gBattleAnimSetup.sideAnimated[side] = 1;
      gBattleAnimSetup.characterPalette[side] = kNoCharacterPalette;
    }
    gBattleAnimSetup.leftUnit = &units[0];
    gBattleAnimSetup.rightUnit = &units[1];
    gBattleAnimSetup.animId[0] = static_cast<uint16_t>(leftAnim);
    gBattleAnimSetup.animId[1] = static_cast<uint16_t>(rightAnim);
  }
};
