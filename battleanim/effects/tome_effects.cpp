#include "battleanim/effects/tome_effects.h"

#include <iterator>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_layers.h"
#include "data/spell_effects_tomes.h"

uint32_t gPurgeSoundCount;

const int16_t kPurgeParticlePositions[kPurgeParticleCount][2] = {
    {208, 48}, {160, 144}, {64, 64}, {192, 96}, {128, 48}, {32, 96}, {80, 128},
};

namespace {

constexpr int kSoundVolume = 256;
constexpr int kPurgeSoundEven = 255;
constexpr int kPurgeSoundOdd = 254;
constexpr int kPurgeEmitInterval = 7;
constexpr int kStoneColorState = 11;
constexpr int kStoneHitSound = 953;

AnimInstance* OpponentOf(Proc* mainProc) {
  AnimInstance* caster = EfxProcOf(mainProc)->anim;
  return caster ? GetOpponentAnim(caster) : nullptr;
}

// A counted proc of a member's own script, owned by `owner`; its on-end
// callback (the skeleton's) gives the count back. Null when none is free.
Proc* StartCountedProc(const ProcCommand* script, AnimInstance* owner) {
  Proc* proc = ProcTrySpawn(script, 3);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  *e = {};
  e->owner = owner;
  e->kind = kEfxLayerEmitter;
  TakeEfxLiveSubProc();
  e->counted = 1;
  return proc;
}

// "efxPurgeOBJRND": a particle every eighth step, at the next position.
void PurgeEmitterStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer <= kPurgeEmitInterval) return;
  e->timer = 0;
  const int16_t* at = kPurgeParticlePositions[e->emitted % kPurgeParticleCount];
  if (Proc* particle = StartEfxObjLayer(kPurgeParticleLayer, e->owner)) {
    if (AnimInstance* sprite = EfxProcOf(particle)->anim) {
      sprite->x = at[0];
      sprite->y = at[1];
    }
  }
  PlayPurgeSound(at[0], 1);
  if (++e->emitted >= kPurgeParticleCount) ProcTerminate(proc);
}

const ProcCommand kPurgeEmitterScript[] = {
    ProcCmdName("efxPurgeOBJRND"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(PurgeEmitterStep),
    ProcCmdEnd(),
};

}  // namespace

void PlayPurgeSound(int x, int curve) {
  const int sound = gPurgeSoundCount % 2 == 0 ? kPurgeSoundEven : kPurgeSoundOdd;
  ++gPurgeSoundCount;
  PlayEfxSound(sound, kSoundVolume, x, curve);
}

void PurgeSoundRow(Proc*, const EfxTimelineRow& row) { PlayPurgeSound(row.args[0], 0); }

void PurgeEmitterRow(Proc* mainProc, const EfxTimelineRow&) {
  StartCountedProc(kPurgeEmitterScript, OpponentOf(mainProc));
}

void StoneHitRow(Proc* mainProc, const EfxTimelineRow&) {
  if (EfxProcOf(mainProc)->isMiss) return;
  AnimInstance* caster = EfxProcOf(mainProc)->anim;
  AnimInstance* opponent = OpponentOf(mainProc);
  PlayEfxSound(kStoneHitSound, kSoundVolume, opponent ? opponent->x : 0, 1);
  StartEfxBgLayer(kStoneBgLayer, caster);
  if (opponent && GetStatusEfxState(opponent) == 0) SetStatusEfxState(opponent, kStoneColorState);
}

void BeginThunderEffect(AnimInstance* anim) { StartEfxMember(kThunderStarter, anim); }
void BeginLightningEffect(AnimInstance* anim) { StartEfxMember(kLightningStarter, anim); }
void BeginPurgeEffect(AnimInstance* anim) {
  gPurgeSoundCount = 0;
  StartEfxMember(kPurgeStarter, anim);
}
void BeginDevineEffect(AnimInstance* anim) { StartEfxMember(kDevineStarter, anim); }
void BeginAlacaliburEffect(AnimInstance* anim) { StartEfxMember(kAlacaliburStarter, anim); }
void BeginStoneEffect(AnimInstance* anim) { StartEfxMember(kStoneStarter, anim); }
