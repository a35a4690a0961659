#include "battleanim/effects/hit_sparks.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the critical hit's sparks and flash; only recorded.
void StartCriticalHitEffect(AnimInstance* target) {
  NotBuilt("battle effects", "StartCriticalHitEffect", {IsAnimOnRight(target)});
}

// NOT BUILT YET: a normal hit's sparks; only recorded.
void StartNormalHitEffect(AnimInstance* striker) {
  NotBuilt("battle effects", "StartNormalHitEffect", {IsAnimOnRight(striker)});
}

// NOT BUILT YET: the HP bar's flash; only recorded.
void StartEfxFlashHPBar(AnimInstance* anim, int delay, int frames) {
  NotBuilt("battle effects", "StartEfxFlashHPBar", {IsAnimOnRight(anim), delay, frames});
}

// NOT BUILT YET: the struck unit's flash; only recorded.
void StartFlashUnit(AnimInstance* anim, int delay, int frames, int value) {
  NotBuilt("battle effects", "StartFlashUnit", {IsAnimOnRight(anim), delay, frames, value});
}
