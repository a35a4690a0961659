#include "battleanim/battle_small_efx.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/efx_framework.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the spell effects; the start is recorded and the spell
// lands at once: the hit mark on the opponent, and the wait of command 19
// released.
void StartSpellEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartSpellEffect", {IsAnimOnRight(anim)});
  if (AnimInstance* opponent = GetOpponentAnim(anim)) opponent->roundState |= kRoundStateHitMark;
  gEfxFlags.efxCommandRelease = 1;
}
