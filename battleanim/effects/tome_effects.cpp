/*
 * Runs the special pieces of the tome spells: flying and circling sprites, snow, flashes,
 * darkening, line distortion and the background of the draining spell. A Begin function hands a
 * starter to StartEfxMember, and the Row functions then receive the main proc with a timeline row
 * and spawn procs for the caster's opponent or the row's unit. Those procs keep their state in
 * EffectProc, where work, timer, timer2 and timer3 mean something different for each effect, so a
 * starter must fill exactly the fields its step function reads. The steps move sprites, swap maps
 * or change palettes until they end themselves or the main proc ends them.
 */
#include "battleanim/effects/tome_effects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "data/efx_address_lists.h"
#include "data/spell_effects_staves.h"
#include "data/spell_effects_tomes.h"
#include "data/weapon_skill_efx_rows.h"
#include "engine/core/curves.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"

// Counts the purge sounds since BeginPurgeEffect set it to 0; only its parity matters, so wrapping
// past the largest uint32_t value would not disturb the alternation.
uint32_t gPurgeSoundCount;

// One direction per particle, in units of 256 to the circle: the steps read sine at the angle for
// x and 64 entries further on, a quarter turn, for y.
const uint8_t kFenrirScatterAngles[kFenrirScatterCount] = {184, 85, 66, 119, 158, 39, 135, 210};

