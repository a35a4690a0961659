// Small pieces of the battle scene shared by the effects.
#pragma once

struct AnimInstance;

// The caster's glow while a spell is cast.
void StartSpellCastFx(AnimInstance* anim);
void EndSpellCastFx(AnimInstance* anim);
