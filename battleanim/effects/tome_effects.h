// The tome members' own routines beside their rows in data/: the starters
// that do more than start their timeline, the emitters and particles the
// descriptor layers do not cover, and the few timeline calls.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EfxTimelineRow;
struct Proc;

// Starters (indexes 25-28, 31, 32, 34, 62).
void BeginThunderEffect(AnimInstance* anim);
void BeginLightningEffect(AnimInstance* anim);
void BeginPurgeEffect(AnimInstance* anim);  // also clears the Purge sound counter
void BeginDevineEffect(AnimInstance* anim);
void BeginAlacaliburEffect(AnimInstance* anim);
void BeginStoneEffect(AnimInstance* anim);

// Every Purge sound, the main proc's and the emitter's, takes the next of
// 255, 254, 255... from one counter the starter clears.
extern uint32_t gPurgeSoundCount;
void PlayPurgeSound(int x, int curve);

// Timeline calls.
void PurgeSoundRow(Proc* mainProc, const EfxTimelineRow& row);    // at x args[0], curve 0
void PurgeEmitterRow(Proc* mainProc, const EfxTimelineRow& row);  // "efxPurgeOBJRND" on the opponent
// Stone's strike: unless it misses, the sound, the layer on the caster and
// the petrify colour when the opponent shows none.
void StoneHitRow(Proc* mainProc, const EfxTimelineRow& row);

// The seven screen positions of Purge's particles.
constexpr int kPurgeParticleCount = 7;
extern const int16_t kPurgeParticlePositions[kPurgeParticleCount][2];