namespace {

constexpr int kPurgeSoundEven = 255;
constexpr int kPurgeSoundOdd = 254;
constexpr int kStoneColorState = 11;
constexpr int kStoneHitSound = 953;

// "efxFenrirOBJ2Chiri": flies out from its origin along its angle, 300
// pixels in 30 frames.
void FenrirParticleStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  const int angle = e->work[2];
  // The radius is worked out afresh from the timer and applied to the stored origin, so rounding
  // errors do not add up. At timer 15 of 30 the linear curve gives 150 of the 300 pixels.
  const int r = Interpolate(kCurveLinear, 0, kFenrirScatterRadius, e->timer, kFenrirScatterFrames);
  if (e->anim) {
    e->anim->x = static_cast<int16_t>(e->work[0] + ((EfxRomSine(angle) * r) >> 12));
    e->anim->y = static_cast<int16_t>(e->work[1] + ((EfxRomSine(angle + 64) * r) >> 12));
  }
  // The timer runs from 0 to 30, which makes 31 steps; the last one sets the full radius and
  // deletes the sprite in the same step. A sprite whose state is already 0 is only forgotten, not
  // deleted again.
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
// The 0x0800 in this value is the same priority 2 that LunaOrbiterStep sets under its 0x0C00 mask.
constexpr uint16_t kCreatedSpriteBase = 0x2840;

// "efxResireBG": stages of work[0].
enum ResireStage : int16_t { kResireFirst, kResireWait, kResirePause, kResireReturn };
constexpr int kResireReturnSound = 294;

// One step of a BG table over per-value maps and graphics.
uint16_t StepResireValues(EffectProc* e) {
  // A result at or above kEfxFrameMarkers is a marker and must not index the map and graphics
  // tables, so it goes straight back to the caller, which looks for EFX_FRAME_END. The frame
  // table, its index and timer2 belong to the proc, so one function serves both the first run and
  // the return.
  const uint16_t v = StepEfxFrameTable(&e->timer2, &e->frameIndex, e->frameTable);
  if (v >= kEfxFrameMarkers) return v;
  // The 8192 bytes of graphics are copied only when the new value uses a different set from the
  // last one loaded; the map below is loaded for every value.
  if (kResireBgGfx[v] != e->loadedGfx) {
    e->loadedGfx = kResireBgGfx[v];
    LoadEfxBgGfx(e->loadedGfx, 8192);
  }
  LoadEfxTilemap(e->owner, gResireBgMaps[v], gResireBgMaps[v]);
  return v;
}

// All three ways out pass through here: a miss after the first run, drain stage 2 while waiting,
// and the end of the return run. EndSpellCastFx is called from this proc, so a new exit must come
// here too.
void EndResire(Proc* proc) {
  RestoreEfxBlend();
  EndSpellCastFx();
  ProcTerminate(proc);
}

// Plays the first frame table over the opponent, then waits for gEfxFlags.efxDrainStage: 1 starts
// the return towards the caster, 2 ends the spell without it. A miss never reaches the wait.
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
      // With timer3 at 1, the first waiting step already raises timer to 1, so in practice only
      // the drain stage holds the proc here.
      e->timer3 = 1;
      return;
    case kResireWait:
      if (gEfxFlags.efxDrainStage == 2) {
        EndResire(proc);
        return;
      }
      if (e->timer < e->timer3) ++e->timer;
      if (e->timer < e->timer3 || gEfxFlags.efxDrainStage != 1) return;
      // The table changes together with its index and timer2, because StepEfxFrameTable goes on
      // from those two; left over from the first run, they would start the return in the wrong
      // place.
      e->frameTable = kResireReturnFrames;
      e->frameIndex = 0;
      e->timer2 = 0;
      e->timer = 0;
      if (BattleAnimDistanceMode() != 0) {
        // timer3 is reused as the length of the pause, which takes timer3 + 1 steps. In distance
        // mode 0 it keeps its 1, so the pause is two steps and no pan runs.
        e->timer3 = static_cast<int16_t>(GetEfxDistanceOffset());
        StartFarAttackPan(e->owner, -1);
      }
      e->work[0] = kResirePause;
      return;
    case kResirePause:
      if (++e->timer <= e->timer3) return;
      // The owner is the opponent, so these offsets are the reverse of those ResireBgRow set for
      // the first run. 232 is 256 - 24, the same shift the other way on a background that wraps at
      // 256.
      if (BattleAnimDistanceMode() != 0) SetEfxBgOffset(IsAnimOnRight(e->owner) ? 24 : 232, 0);
      if (AnimInstance* caster = e->owner ? GetOpponentAnim(e->owner) : nullptr) {
        PlayEfxSound(kResireReturnSound, kBattleSoundVolume, caster->x, 1);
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

// Restarts a sprite's script at a ROM script (position, loop start, timer).
void RestartSpriteScript(AnimInstance* sprite, uint32_t address) {
  // loopStart moves along with pc, otherwise a loop in the new script would jump back into the old
  // one; clearing the timer drops the wait left from the old script. An address that does not
  // resolve leaves the sprite on its current script.
  const uint32_t* script = RomData<uint32_t>(address, 4);
  if (!sprite || !script) return;
  sprite->pc = sprite->loopStart = script;
  sprite->timer = 0;
}

// Clearing the pointer makes a second call harmless. That matters because the orbiter and
// snowflake steps call this just before ProcTerminate, and their end hook calls it again.
void DeleteSpriteOf(EffectProc* e) {
  if (e->anim && e->anim->state != 0) DeleteAnim(e->anim);
  e->anim = nullptr;
}

// "efxMistyrainOBJ2": its sprite, made on the placeholder 4 pixels above
// the opponent, takes its first script on the first step and comes to the
// front; after the script's sleep of 14 frames it restarts on its second
// script at once and then every 40 frames, until the main proc ends it.
constexpr uint32_t kMistyrainObj2Scripts[2] = {0x0886E248, 0x0886E27C};
constexpr int kMistyrainObj2Sleep = 14;
constexpr int kMistyrainObj2Period = 40;
constexpr int kMistyrainObj2Priority = 20;
constexpr int kMistyrainObj2MadePriority = 120;  // as every effect sprite is made

void MistyrainObj2First(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  RestartSpriteScript(e->anim, kMistyrainObj2Scripts[0]);
  if (e->anim) {
    e->anim->priority = kMistyrainObj2Priority;
    // The sprite was made with priority 120, so the list has to be sorted again before the new
    // value of 20 can change its place.
    ResortAnimList();
  }
  // Starting at 39 lets the first loop step count to 40 and restart the script at once; after that
  // the counter begins at 0 and needs the full 40 steps.
  e->timer = kMistyrainObj2Period - 1;
}

void MistyrainObj2Loop(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer < kMistyrainObj2Period) return;
  e->timer = 0;
  RestartSpriteScript(e->anim, kMistyrainObj2Scripts[1]);
}

// Used as the end hook so that the sprite also goes when the proc is ended from outside, as
// MistyrainObj2Row does, and not just when its own step finishes.
void DeleteSpriteOnEnd(Proc* proc) {
  DeleteSpriteOf(EfxProcOf(proc));
  EfxLayerOnEnd(proc);
}

// The yield keeps the first script for the first step: the starter fills
// the user area after the spawn.
const ProcCommand kMistyrainObj2Script[] = {
    ProcCmdName("efxMistyrainOBJ2"),
    ProcCmdSetOnEnd(DeleteSpriteOnEnd),
    ProcCmdYield(),
    ProcCmdCall(MistyrainObj2First),
    ProcCmdSleep(kMistyrainObj2Sleep),
    ProcCmdSetRoutine(MistyrainObj2Loop),
    ProcCmdEnd(),
};

// "efxLunaOBJ" k: spirals out over 21 steps, circles at radius 50 for 61,
// spirals in at double speed over 11. work: phase, stage, centre x, y.
constexpr int kLunaStageSteps[3] = {21, 61, 11};
constexpr uint32_t kLunaOrbiterScript = 0x0896E610;
constexpr uint32_t kLunaStageScripts[2] = {0x0896E870, 0x0896E648};
constexpr int kLunaCurveOut = 4;
constexpr int kLunaCurveIn = 1;

void LunaOrbiterStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // A reference into work[1], so raising stage below is what moves the proc on. The value -1 set
  // by LunaOrbitersRow marks the set-up step.
  int16_t& stage = e->work[1];
  if (stage < 0) {
    // LunaOrbitersRow spawns these procs without StartEfxCountedProc, so the count is taken here
    // and the counted flag set along with it.
    TakeEfxLiveSubProc();
    e->counted = 1;
    e->anim = CreateEfxObjAnim(e->owner, kLunaOrbiterScript, kLunaOrbiterScript, kLunaOrbiterScript,
                               kLunaOrbiterScript);
    if (e->anim) {
      // Parks the sprite past the 240 pixel screen width until the next step gives it a place on
      // the spiral.
      e->anim->x = 256;
      e->anim->y = 256;
      e->anim->timer = 0;
      e->anim->oamBase = static_cast<uint16_t>((e->anim->oamBase & ~0x0C00) | 0x0800);  // priority 2
    }
    e->work[2] = e->owner ? e->owner->x : 0;
    e->work[3] = e->owner ? e->owner->y : 0;
    // 65536 is a full circle and 0x2AAA is 10922, about a sixth of it. Orbiter 1 starts at table
    // index 10922 >> 8 = 42, orbiter 3 at 32766 >> 8 = 127. The double cast keeps the low 16 bits
    // in the signed work field.
    e->work[0] = static_cast<int16_t>(static_cast<uint16_t>(e->frameIndex * 0x2AAA));
    stage = 0;
    return;
  }
  // The phase is handled unsigned so that passing 65535 simply wraps to the start of the circle
  // and phase >> 8 stays within 0-255. At 512 a step a whole turn would take 128 steps, so the 61
  // steps of the middle stage cover a little less than half of one.
  uint16_t phase = static_cast<uint16_t>(e->work[0]);
  int r = kLunaRadius;
  if (stage == 0) {
    phase = static_cast<uint16_t>(phase + 512);
    // timer2 goes from 0 to 20 during the 21 steps of this stage, so its last step has the full
    // radius and the circling stage joins without a jump.
    r = Interpolate(kLunaCurveOut, 0, kLunaRadius, e->timer2, 20);
    if (e->timer2 < 20) ++e->timer2;
  } else if (stage == 1) {
    phase = static_cast<uint16_t>(phase + 512);
  } else {
    phase = static_cast<uint16_t>(phase + 1024);
    r = Interpolate(kLunaCurveIn, kLunaRadius, 0, e->timer2, 10);
    ++e->timer2;
  }
  e->work[0] = static_cast<int16_t>(phase);
  if (e->anim) {
    e->anim->x = static_cast<int16_t>(e->work[2] + ((EfxRomSine(phase >> 8) * r) >> 12));
    e->anim->y = static_cast<int16_t>(e->work[3] + ((EfxRomSine((phase >> 8) + 64) * r) >> 12));
  }
  // timer counts the steps of the current stage, while timer2 drives the radius; both restart for
  // the next stage. The script is picked before stage is raised: entry 0 for the circling, entry 1
  // for the way in. After the third stage the sprite and the proc go.
  if (++e->timer < kLunaStageSteps[stage]) return;
  e->timer = 0;
  e->timer2 = 0;
  if (stage < 2) {
    RestartSpriteScript(e->anim, kLunaStageScripts[stage]);
    ++stage;
    return;
  }
  DeleteSpriteOf(e);
  ProcTerminate(proc);
}

