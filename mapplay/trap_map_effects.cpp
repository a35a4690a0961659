#include "mapplay/trap_map_effects.h"

// NOT BUILT YET: trap map effects; nothing is shown and nothing changes.
void StartMapEffectVariantA(Proc*, int, int) {}
void StartMapEffectVariantB(Proc*, int, int) {}
void StartMapChangeEffect(Proc*, int, int) {}
void StartMapEffectTimed(Proc*, int) {}
void StartMapEffectAtUnit(Proc*, int, int, int) {}
