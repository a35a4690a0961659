#include "battleanim/effects/raster_effects.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the BG alpha ramps; the start is only recorded.
Proc* StartEfxAlpha(AnimInstance* anim, int delay, int frames, int from, int to, int mode) {
  NotBuilt("battle effects", "StartEfxAlpha", {IsAnimOnRight(anim), delay, frames, from, to, mode});
  return nullptr;
}

// NOT BUILT YET: the raster waves; the start is only recorded.
Proc* StartRestRst(AnimInstance* anim, int frames, int phaseStep, int amplitude, int phaseSpeed) {
  NotBuilt("battle effects", "StartRestRst", {IsAnimOnRight(anim), frames, phaseStep, amplitude, phaseSpeed});
  return nullptr;
}
