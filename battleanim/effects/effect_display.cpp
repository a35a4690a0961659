#include "battleanim/effects/effect_display.h"

#include "port/core/not_built.h"

// NOT BUILT YET: restoring an effect's blending.
void RestoreEfxBlending() { NotBuilt("battle effects", "RestoreEfxBlending"); }
// NOT BUILT YET: restoring an effect's background palette.
void RestoreEfxBgPalette() { NotBuilt("battle effects", "RestoreEfxBgPalette"); }