const ProcCommand kLunaOrbiterScriptProc[] = {
    ProcCmdName("efxLunaOBJ"),
    ProcCmdSetOnEnd(DeleteSpriteOnEnd),
    ProcCmdSetRoutine(LunaOrbiterStep),
    ProcCmdEnd(),
};

// "efxFimbulvetrOBJ2Fall": one proc, two flakes on alternate frames; its
// eight values come from the secondary generator only.
constexpr int kSnowflakeFrames = 100;
constexpr uint32_t kSnowflakeScript = 0x0885B348;
constexpr uint32_t kSnowflakeShownScripts[2] = {0x0885B3A8, 0x0885B3B0};  // small, big

// Positions are in 1/256 pixel in 16 bits, so they wrap at 256 pixels without a test: 0xFF80 +
// 0x0A00 becomes 0x0980, pixel 9. The timer is raised first, so the first step shows the second
// flake, and step 101 deletes the sprite.
void SnowflakeStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer > kSnowflakeFrames) {
    DeleteSpriteOf(e);
    ProcTerminate(proc);
    return;
  }
  // isMiss has nothing to do with a miss here: StartSnowflake stores the size in it, 1 for big.
  // The script is set again on every step, which holds the sprite at its beginning.
  RestartSpriteScript(e->anim, kSnowflakeShownScripts[e->isMiss]);
  uint16_t* flake = reinterpret_cast<uint16_t*>(e->work);
  int x, y;
  if (e->timer % 2 == 0) {
    flake[0] = static_cast<uint16_t>(flake[0] + flake[2]);
    flake[1] = static_cast<uint16_t>(flake[1] + flake[3]);
    x = flake[0] >> 8;
    y = flake[1] >> 8;
  } else {
    flake[5] = static_cast<uint16_t>(flake[5] + flake[6] + flake[7]);
    x = flake[4] >> 8;
    y = flake[5] >> 8;
  }
  if (e->anim) {
    e->anim->x = static_cast<int16_t>(x);
    e->anim->y = static_cast<int16_t>(y);
  }
}

