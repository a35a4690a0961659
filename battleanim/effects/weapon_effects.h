// The weapon, song and breath members' own routines: the hand axe's two
// flights and the whirr that follows it, the thrown spear's one starter for
// its eleven looks, the bolt's opening sound, and the calls the song and
// the breaths make from their timelines.
#pragma once

#include "battleanim/efx_layers.h"

struct AnimInstance;

// Starters of the table rows 1-16 and 18-21, and of the four colourings
// of the dance (58-61).
void BeginTeonoEffect(AnimInstance* anim);
void BeginArrowEffect(AnimInstance* anim);
// The thrown spear: one starter, the look (3..13) choosing the sprite.
void BeginTeyariEffect(AnimInstance* anim, int look);
template <int kLook>
void BeginTeyariEffectOf(AnimInstance* anim) {
  BeginTeyariEffect(anim, kLook);
}
void BeginSongEffect(AnimInstance* anim);
void BeginDanceEffect(AnimInstance* anim);
void BeginShooterEffect(AnimInstance* anim);
void BeginHurtmutEffect(AnimInstance* anim);
void BeginFirebreathEffect(AnimInstance* anim);
void BeginIcebreathEffect(AnimInstance* anim);
void BeginDarkbreathEffect(AnimInstance* anim);
void BeginDanceparaEffect(AnimInstance* anim, int colouring);  // 1..4
template <int kColouring>
void BeginDanceparaEffectOf(AnimInstance* anim) {
  BeginDanceparaEffect(anim, kColouring);
}

// The hand axe's layers.
void StartTeonoFlight(Proc* proc, EffectProc* e);
void StepTeonoFlight(Proc* proc, EffectProc* e);
void StartTeonoReturn(Proc* proc, EffectProc* e);
void StepTeonoReturn(Proc* proc, EffectProc* e);

// Timeline calls; the row's `at` names the instance, its args the values.
// The refreshed unit's own colours back in its first sprite bank, then its
// status colour goes on.
void EfxCallRestoreSongPalette(Proc* mainProc, const EfxTimelineRow& row);
