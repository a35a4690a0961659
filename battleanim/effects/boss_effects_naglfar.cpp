/*
 * Drives the black-out, the circling rocks and the miss branch for three boss attacks, and starts
 * their members. The black-out rebuilds the flash palette from the palette buffer at each step and
 * writes it straight to palette RAM, passing through four stages kept in work[0]. The rock gyre
 * compares its run count with a table and spawns rocks that belong to the caster's opponent but
 * whose sprites are made on the caster. The black-out turns layers off and does not turn them on
 * again, so the timeline has to call NaglfarLayersOnRow afterwards.
 */
#include "battleanim/effects/boss_effects_naglfar.h"

#include "battleanim/anim_instance.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "data/spell_effects_bosses_c.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kRockSpritePriority = 120;
constexpr int kRockGfxBytes = 4096;

// The black-out's stages, one a routine of its script.
enum NaglfarBlackStage : int16_t {
  // This must stay the value 0: StartNaglfarBlack sets no stage and relies on work[0] starting at
  // zero.
  kBlackCopy,       // one frame: the colours as they are
  kBlackDarken,     // the background and both battle animations to black
  kBlackSpritesIn,  // the battle animations come back; the background stays black
  kBlackUpload,     // the palette buffer goes up again
};

AnimInstance* Opponent(AnimInstance* anim) { return anim ? GetOpponentAnim(anim) : nullptr; }

// The flash palette from the palette buffer, the background banks at
// `bgLevel` and the two battle animations' banks at `spriteLevel` toward
// black, written to palette RAM with the pending upload cancelled.
void WriteDarkenedPalette(int bgLevel, int spriteLevel) {
  // A fresh copy each time keeps the darkening from building up from step to step, and the palette
  // buffer keeps the true colours for the way back.
  for (int i = 0; i < kFlashPaletteColors; ++i) gFlashPalette[i] = gPaletteBuffer[i];
  if (bgLevel) FadePaletteToBlack(gFlashPalette, kNaglfarBlackFirstBgBank, kNaglfarBlackBgBanks, bgLevel);
  if (spriteLevel) {
    for (int bank : kNaglfarBlackSpriteBanks) FadePaletteToBlack(gFlashPalette, bank, 1, spriteLevel);
  }
  WriteFlashPaletteToHardware(0);
}

// A rock owned by the target, its sprite made on the caster from `script`.
Proc* SpawnRock(AnimInstance* caster, uint32_t script, int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kNaglfarRockLayer, Opponent(caster));
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->timer2 = static_cast<int16_t>(lifetime);
  // If the script can't be read, the rock's proc still runs without a new sprite, which is why the
  // callers check the sprite before moving it.
  if (const uint32_t* words = RomData<uint32_t>(script, 4)) {
    e->anim = CreateEfxObjAnimOn(caster, words, kRockSpritePriority);
  }
  return proc;
}

void LoadRockGraphics() {
  LoadEfxObjPalette(kNaglfarRockPalette, kPaletteBytes);
  LoadEfxObjGfx(kNaglfarRockGfx, kRockGfxBytes);
}

}  // namespace

void BeginDrzDrakbreathEffect(AnimInstance* anim) { StartEfxMember(kDrzDrakbreathStarter, anim); }
void BeginEvilEyeEffect(AnimInstance* anim) { StartEfxMember(kEvilEyeStarter, anim); }
void BeginNaglfarEffect(AnimInstance* anim) { StartEfxMember(kNaglfarStarter, anim); }

Proc* StartDrzDrakbreathBg(AnimInstance* owner) {
  return StartEfxStaticBgLayer(kDrzDrakbreathBgLayer, owner);
}

Proc* StartDrzDrakbreathBgCol(AnimInstance* owner) {
  return StartEfxBgColLayer(kDrzDrakbreathBgColLayer, owner);
}

Proc* StartNaglfarBlack(AnimInstance* target, int ramp) {
  Proc* proc = StartEfxRoutineLayer(kNaglfarBlackLayer, target);
  if (proc) EfxProcOf(proc)->timer3 = static_cast<int16_t>(ramp);
  return proc;
}