const ProcCommand kSnowflakeScriptProc[] = {
    ProcCmdName("efxFimbulvetrOBJ2Fall"),
    ProcCmdSetOnEnd(DeleteSpriteOnEnd),
    ProcCmdSetRoutine(SnowflakeStep),
    ProcCmdEnd(),
};

void StartSnowflake(AnimInstance* owner, int i) {
  Proc* proc = StartEfxCountedProc(kSnowflakeScriptProc, owner);
  if (!proc) return;
  EffectProc* e = EfxProcOf(proc);
  // Two in every eight flakes are big: 6, 7, 14, 15 and so on, 8 of the 32.
  const bool big = i % 8 >= 6;
  e->isMiss = big ? 1 : 0;
  // If the script does not resolve, the proc still runs its 100 frames without a sprite, as the
  // step tests for null.
  if (const uint32_t* script = RomData<uint32_t>(kSnowflakeScript, 4)) {
    e->anim = CreateAnim(script, 120);
    if (e->anim) {
      e->anim->oamBase = kCreatedSpriteBase;
      e->anim->x = 256;
      e->anim->y = 256;
    }
  }
  // The base speed in 1/256 pixel: a big flake gets 0xA00 plus up to 0x1FF, which is 10 to just
  // under 12 pixels, a small one 7 to just under 9.
  const uint16_t b = big ? 0xA00 : 0x700;
  uint16_t* flake = reinterpret_cast<uint16_t*>(e->work);
  // The order of the eight draws decides which value each field gets from the generator, so
  // reordering them changes the snowfall for the same seed.
  flake[0] = static_cast<uint16_t>(RandomBelowOrEqual(65535));
  flake[1] = static_cast<uint16_t>(RandomBelowOrEqual(65535));
  flake[2] = static_cast<uint16_t>((RandomBelowOrEqual(65535) & 0x1FF) + b);
  // Gives -256 to 767, from one pixel back to just under three forward. A negative value is stored
  // as its 16-bit wrap, 0xFF00 for -256, and adding it still moves the flake back by one pixel.
  flake[3] = static_cast<uint16_t>((RandomBelowOrEqual(65295) & 0x3FF) - 256);
  flake[4] = static_cast<uint16_t>(RandomBelowOrEqual(65295));
  flake[5] = static_cast<uint16_t>(RandomBelowOrEqual(65295));
  flake[6] = static_cast<uint16_t>((RandomBelowOrEqual(65295) & 0x1FF) + b);
  flake[7] = static_cast<uint16_t>((RandomBelowOrEqual(65295) & 0x3FF) - 256);
}

// "efxFimbulvetrOBJ2": the 32 flakes on its first step.
void SnowfallStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  for (int i = 0; i < kSnowflakeCount; ++i) StartSnowflake(e->owner, i);
  ProcTerminate(proc);
}

