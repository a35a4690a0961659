#include "battleanim/effects/tome_effects.h"

#include <iterator>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_layers.h"
#include "battleanim/spell_cast_fx.h"
#include "data/efx_address_lists.h"
#include "data/spell_effects_tomes.h"
#include "engine/core/curves.h"
#include "engine/core/ram_layout.h"
#include "port/core/memory_map.h"

uint32_t gPurgeSoundCount;

const int16_t kShineParticleOffsets[kShineParticleCount][2] = {{-4, -54}, {-40, -24}, {4, 4}, {20, -20}};
const uint8_t kFenrirScatterAngles[kFenrirScatterCount] = {184, 85, 66, 119, 158, 39, 135, 210};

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

// "efxShineOBJRND": a particle every second step at the next offset from
// the opponent, mirrored on the right side.
void ShineEmitterStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer < 2) return;
  e->timer = 0;
  const int16_t* offset = kShineParticleOffsets[e->emitted % kShineParticleCount];
  if (Proc* particle = StartEfxObjLayer(kShineParticleLayer, e->owner)) {
    AnimInstance* sprite = EfxProcOf(particle)->anim;
    if (sprite && e->owner) {
      sprite->x = static_cast<int16_t>(e->owner->x + (IsAnimOnRight(e->owner) ? -offset[0] : offset[0]));
      sprite->y = static_cast<int16_t>(e->owner->y + offset[1]);
    }
  }
  if (++e->emitted >= kShineParticleCount) ProcTerminate(proc);
}

const ProcCommand kShineEmitterScript[] = {
    ProcCmdName("efxShineOBJRND"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(ShineEmitterStep),
    ProcCmdEnd(),
};

// "efxFenrirOBJ2Chiri": flies out from its origin along its angle, 300
// pixels in 30 frames.
void FenrirParticleStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  const int angle = e->work[2];
  const int r = Interpolate(kCurveLinear, 0, kFenrirScatterRadius, e->timer, kFenrirScatterFrames);
  if (e->anim) {
    e->anim->x = static_cast<int16_t>(e->work[0] + ((EfxRomSine(angle) * r) >> 12));
    e->anim->y = static_cast<int16_t>(e->work[1] + ((EfxRomSine(angle + 64) * r) >> 12));
  }
  if (++e->timer > kFenrirScatterFrames) {
    if (e->anim && e->anim->state != 0) DeleteAnim(e->anim);
    e->anim = nullptr;
    ProcTerminate(proc);
  }
}

const ProcCommand kFenrirParticleScript[] = {
    ProcCmdName("efxFenrirOBJ2Chiri"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(FenrirParticleStep),
    ProcCmdEnd(),
};

constexpr uint32_t kFenrirParticleScripts[2] = {0x0889CDA0, 0x0889CDCC};
constexpr uint16_t kCreatedSpriteBase = 0x2840;

// "efxFenrirOBJ2": a particle every second step, eight in all.
void FenrirScatterStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer < 2) return;
  e->timer = 0;
  const int n = e->emitted;
  if (Proc* particle = StartCountedProc(kFenrirParticleScript, e->owner)) {
    EffectProc* p = EfxProcOf(particle);
    p->work[0] = e->owner ? e->owner->x : 0;
    p->work[1] = e->owner ? e->owner->y : 0;
    p->work[2] = kFenrirScatterAngles[n % kFenrirScatterCount];
    if (const uint32_t* script = RomData<uint32_t>(kFenrirParticleScripts[n % 2], 4)) {
      p->anim = CreateAnim(script, 120);
      if (p->anim) {
        p->anim->oamBase = kCreatedSpriteBase;
        p->anim->x = p->work[0];
        p->anim->y = p->work[1];
      }
    }
  }
  if (++e->emitted >= kFenrirScatterCount) ProcTerminate(proc);
}

