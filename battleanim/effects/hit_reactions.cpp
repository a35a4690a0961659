#include "battleanim/effects/hit_reactions.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the HP-bar reactions; none ever runs.
bool AreHpBarEffectsIdle() { return NotBuiltAnswer("battle effects", "AreHpBarEffectsIdle", 1) != 0; }

void NoAnimCommand(AnimInstance*) {}