const ProcCommand kSnowfallScript[] = {
    ProcCmdName("efxFimbulvetrOBJ2"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(SnowfallStep),
    ProcCmdEnd(),
};

// "efxThunderstormCOLOR": its script sleeps 94 frames, flashes (a), sleeps
// 3, brings the work palette back from white (b), sleeps 20, fades the
// layer out (c) and ends; timer2 is the running stage's duration.
void ThunderstormFlash(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (e->owner) PlayEfxSound(282, kBattleSoundVolume, e->owner->x, 1);
  StartFlashBgWhite(e->owner, 38);
  // Prepares the next stage: ThunderstormBrighten relies on finding timer at 0 and its length in
  // timer2, just as it leaves 0 and 10 for ThunderstormFade.
  e->timer = 0;
  e->timer2 = 5;
}

void ThunderstormBrighten(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // With timer2 at 5 this runs for timer 0 to 5, six steps, from fully white at 16 to no white at
  // 0; stopping the routine then lets the script go on.
  WhitenFlashPaletteFromBuffer(Interpolate(kCurveLinear, 16, 0, e->timer, e->timer2));
  if (++e->timer <= e->timer2) return;
  e->timer = 0;
  e->timer2 = 10;
  ProcStopRoutine(proc);
}

void ThunderstormFade(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  SetBlendEffect(1, Interpolate(kCurveLinear, 16, 0, e->timer, e->timer2), 16, 0);
  if (++e->timer <= e->timer2) return;
  // The map goes before the blend is restored; the other way round, the faded layer could come
  // back at its normal strength.
  ClearEfxBgMap();
  RestoreEfxBlend();
  ProcStopRoutine(proc);
}

const ProcCommand kThunderstormColorScript[] = {
    ProcCmdName("efxThunderstormCOLOR"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSleep(94),
    ProcCmdCall(ThunderstormFlash),
    ProcCmdSleep(3),
    ProcCmdSetRoutine(ThunderstormBrighten),
    ProcCmdSleep(20),
    ProcCmdSetRoutine(ThunderstormFade),
    ProcCmdEnd(),
};

// "efxThunderstormDARK" in the vertical blank: the work palette darkens
// over 3 blanks and holds for 4, written straight to palette memory.
void ThunderstormDarkStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // work[0] is 0 while darkening and 1 while holding. ThunderstormDarkRow sets timer2 to 2 and
  // timer3 to 3, and both counters start at 0, so the amounts are 0, 8 and 16 in three blanks,
  // followed by four blanks of holding.
  if (e->work[0] == 0) {
    FadePaletteToBlack(gFlashPalette, 0, 32, Interpolate(kCurveLinear, 0, 16, e->timer, e->timer2));
    WriteFlashPaletteToHardware(0);
    if (++e->timer > e->timer2) {
      e->timer = 0;
      e->work[0] = 1;
    }
    return;
  }
  // Written again in every blank of the hold, so that an ordinary palette upload in between cannot
  // bring the colours back.
  WriteFlashPaletteToHardware(0);
  if (++e->timer > e->timer3) ProcTerminate(proc);
}

const ProcCommand kThunderstormDarkScript[] = {
    ProcCmdName("efxThunderstormDARK"),
    ProcCmdSetOnEnd(EfxLayerOnEnd),
    ProcCmdSetRoutine(ThunderstormDarkStep),
    ProcCmdEnd(),
};

// "efxGespenstBG4": the whole screen's map for `duration` frames.
void GespenstBg4Step(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer > e->timer2) ProcTerminate(proc);
}

// The clearing sits in the end hook, so the map and the blend are put right however the proc ends.
void GespenstBg4OnEnd(Proc* proc) {
  ClearEfxBgMap();
  RestoreEfxBlend();
  EfxLayerOnEnd(proc);
}

const ProcCommand kGespenstBg4Script[] = {
    ProcCmdName("efxGespenstBG4"),
    ProcCmdSetOnEnd(GespenstBg4OnEnd),
    ProcCmdSetRoutine(GespenstBg4Step),
    ProcCmdEnd(),
};

// "efxResireRST" and "efxLunaRST": the wave's amplitude eased (curve 4) over
// `timer2` frames; link1 is the wave's proc. A wave that ended first is left
// alone.
constexpr int kRampCurve = 4;
constexpr int kRampAmplitude = 128;

void StepRasterRamp(Proc* proc, EffectProc* e, int from, int to) {
  Proc* wave = e->link1.proc;
  // The wave may have ended and its proc slot may serve another effect by now, so being live is
  // not enough: the name must match too before its amplitude is written.
  if (wave && ProcIsLive(wave) && wave->name && std::strcmp(wave->name, "efxRestRST") == 0) {
    EfxProcOf(wave)->link1.values[1] = Interpolate(kRampCurve, from, to, e->timer, e->timer2);
  }
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer > e->timer2) ProcTerminate(proc);
}
void StepResireRst(Proc* proc, EffectProc* e) { StepRasterRamp(proc, e, 0, kRampAmplitude); }
void StepLunaRst(Proc* proc, EffectProc* e) { StepRasterRamp(proc, e, kRampAmplitude, 0); }
const EfxRoutineLayer kRasterRampLayers[] = {
    {EfxHeader("efxResireRST", kEfxLayerRoutine), nullptr, StepResireRst},
    {EfxHeader("efxLunaRST", kEfxLayerRoutine), nullptr, StepLunaRst},
};

// The lens pairs: the SCR proc bends the lines of the lens by its
// amplitude (frameIndex, 4096 = 1.0) into both tables' prepared halves; the
// SCR2 proc (link1: the SCR proc) eases the amplitude and ends both. Neither
// is counted.
struct EfxLens {
  EfxRoutineLayer scr, scr2;
  const int16_t* table;
  int16_t firstLine, lineCount;
  uint8_t curve;
  int32_t from, to;
  int16_t frames;
};

