// Raster, window and alpha effects of the battle effects.
#pragma once

struct AnimInstance;
struct Proc;

// A BG alpha ramp from `from` to `to` over `frames` after `delay`.
Proc* StartEfxAlpha(AnimInstance* anim, int delay, int frames, int from, int to, int mode);
// A raster wave over `frames`.
Proc* StartRestRst(AnimInstance* anim, int frames, int phaseStep, int amplitude, int phaseSpeed);
