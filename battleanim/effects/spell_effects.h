// The spell effect family: command 5 picks the striking side's member
// through the starter table, and the starters of the members built so far.
#pragma once

struct AnimInstance;

constexpr int kEffectStarterCount = 72;

// A member's start: takes the caster's main instance and returns at once;
// everything visible happens in the procs it starts.
using EffectStarter = void (*)(AnimInstance* anim);

// Command 5: the starter of the side's effect index. An index without a
// starter (entry 50, outside 0..71, the refused -2 or the transformation's
// -1) plays the neutral effect, so the strike still lands and the turn
// still passes.
void StartSpellEffect(AnimInstance* anim);

// Index 0, "efxDummymagic": the hit mark at once, the turn mark ten frames
// on when the opponent has a round left; draws and plays nothing.
void BeginDummymagicEffect(AnimInstance* anim);
// Indexes 22 and 23: "efxFire" as Fire and as Elfire.
void BeginFireEffect(AnimInstance* anim);
void BeginElfireEffect(AnimInstance* anim);

// The empty rows (17, 24, 33, 35, 54, 56, 57): nothing at all.
void BeginNoEffect(AnimInstance* anim);