// Writes every line of both tables on each step, with 0 outside the lens, so no shift from an
// earlier frame stays behind. It has no end of its own and runs until StepLensScr2 ends it.
void StepLensScr(Proc*, EffectProc* e) {
  const EfxLens& lens = *static_cast<const EfxLens*>(e->link2.data);
  int16_t* a = RasterWriteBufferA();
  int16_t* b = RasterWriteBufferB();
  const int end = lens.firstLine + lens.lineCount;
  const int middle = lens.firstLine + lens.lineCount / 2;
  for (int line = 0; line < kRasterLines; ++line) {
    int v = 0;
    if (line >= lens.firstLine && line < end) {
      // A table value of 10 at amplitude 0x4000, which is 4.0, gives 10 * 16384 >> 12 = 40. In the
      // lower half the shift is cut to the distance from the end, so five lines before it 40
      // becomes 5 and the line reads no further than the lens reaches.
      v = static_cast<int16_t>((lens.table[line - lens.firstLine] * e->frameIndex) >> 12);
      if (v != 0) v = line < middle ? std::max(v, line - end) : std::min(v, end - line);
    }
    a[line] = b[line] = static_cast<int16_t>(v);
  }
}

void StepLensScr2(Proc* proc, EffectProc* e) {
  const EfxLens& lens = *static_cast<const EfxLens*>(e->link2.data);
  Proc* scr = e->link1.proc;
  // Comparing the descriptor's address tells this lens's own SCR proc from another proc in a
  // reused slot; it works because both point into the static kLenses table.
  const bool scrLive = scr && ProcIsLive(scr) && EfxProcOf(scr)->descriptor == &lens.scr.header;
  if (scrLive)
    EfxProcOf(scr)->frameIndex = Interpolate(lens.curve, lens.from, lens.to, e->timer, lens.frames);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer <= lens.frames) return;
  if (scrLive) ProcTerminate(scr);
  ProcTerminate(proc);
}

const EfxLens kLenses[] = {
    {{EfxHeader("efxLunaSCR", kEfxLayerRoutine, 3, 0, 1), nullptr, StepLensScr},
     {EfxHeader("efxLunaSCR2", kEfxLayerRoutine, 3, 0, 1), nullptr, StepLensScr2},
     kLunaLensTable.values,
     16,
     kLunaLensLines,
     kCurveLinear,
     0,
     0x4000,
     20},
    {{EfxHeader("efxExcaliburSCR", kEfxLayerRoutine, 3, 0, 1), nullptr, StepLensScr},
     {EfxHeader("efxExcaliburSCR2", kEfxLayerRoutine, 3, 0, 1), nullptr, StepLensScr2},
     kExcaliburLensTable.values,
     0,
     kExcaliburLensLines,
     4,
     0x4000,
     0,
     15},
};

}  // namespace

// Entries are 2 bytes and scaled so that 4096 is 1.0, hence the >> 12 in the callers. Their
// largest index is 255 + 64 = 319, so the table must reach past one full circle. An address that
// does not resolve gives 0, which leaves sprites at their centre.
int EfxRomSine(int index) {
  // Kept: no mask, as the callers compute their indexes.
  const int16_t* at = RomData<int16_t>(kRomSineTableAddress + 2 * static_cast<uint32_t>(index), 2);
  return at ? *at : 0;
}

void SoundAtRow(Proc*, const EfxTimelineRow& row) {
  PlayEfxSound(row.args[0], kBattleSoundVolume, row.args[1], row.args[2]);
}

// Does nothing on a hit. On a miss, a row with argument 0 marks the opponent's round state and
// starts the hit reaction, and a row with another argument ends the effect.
void ExcaliburMissRow(Proc* mainProc, const EfxTimelineRow& row) {
  EffectProc* e = EfxProcOf(mainProc);
  if (!e->isMiss) return;
  AnimInstance* opponent = EfxMainOpponent(mainProc);
  if (row.args[0] == 0) {
    if (opponent) opponent->roundState |= kRoundStateHitMark;
    StartHitOnAnim(opponent, 1);
    return;
  }
  // An end row is made up with this row's timing and run at once, so a miss finishes through the
  // same end action as a row of the timeline.
  const EfxTimelineRow end = {row.frame, row.nearFrame, row.rule,      kEfxActEnd, kEfxAtCaster,
                              0,         nullptr,       {kEfxEndGlow}, nullptr};
  RunEfxTimelineRow(mainProc, end);
}

void ResireBgRow(Proc* mainProc, const EfxTimelineRow&) {
  AnimInstance* opponent = EfxMainOpponent(mainProc);
  Proc* proc = StartEfxCountedProc(kResireBgScript, opponent);
  if (!proc) return;
  EffectProc* e = EfxProcOf(proc);
  // The step function sees only its own proc, so the outcome is copied here; it decides whether
  // the drain's return is played.
  e->isMiss = EfxProcOf(mainProc)->isMiss;
  e->frameTable = kResireFirstFrames;
  LoadEfxBgPalette(kResireBgPalette, 32);
  SetupEfxBlend();
  if (BattleAnimDistanceMode() != 0) SetEfxBgOffset(IsAnimOnRight(opponent) ? 232 : 24, 0);
}

