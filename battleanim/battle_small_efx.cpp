#include "battleanim/battle_small_efx.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the casting glow; only recorded.
void StartSpellCastFx(AnimInstance* anim) {
  NotBuilt("battle effects", "StartSpellCastFx", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the casting glow; only recorded.
void EndSpellCastFx(AnimInstance* anim) {
  NotBuilt("battle effects", "EndSpellCastFx", {IsAnimOnRight(anim)});
}