void StepNaglfarBlack(Proc* proc, EffectProc* e) {
  int16_t& stage = e->work[0];
  switch (stage) {
    case kBlackCopy:
      WriteDarkenedPalette(0, 0);
      e->timer = 0;
      stage = kBlackDarken;
      return;
    case kBlackDarken: {
      // A ramp of 30 gives 31 steps, timer 0 to 30, with half the full level at timer 15.
      const int level = Interpolate(kCurveLinear, 0, kEfxFadeFullLevel, e->timer, e->timer3);
      WriteDarkenedPalette(level, level);
      if (++e->timer <= e->timer3) return;
      // The next stage counts on the same timer, so it has to start again from 0.
      e->timer = 0;
      // The battle background's far layers stay hidden until the main
      // routine shows every layer again.
      ShowOnlyLayers(kDisplayBg0 | kDisplayBg0 << 1 | kDisplaySprites);
      stage = kBlackSpritesIn;
      return;
    }
    case kBlackSpritesIn:
      // The sprites start at the full level, where the stage before left them, so there is no
      // jump. With a ramp of 30 the four stages take 1 + 31 + 31 + 1 = 64 steps.
      WriteDarkenedPalette(kEfxFadeFullLevel,
                           Interpolate(kCurveLinear, kEfxFadeFullLevel, 0, e->timer, e->timer3));
      if (++e->timer <= e->timer3) return;
      e->timer = 0;
      stage = kBlackUpload;
      return;
    default:
      WriteDarkenedPalette(0, 0);
      // Writing the flash palette cancels the pending upload, so a normal one is requested after
      // that last write.
      RequestPaletteUpload();
      ProcTerminate(proc);
      return;
  }
}

Proc* StartNaglfarRockGyre(AnimInstance* caster, int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kNaglfarRockGyreLayer, caster);
  if (proc) EfxProcOf(proc)->timer2 = static_cast<int16_t>(lifetime);
  return proc;
}

void StepNaglfarRockGyre(Proc* proc, EffectProc* e) {
  e->timer = static_cast<int16_t>(e->timer + 1);
  for (const NaglfarRockRow& row : kNaglfarRockGyre) {
    // Runs count from 1, as the timer rises first. Rows that share a run each spawn a rock in the
    // same step.
    if (row.run != e->timer) continue;
    if (Proc* rock = SpawnRock(e->owner, row.script, kNaglfarRockLifetime)) {
      if (AnimInstance* sprite = EfxProcOf(rock)->anim) {
        sprite->x = row.x;
        sprite->y = row.y;
      }
    }
    // The graphics are loaded again for each matching row, even if its rock could not be made.
    LoadRockGraphics();
  }
  // Tested after the table, so rocks listed for the last run still appear. They have their own
  // lifetime and don't end with the gyre.
  if (e->timer >= e->timer2) ProcTerminate(proc);
}

Proc* StartNaglfarRock(AnimInstance* caster, int lifetime, int x, int y, int set, int index) {
  // The index selects both the script and the position offset, so one check covers both lookups.
  if (index < 0 || index >= kNaglfarRockSetSize) return nullptr;
  Proc* proc = SpawnRock(caster, kNaglfarRockScripts + kNaglfarRockScriptStride * index, lifetime);
  if (!proc) return nullptr;
  AnimInstance* sprite = EfxProcOf(proc)->anim;
  if (sprite && (set == 0 || set == 1)) {
    sprite->x = static_cast<int16_t>(x + kNaglfarRockSets[set][index].x);
    sprite->y = static_cast<int16_t>(y + kNaglfarRockSets[set][index].y);
  }
  LoadRockGraphics();
  return proc;
}

void StepNaglfarRock(Proc* proc, EffectProc* e) {
  e->timer = static_cast<int16_t>(e->timer + 1);
  // A lifetime of 20 ends the rock on its 20th step; 0 ends it on the first.
  if (e->timer >= e->timer2) ProcTerminate(proc);
}

void NaglfarBlackRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartNaglfarBlack(EfxRowInstance(mainProc, row), kNaglfarBlackRamp);
}

void NaglfarLayersOnRow(Proc*, const EfxTimelineRow&) {
  // The bits are only added, so the other display settings keep their values.
  gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
}

void NaglfarWhiteOutRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartWhiteOut(EfxRowInstance(mainProc, row), row.args[0], row.args[1]);
}

void NaglfarWhiteInRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartWhiteIn(EfxRowInstance(mainProc, row), row.args[0], row.args[1]);
}

void NaglfarRockGyreRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartNaglfarRockGyre(EfxRowInstance(mainProc, row), row.args[0]);
}

void NaglfarMissJumpRow(Proc* mainProc, const EfxTimelineRow&) {
  EffectProc* e = EfxProcOf(mainProc);
  // After a hit the timer and the variant stay as they are, and the timeline runs on normally.
  if (!e->isMiss) return;
  e->timer = static_cast<int16_t>(kNaglfarMissJumpFrame + GetEfxDistanceOffset());
  e->variant = kNaglfarMissedVariant;
}