void FenrirScatterRow(Proc* mainProc, const EfxTimelineRow&) {
  LoadEfxObjPalette(kFenrirScatterPalette, 32);
  LoadEfxObjGfx(kFenrirScatterGfx, 4096);
  StartEfxEmitter(kFenrirScatterLayer, EfxMainOpponent(mainProc));
}

void MistyrainObj2Row(Proc* mainProc, const EfxTimelineRow& row) {
  EffectProc* main = EfxProcOf(mainProc);
  if (row.args[0] == 0) {
    AnimInstance* opponent = EfxMainOpponent(mainProc);
    // The main proc keeps the link so that a later row can end the sprite; MistyrainObj2Loop would
    // otherwise go on restarting its script without end.
    main->link1.proc = StartEfxCountedProc(kMistyrainObj2Script, opponent);
    if (!main->link1.proc) return;
    EffectProc* e = EfxProcOf(main->link1.proc);
    e->anim = CreateEfxObjAnimOn(opponent, kEfxPlaceholderScript, kMistyrainObj2MadePriority);
    if (e->anim) e->anim->y = static_cast<int16_t>(e->anim->y - 4);
    return;
  }
  if (main->link1.proc) ProcTerminate(main->link1.proc);
  main->link1.proc = nullptr;
}

// Uncounted until their first step.
void LunaOrbitersRow(Proc* mainProc, const EfxTimelineRow&) {
  LoadEfxObjPalette(0x0896E428, 32);
  LoadEfxObjGfx(0x0896E028, 4096);
  for (int k = 0; k < kLunaOrbiterCount; ++k) {
    Proc* proc = ProcTrySpawn(kLunaOrbiterScriptProc, 3);
    if (!proc) continue;
    EffectProc* e = EfxProcOf(proc);
    *e = {};
    e->owner = EfxMainOpponent(mainProc);
    e->kind = kEfxLayerEmitter;
    // The index sets the starting angle, so when a spawn fails the other orbiters keep their
    // places and the circle just has a gap.
    e->frameIndex = k;
    e->work[1] = -1;
  }
}

void FimbulvetrSnowRow(Proc* mainProc, const EfxTimelineRow&) {
  StartEfxCountedProc(kSnowfallScript, EfxMainOpponent(mainProc));
  LoadEfxObjPalette(kHealSpritePalette, 32);
  LoadEfxObjGfx(0x088591E0, 4096);
}

void ThunderstormColorRow(Proc* mainProc, const EfxTimelineRow&) {
  StartEfxCountedProc(kThunderstormColorScript, EfxMainOpponent(mainProc));
}

void ThunderstormDarkRow(Proc* mainProc, const EfxTimelineRow&) {
  // The darkening works on this copy, so gPaletteBuffer keeps the true colours for afterwards.
  for (int i = 0; i < kFlashPaletteColors; ++i) gFlashPalette[i] = gPaletteBuffer[i];
  Proc* proc = StartEfxCountedProc(kThunderstormDarkScript, EfxMainOpponent(mainProc), 0);
  if (!proc) return;
  EfxProcOf(proc)->timer2 = 2;
  EfxProcOf(proc)->timer3 = 3;
}

void OpponentSoundFlatRow(Proc* mainProc, const EfxTimelineRow& row) {
  const AnimInstance* opponent = EfxMainOpponent(mainProc);
  PlayEfxSound(row.args[0], kBattleSoundVolume, opponent ? opponent->x : 0, 0);
}

// Arguments 0-3 shape the wave, 4 is the ramp's length and 5 its direction: 0 raises the amplitude
// from 0 to 128, another value lowers it from 128 to 0. If no wave starts, the ramp runs out
// without touching anything.
void RasterRampRow(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* at = EfxRowInstance(mainProc, row);
  Proc* wave = StartRestRst(at, row.args[0], row.args[1], row.args[2], row.args[3]);
  const EfxRoutineLayer& ramp = kRasterRampLayers[row.args[5] != 0];
  if (Proc* proc = StartEfxRoutineLayer(ramp, at)) {
    EfxProcOf(proc)->link1.proc = wave;
    EfxProcOf(proc)->timer2 = row.args[4];
  }
}

void RestWinHRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartRestWinH(EfxRowInstance(mainProc, row), row.args[0], gDisplayRegisterShadow.bgOffset[1].x,
                row.args[1]);
}

void LensRow(Proc* mainProc, const EfxTimelineRow& row) {
  const EfxLens& lens = kLenses[row.args[0] != 0];
  AnimInstance* at = EfxMainOpponent(mainProc);
  Proc* scr = StartEfxRoutineLayer(lens.scr, at);
  // StepLensScr reads the lens through link2 without a null test, so the pointer has to be in
  // place before the proc's first step; the same holds for the second proc.
  if (scr) EfxProcOf(scr)->link2.data = &lens;
  Proc* scr2 = StartEfxRoutineLayer(lens.scr2, at);
  if (!scr2) return;
  EfxProcOf(scr2)->link1.proc = scr;
  EfxProcOf(scr2)->link2.data = &lens;
}

