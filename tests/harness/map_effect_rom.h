// Sprite animations that end at once, at the fixed ROM places of the trap
// effects' animations, for fixtures whose ROM covers those places with blank
// bytes: a blank animation holds its first frame for ever, and the effects
// wait for their animation.
#pragma once

class RomBuilder;

void PutEndingTrapEffectAnimations(RomBuilder& rom);
