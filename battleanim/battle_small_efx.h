// Small pieces of the battle scene: the start of a side's spell effect.
#pragma once

struct AnimInstance;

// Command 5: the effect of the striking side's effect index.
void StartSpellEffect(AnimInstance* anim);
