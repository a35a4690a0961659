// The staff members' own routines: the healing staves' alpha ramps and the
// second sprite of the strong heal, the area heal's foreground layer, the
// sleep's delayed sounds, Berserk's sprite window with its silhouette
// clone and the tint of a running sequence, and the calls the staves make
// from their timelines.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"

// The silhouette background seen through a unit's sprite window (Berserk,
// the class change's finish): 8 KB of tiles and an uncompressed 32 x 32 map.
constexpr uint32_t kSilhouetteBgGfx = 0x088C4FDC;
constexpr uint32_t kSilhouetteBgMap = 0x088C50DC;

struct AnimInstance;

// Starters of the table rows 38-49.
void BeginLiveEffect(AnimInstance* anim);
void BeginReliveEffect(AnimInstance* anim);
void BeginRecoverEffect(AnimInstance* anim);
void BeginReblowEffect(AnimInstance* anim);
void BeginReserveEffect(AnimInstance* anim);
void BeginReserveAltEffect(AnimInstance* anim);
void BeginRestEffect(AnimInstance* anim);
void BeginSilenceEffect(AnimInstance* anim);
void BeginSleepEffect(AnimInstance* anim);
void BeginHammarneEffect(AnimInstance* anim);
void BeginBerserkEffect(AnimInstance* anim);
void BeginMshieldEffect(AnimInstance* anim);

// "efxLiveALPHA": after `delay` frames the alpha blend's first weight runs
// from 0 to 16 (direction 0) or 16 to 0 (direction 1) over `duration`.
Proc* StartLiveAlpha(AnimInstance* anim, int delay, int duration, int direction);
// "efxReblowOBJ": the strong heal's second sprite, direction 0 or 1.
Proc* StartReblowObj(AnimInstance* caster, int direction);

// Layer routines.
void StepLiveAlpha(Proc* proc, EffectProc* e);
void StepReblowObj(Proc* proc, EffectProc* e);
void StartReserveBg2(Proc* proc, EffectProc* e);
void StepReserveBg2(Proc* proc, EffectProc* e);
void StepSleepSe(Proc* proc, EffectProc* e);
void StartBerserkObj(Proc* proc, EffectProc* e);
void StepBerserkObj(Proc* proc, EffectProc* e);
void StartBerserkBg(Proc* proc, EffectProc* e);
void StepBerserkBg(Proc* proc, EffectProc* e);
void StepBerserkClone(Proc* proc, EffectProc* e);

// The tint a running special sequence (kinds 1 and 2) takes while Berserk's
// background shows, and its end, which gives the sequence its palette back.
void StartSequenceTint();
void StopSequenceTint();
// Per 5-bit channel (tint x first + colour x second) / 16, 31 once the sum
// reaches 512; 16 colours from source to destination.
void MixTintPalette16(const uint16_t* source, uint16_t* destination, uint16_t tint, int firstWeight,
                      int secondWeight);

// Timeline calls; the row's `at` names the instance, its args the values.
void EfxCallLiveAlpha(Proc* mainProc, const EfxTimelineRow& row);  // delay, duration, direction
void EfxCallReblowObj(Proc* mainProc, const EfxTimelineRow& row);  // direction
void EfxCallHpBarLive(Proc* mainProc, const EfxTimelineRow& row);
void EfxCallFixedSound(Proc* mainProc, const EfxTimelineRow& row);  // sound, x, curve
void EfxCallFlashUnit(Proc* mainProc, const EfxTimelineRow& row);   // delay, frames, value
void EfxCallStopMusic(Proc* mainProc, const EfxTimelineRow& row);
// Colour args[0] on the target when the strike landed and none shows.
void EfxCallStatusColour(Proc* mainProc, const EfxTimelineRow& row);
// The sleep staff's cure: a target asleep (status kind 11) wakes on the map
// too, then in every case its colour goes.
void EfxCallRestWake(Proc* mainProc, const EfxTimelineRow& row);
