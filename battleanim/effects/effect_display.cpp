#include "battleanim/effects/effect_display.h"

// NOT BUILT YET: restoring an effect's blending and palette.
void RestoreEfxBlending() {}
void RestoreEfxBgPalette() {}