const ProcCommand kFenrirScatterScript[] = {
    ProcCmdName("efxFenrirOBJ2"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(FenrirScatterStep),
    ProcCmdEnd(),
};

// "efxResireBG": stages of work[0].
enum ResireStage : int16_t { kResireFirst, kResireWait, kResirePause, kResireReturn };
constexpr int kResireReturnSound = 294;

// One step of a BG table over per-value maps and graphics.
uint16_t StepResireValues(EffectProc* e) {
  const uint16_t v = StepEfxFrameTable(&e->timer2, &e->frameIndex, e->frameTable);
  if (v >= kEfxFrameMarkers) return v;
  if (kResireBgGfx[v] != e->loadedGfx) {
    e->loadedGfx = kResireBgGfx[v];
    LoadEfxBgGfx(e->loadedGfx, 8192);
  }
  LoadEfxTilemap(e->owner, gResireBgMaps[v], gResireBgMaps[v]);
  return v;
}

void EndResire(Proc* proc) {
  RestoreEfxBlend();
  EndSpellCastFx();
  ProcTerminate(proc);
}

void ResireBgStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  switch (e->work[0]) {
    case kResireFirst:
      if (StepResireValues(e) != EFX_FRAME_END) return;
      ClearEfxBgMap();
      if (e->isMiss) {
        EndResire(proc);
        return;
      }
      e->work[0] = kResireWait;
      e->timer = 0;
      e->timer3 = 1;
      return;
    case kResireWait:
      if (gEfxFlags.efxDrainStage == 2) {
        EndResire(proc);
        return;
      }
      if (e->timer < e->timer3) ++e->timer;
      if (e->timer < e->timer3 || gEfxFlags.efxDrainStage != 1) return;
      e->frameTable = kResireReturnFrames;
      e->frameIndex = 0;
      e->timer2 = 0;
      e->timer = 0;
      if (BattleAnimDistanceMode() != 0) {
        e->timer3 = static_cast<int16_t>(GetEfxDistanceOffset());
        StartFarAttackPan(e->owner, -1);
      }
      e->work[0] = kResirePause;
      return;
    case kResirePause:
      if (++e->timer <= e->timer3) return;
      if (BattleAnimDistanceMode() != 0) SetEfxBgOffset(IsAnimOnRight(e->owner) ? 24 : 232, 0);
      if (AnimInstance* caster = e->owner ? GetOpponentAnim(e->owner) : nullptr) {
        PlayEfxSound(kResireReturnSound, kSoundVolume, caster->x, 1);
      }
      e->work[0] = kResireReturn;
      return;
    default:
      if (StepResireValues(e) != EFX_FRAME_END) return;
      ClearEfxBgMap();
      EndResire(proc);
      return;
  }
}

const ProcCommand kResireBgScript[] = {
    ProcCmdName("efxResireBG"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(ResireBgStep),
    ProcCmdEnd(),
};

}  // namespace

int EfxRomSine(int index) {
  // Kept: no mask, as the callers compute their indexes.
  const int16_t* at = RomData<int16_t>(kRomSineTableAddress + 2 * static_cast<uint32_t>(index), 2);
  return at ? *at : 0;
}

void SoundAtRow(Proc*, const EfxTimelineRow& row) {
  PlayEfxSound(row.args[0], kSoundVolume, row.args[1], row.args[2]);
}

void ExcaliburMissRow(Proc* mainProc, const EfxTimelineRow& row) {
  EffectProc* e = EfxProcOf(mainProc);
  if (!e->isMiss) return;
  AnimInstance* opponent = OpponentOf(mainProc);
  if (row.args[0] == 0) {
    if (opponent) opponent->roundState |= kRoundStateHitMark;
    StartHitOnAnim(opponent, 1);
    return;
  }
  const EfxTimelineRow end = {row.frame, row.nearFrame, row.rule,      kEfxActEnd, kEfxAtCaster,
                              0,         nullptr,       {kEfxEndGlow}, nullptr};
  RunEfxTimelineRow(mainProc, end);
}

void ResireBgRow(Proc* mainProc, const EfxTimelineRow&) {
  AnimInstance* opponent = OpponentOf(mainProc);
  Proc* proc = StartCountedProc(kResireBgScript, opponent);
  if (!proc) return;
  EffectProc* e = EfxProcOf(proc);
  e->isMiss = EfxProcOf(mainProc)->isMiss;
  e->frameTable = kResireFirstFrames;
  LoadEfxBgPalette(kResireBgPalette, 32);
  SetupEfxBlend();
  if (BattleAnimDistanceMode() != 0) SetEfxBgOffset(IsAnimOnRight(opponent) ? 232 : 24, 0);
}

void ShineEmitterRow(Proc* mainProc, const EfxTimelineRow&) {
  StartCountedProc(kShineEmitterScript, OpponentOf(mainProc));
}

void FenrirScatterRow(Proc* mainProc, const EfxTimelineRow&) {
  LoadEfxObjPalette(kFenrirScatterPalette, 32);
  LoadEfxObjGfx(kFenrirScatterGfx, 4096);
  StartCountedProc(kFenrirScatterScript, OpponentOf(mainProc));
}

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
void BeginExcaliburEffect(AnimInstance* anim) { StartEfxMember(kExcaliburStarter, anim); }
void BeginResireEffect(AnimInstance* anim) { StartEfxMember(kResireStarter, anim); }
void BeginShineEffect(AnimInstance* anim) { StartEfxMember(kShineStarter, anim); }
void BeginFenrirEffect(AnimInstance* anim) { StartEfxMember(kFenrirStarter, anim); }
