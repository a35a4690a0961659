#include "battleanim/effects/hit_reactions.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

void NoAnimCommand(AnimInstance*) {}

// NOT BUILT YET: the HP bar of a blow; only recorded.
void StartEfxHPBar(AnimInstance* struck) {
  NotBuilt("battle effects", "StartEfxHPBar", {IsAnimOnRight(struck)});
}

// NOT BUILT YET: the HP bars of a drain; only recorded.
void StartEfxHPBarResire(AnimInstance* drained) {
  NotBuilt("battle effects", "StartEfxHPBarResire", {IsAnimOnRight(drained)});
}

// NOT BUILT YET: the dodge; only recorded.
void StartEfxAvoid(AnimInstance* dodging) {
  NotBuilt("battle effects", "StartEfxAvoid", {IsAnimOnRight(dodging)});
}

// NOT BUILT YET: the no-damage shake; only recorded.
void StartEfxNoDamage(AnimInstance* struck, AnimInstance*, int drain) {
  NotBuilt("battle effects", "StartEfxNoDamage", {IsAnimOnRight(struck), drain});
}

// NOT BUILT YET: the healing HP bar; only recorded.
void StartHpBarLive(AnimInstance* healed) {
  NotBuilt("battle effects", "StartHpBarLive", {IsAnimOnRight(healed)});
}
