#include "battleanim/side_sequences.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the dragon sequence; there is no body to refresh.
void RefreshDragonBodyMode(AnimInstance* anim) {
  NotBuilt("battle scene", "RefreshDragonBodyMode", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the sequence background's picture; nothing is drawn.
void StartSpecialSequenceBg(int a, int b, int c) {
  NotBuilt("battle sequences", "StartSpecialSequenceBg", {a, b, c});
}