void StartGespenstBg4(AnimInstance* anim, int duration) {
  Proc* proc = StartEfxCountedProc(kGespenstBg4Script, anim);
  if (!proc) return;
  EffectProc* e = EfxProcOf(proc);
  e->link2.anim = anim;
  e->timer2 = static_cast<int16_t>(duration);
  LoadEfxBgGfx(0x089719EC, 8192);
  LoadEfxBgPalette(kGespenstColorStrip, 32);
  ClearEfxBgMap();
  LoadEfxTilemapForSide(0, 0x0897298C, 0x0897298C);  // mirrored on either side
  SetupEfxBlend();
  // An earlier layer may have left the background shifted, as the draining spell does by 24
  // pixels, and this map has to cover the screen from its corner.
  ResetEfxBgOffset();
  TurnEfxWindowsOff();
}

void StartGespenstBgCol2(AnimInstance* anim) {
  StartEfxBgColLayer(kGespenstBgCol2Layer, anim);
  LoadEfxBgPalette(0x0897196C, 32);
}

void StartSuperdruidBg3(AnimInstance* anim) { StartEfxBgLayer(kSuperdruidBg3Layer, anim); }
void StartSuperdruidObj2(AnimInstance* anim) { StartEfxObjLayer(kSuperdruidObj2Layer, anim); }

// Alternates the two sounds: counts 0, 1, 2 give 255, 254, 255. Rows and emitter particles share
// the one counter, so the alternation runs across both.
void PlayPurgeSound(int x, int curve) {
  const int sound = gPurgeSoundCount % 2 == 0 ? kPurgeSoundEven : kPurgeSoundOdd;
  ++gPurgeSoundCount;
  PlayEfxSound(sound, kBattleSoundVolume, x, curve);
}

void PurgeSoundRow(Proc*, const EfxTimelineRow& row) { PlayPurgeSound(row.args[0], 0); }

void PurgeParticleSound(const EfxEmitterLayer& layer, AnimInstance*, int n) {
  // The sound comes from the particle's own x; the remainder reuses the position list when there
  // are more particles than positions, and positionCount must not be 0.
  PlayPurgeSound(layer.positions[n % layer.positionCount].x, 1);
}

// "efxFenrirOBJ2"'s particle n: from the owner's place along angle n, on
// the two scripts in turn.
void StartFenrirScatterParticle(const EfxEmitterLayer&, AnimInstance* owner, int n) {
  Proc* particle = StartEfxCountedProc(kFenrirParticleScript, owner);
  if (!particle) return;
  EffectProc* p = EfxProcOf(particle);
  // The origin is copied at the start, so the particle keeps flying from this point even if the
  // owner moves, for instance in a quake.
  p->work[0] = owner ? owner->x : 0;
  p->work[1] = owner ? owner->y : 0;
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

void StoneHitRow(Proc* mainProc, const EfxTimelineRow&) {
  if (EfxProcOf(mainProc)->isMiss) return;
  AnimInstance* caster = EfxProcOf(mainProc)->anim;
  AnimInstance* opponent = EfxMainOpponent(mainProc);
  PlayEfxSound(kStoneHitSound, kBattleSoundVolume, opponent ? opponent->x : 0, 1);
  StartEfxBgLayer(kStoneBgLayer, caster);
  // Only a unit showing state 0 is recoloured, so a status colour that is already pulsing stays as
  // it is.
  if (opponent && GetStatusEfxState(opponent) == 0) SetStatusEfxState(opponent, kStoneColorState);
}

void BeginThunderEffect(AnimInstance* anim) { StartEfxMember(kThunderStarter, anim); }
void BeginLightningEffect(AnimInstance* anim) { StartEfxMember(kLightningStarter, anim); }
void BeginPurgeEffect(AnimInstance* anim) {
  // Reset before the effect starts, so that every cast begins with the same one of the two sounds.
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
void BeginMistyrainEffect(AnimInstance* anim) { StartEfxMember(kMistyrainStarter, anim); }
void BeginHazymoonEffect(AnimInstance* anim) { StartEfxMember(kHazymoonStarter, anim); }
void BeginLunaEffect(AnimInstance* anim) { StartEfxMember(kLunaStarter, anim); }
void BeginOuraEffect(AnimInstance* anim) { StartEfxMember(kOuraStarter, anim); }
void BeginFimbulvetrEffect(AnimInstance* anim) { StartEfxMember(kFimbulvetrStarter, anim); }
void BeginThunderstormEffect(AnimInstance* anim) { StartEfxMember(kThunderstormStarter, anim); }

// Gives code outside the unnamed namespace the two script addresses; the array has static storage,
// so the pointer stays valid, and only indexes 0 and 1 exist.
const uint32_t* MistyrainObj2Scripts() { return kMistyrainObj2Scripts; }
