#include "battleanim/side_sequences.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the dragon sequence; there is no body to refresh.
void RefreshDragonBodyMode(AnimInstance* anim) {
  NotBuilt("battle scene", "RefreshDragonBodyMode", {IsAnimOnRight(anim)});
}
