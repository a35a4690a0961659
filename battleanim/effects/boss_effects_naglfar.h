// The routines of three boss members beside their rows in data/: the
// dragon lord's breath, the evil eye and the gyre of rocks. Their starters,
// the black-out that hides the battle background's far layers, the rock
// gyre and its rocks, and the timeline calls the rows make.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EffectProc;
struct EfxTimelineRow;
struct Proc;

// Starters (indexes 71, 67, 70).
void BeginDrzDrakbreathEffect(AnimInstance* anim);
void BeginEvilEyeEffect(AnimInstance* anim);
void BeginNaglfarEffect(AnimInstance* anim);

// The breath's two layers, which the breath itself never starts.
Proc* StartDrzDrakbreathBg(AnimInstance* owner);
Proc* StartDrzDrakbreathBgCol(AnimInstance* owner);

// "efxNaglfarBlack" in the vertical-blank tree, counting nothing: the
// battle background darkens over `ramp` + 1 blanks, BG2 and BG3 go off, the
// two battle animations' sprites come back over as many, then the palette
// buffer is uploaded again.
Proc* StartNaglfarBlack(AnimInstance* target, int ramp);
void StepNaglfarBlack(Proc* proc, EffectProc* e);

// "efxNaglfarOBJRockGyre": rocks on the runs of its table, then its end
// after `lifetime` runs. The owner is the caster.
Proc* StartNaglfarRockGyre(AnimInstance* caster, int lifetime);
void StepNaglfarRockGyre(Proc* proc, EffectProc* e);
// One "efxNaglfarOBJ": rock script `index` (0..5) made on the caster for
// `lifetime` steps; for position set 0 or 1 moved to (x, y) plus the set's
// offset for the script, for any other set left where it was made.
Proc* StartNaglfarRock(AnimInstance* caster, int lifetime, int x, int y, int set, int index);
void StepNaglfarRock(Proc* proc, EffectProc* e);

// Timeline calls; the row's `at` names the instance.
void NaglfarBlackRow(Proc* mainProc, const EfxTimelineRow& row);     // timer 0, ramp 30
void NaglfarLayersOnRow(Proc* mainProc, const EfxTimelineRow& row);  // BG0-BG3 and sprites shown
void NaglfarWhiteOutRow(Proc* mainProc, const EfxTimelineRow& row);  // hold args[0], fade args[1]
void NaglfarWhiteInRow(Proc* mainProc, const EfxTimelineRow& row);   // hold args[0], fade args[1]
void NaglfarRockGyreRow(Proc* mainProc, const EfxTimelineRow& row);  // lifetime args[0], on the caster
// The strike's miss: the timer jumps to d + 314 and the missed variant
// keeps that frame's rows from running.
void NaglfarMissJumpRow(Proc* mainProc, const EfxTimelineRow& row);
