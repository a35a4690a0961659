// The weapon, song and breath members of the spell effect family; so far
// index 0's neutral effect.
#pragma once

#include "battleanim/efx_layers.h"

// "efxDummymagic": the hit mark at once, the turn mark and the end ten
// frames on; no glow and no miss flag.
extern const EfxStarterRow kDummymagicStarter;  // index 0
extern const EfxTimeline kDummymagicTimeline;
