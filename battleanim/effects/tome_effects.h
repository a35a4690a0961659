// The tome members' own routines beside their rows in data/: the starters
// that do more than start their timeline, the emitters and particles the
// descriptor layers do not cover, and the few timeline calls.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EfxEmitterLayer;
struct EfxTimelineRow;
struct Proc;

// Starters (indexes 25-28, 31, 32, 34, 62).
void BeginThunderEffect(AnimInstance* anim);
void BeginLightningEffect(AnimInstance* anim);
void BeginPurgeEffect(AnimInstance* anim);  // also clears the Purge sound counter
void BeginDevineEffect(AnimInstance* anim);
void BeginAlacaliburEffect(AnimInstance* anim);
void BeginStoneEffect(AnimInstance* anim);
void BeginExcaliburEffect(AnimInstance* anim);
void BeginResireEffect(AnimInstance* anim);
void BeginShineEffect(AnimInstance* anim);
void BeginFenrirEffect(AnimInstance* anim);
void BeginMistyrainEffect(AnimInstance* anim);
void BeginHazymoonEffect(AnimInstance* anim);
void BeginLunaEffect(AnimInstance* anim);
void BeginOuraEffect(AnimInstance* anim);
void BeginFimbulvetrEffect(AnimInstance* anim);
void BeginThunderstormEffect(AnimInstance* anim);

// The layer starters the bosses' effects call: counted layers on `anim`.
void StartGespenstBg4(AnimInstance* anim, int duration);
void StartGespenstBgCol2(AnimInstance* anim);
void StartSuperdruidBg3(AnimInstance* anim);
void StartSuperdruidObj2(AnimInstance* anim);  // its sprite is left to the scene

// Every Purge sound, the main proc's and the emitter's, takes the next of
// 255, 254, 255... from one counter the starter clears.
extern uint32_t gPurgeSoundCount;
void PlayPurgeSound(int x, int curve);

// The emitters' own parts: Purge's sound at each particle's x, and
// Fenrir's scattering particles.
void PurgeParticleSound(const EfxEmitterLayer& layer, AnimInstance* owner, int n);
void StartFenrirScatterParticle(const EfxEmitterLayer& layer, AnimInstance* owner, int n);

// Timeline calls.
void PurgeSoundRow(Proc* mainProc, const EfxTimelineRow& row);  // at x args[0], curve 0
// Stone's strike: unless it misses, the sound, the layer on the caster and
// the petrify colour when the opponent shows none.
void StoneHitRow(Proc* mainProc, const EfxTimelineRow& row);

// PlayEfxSound(args[0], 256, args[1], args[2]): sounds at a fixed x.
void SoundAtRow(Proc* mainProc, const EfxTimelineRow& row);
// Excalibur's miss branch: on a miss the mark and the dodge (args[0] 0),
// then the end a frame later (args[0] 1); a hit goes on.
void ExcaliburMissRow(Proc* mainProc, const EfxTimelineRow& row);
// "efxResireBG" on the opponent: the strike's first half, then by the
// drain stage the end or the return half toward the caster.
void ResireBgRow(Proc* mainProc, const EfxTimelineRow& row);
void FenrirScatterRow(Proc* mainProc, const EfxTimelineRow& row);  // its sprites, then "efxFenrirOBJ2"
// Mistyrain's second sprite: started on the opponent (args[0] 0) and ended
// by the main proc (args[0] 1).
void MistyrainObj2Row(Proc* mainProc, const EfxTimelineRow& row);
void LunaOrbitersRow(Proc* mainProc, const EfxTimelineRow& row);       // the eight "efxLunaOBJ"
void FimbulvetrSnowRow(Proc* mainProc, const EfxTimelineRow& row);     // "efxFimbulvetrOBJ2"
void ThunderstormColorRow(Proc* mainProc, const EfxTimelineRow& row);  // "efxThunderstormCOLOR"
void ThunderstormDarkRow(Proc* mainProc, const EfxTimelineRow& row);   // "efxThunderstormDARK", tree 0
// PlayEfxSound(args[0], 256, the opponent's x, 0).
void OpponentSoundFlatRow(Proc* mainProc, const EfxTimelineRow& row);

// StartRestWin-like per-line scroll starting at BG1's current horizontal
// scroll: StartRestWinH(at, args[0], scroll, args[1]).
void RestWinHRow(Proc* mainProc, const EfxTimelineRow& row);
// StartRestRst(at, args[0..3]) with "efxResireRST" (args[5] 0: amplitude
// 0 up to 128) or "efxLunaRST" (1: 128 down to 0) over args[4] frames.
void RasterRampRow(Proc* mainProc, const EfxTimelineRow& row);
// The lens pair on the opponent: Luna's (args[0] 0) or Excalibur's (1).
void LensRow(Proc* mainProc, const EfxTimelineRow& row);

// The ROM's sine table (4096 = 1.0, 256 steps a turn) read at its address:
// an index up to 319 reads on into the cosine quarter; 0 without a ROM.
int EfxRomSine(int index);

constexpr int kFenrirScatterCount = 8;
extern const uint8_t kFenrirScatterAngles[kFenrirScatterCount];
constexpr int kFenrirScatterFrames = 30;
constexpr int kFenrirScatterRadius = 300;

constexpr int kLunaOrbiterCount = 8;
constexpr int kLunaRadius = 50;
constexpr int kSnowflakeCount = 32;

// The second Mistyrain sprite's two scripts: the one it starts on and the
// one it restarts on.
const uint32_t* MistyrainObj2Scripts();
