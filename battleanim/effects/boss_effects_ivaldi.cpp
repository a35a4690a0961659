/*
 * Starts the boss attack's sprites, its white-out and its scrolling fourth background, and steps
 * them frame by frame. Timeline rows call the functions at the end, which load graphics, set the
 * blend and start the layers. A shower row hands an emitter to the shared effect code; each
 * particle comes back through IvaldiShowerDrop, which makes a still or a rising sprite on the
 * caster's opponent. Each started layer keeps its own counters in its EffectProc, while palette,
 * blend and BG map are shared, so the background has to clear its map and restore the blend when
 * it ends.
 */
#include "battleanim/effects/boss_effects_ivaldi.h"

#include "battleanim/anim_instance.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_palette.h"
#include "data/spell_effects_bosses_a.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"

namespace {

constexpr int kIvaldiObjGfxBytes = 4096;
constexpr int kIvaldiBgGfxBytes = 8192;
constexpr int kDropSpritePriority = 1;
constexpr int kRisePerFrame = 16;
constexpr int kBg4ScrollStep = 24;
// Both are in tiles of 8 pixels: 30 columns span the 240-pixel screen, and 32 rows make 256
// pixels, the distance after which the scroll wraps.
constexpr int kBg4MapWidth = 30;
constexpr int kBg4MapHeight = 32;

}  // namespace

// The emitter opens the shower, so their addresses are one.
void IvaldiShowerDrop(const EfxEmitterLayer& layer, AnimInstance* owner, int n) {
  // The cast holds only for an emitter that sits inside an IvaldiShowerLayer, not for a copy or a
  // bare emitter. The index n must lie within the shower's drops, as it isn't checked here.
  const IvaldiShowerLayer& s = reinterpret_cast<const IvaldiShowerLayer&>(layer);
  const IvaldiDrop& drop = s.drops[n];
  if (s.kind == kIvaldiDropRising) {
    StartIvaldiObj2(owner, s.dropLifetime, drop.x, drop.y, drop.choice);
  } else {
    StartIvaldiObj1(owner, s.dropLifetime, drop.x, drop.y, drop.choice);
  }
}

namespace {

// The sprite layers; work[0] 1 rises.
void StepDrop(Proc* proc, EffectProc* e) {
  // Still drops carry 0 in work[0], which lets both layers share this step. A rising drop started
  // at y 160 stands at 144 after one step and at 112 after three.
  if (e->work[0] && e->anim) e->anim->y = static_cast<int16_t>(e->anim->y - kRisePerFrame);
  EfxScreenSpriteStep(proc, e);
}

const EfxRoutineLayer kObj1Layer = {EfxHeader("efxIvaldiOBJ1", kEfxLayerRoutine), nullptr, StepDrop};
const EfxRoutineLayer kObj2Layer = {EfxHeader("efxIvaldiOBJ2", kEfxLayerRoutine), nullptr, StepDrop};

// Made on the caster's opponent.
Proc* StartDrop(const EfxRoutineLayer& layer, AnimInstance* caster, uint32_t script, int lifetime, int x,
                int y, int rises) {
  AnimInstance* target = caster ? GetOpponentAnim(caster) : nullptr;
  Proc* proc = StartEfxScreenSprite(layer, target, script, lifetime, x, y, kDropSpritePriority);
  if (proc) EfxProcOf(proc)->work[0] = static_cast<int16_t>(rises);
  return proc;
}

// timer2: the duration.
void StepWout(Proc* proc, EffectProc* e) {
  // The timer runs from 0 to the duration inclusive, so a duration of 32 takes 33 steps, with
  // level 8 at timer 16 and full white on the last.
  const int level = Interpolate(kCurveLinear, 0, 16, e->timer, e->timer2);
  WhitenFlashPaletteFromBuffer(level);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer > e->timer2) ProcTerminate(proc);
}

const EfxRoutineLayer kIvaldiWoutLayer = {EfxHeader("efxIvaldiWOUT", kEfxLayerRoutine), nullptr, StepWout};

// work[0], work[4]: BG1's offset; the map scrolls down 24 pixels a frame.
void StepBg4(Proc* proc, EffectProc* e) {
  // The mask wraps the offset at the map's height: ten steps reach 240, and the eleventh gives
  // 264, which becomes 8.
  e->work[4] = static_cast<int16_t>((e->work[4] + kBg4ScrollStep) & 0xFF);
  SetEfxBgOffset(e->work[0], e->work[4]);
  const int bg = CurrentEfxResources().bg;
  RequestBgMapUpload(1 << bg);
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  if (v == EFX_FRAME_END) {
    ClearEfxBgMap();
    RestoreEfxBlend();
    ProcTerminate(proc);
    return;
  }
  // Only the value 0 draws the map. Other results leave it as it is, and just the scroll moves on.
  if (v != 0) return;
  if (DecompressEfxTilemap(kIvaldiBg4Map)) PutEfxTileBuffer(e->owner, kBg4MapWidth, kBg4MapHeight);
  RequestBgMapUpload(1 << bg);
}

const EfxRoutineLayer kBg4Layer = {EfxHeader("efxIvaldiBG4", kEfxLayerRoutine), nullptr, StepBg4};

}  // namespace

void BeginIvaldiEffect(AnimInstance* anim) { StartEfxMember(kIvaldiStarter, anim); }

void LoadIvaldiObjGfx() {
  LoadEfxObjPalette(kIvaldiObjPalette, kPaletteBytes);
  LoadEfxObjGfx(kIvaldiObjGfx, kIvaldiObjGfxBytes);
}

Proc* StartIvaldiShower(const IvaldiShowerLayer& shower, AnimInstance* caster) {
  return StartEfxEmitter(shower.emitter, caster);
}

Proc* StartIvaldiObj1(AnimInstance* owner, int lifetime, int x, int y, int kind) {
  // A kind outside the list falls back to pair 0. The second index is the side of the owner,
  // though the sprite itself is made on the opponent.
  const int pair = kind >= 1 && kind < kIvaldiPairCount ? kind : 0;
  return StartDrop(kObj1Layer, owner, kIvaldiPairs[pair][IsAnimOnRight(owner)], lifetime, x, y, 0);
}

Proc* StartIvaldiObj2(AnimInstance* owner, int lifetime, int x, int y, int choice) {
  return StartDrop(kObj2Layer, owner, choice == 1 ? kIvaldiRiseScriptFirst : kIvaldiRiseScriptLast, lifetime,
                   x, y, 1);
}

Proc* StartIvaldiWout(AnimInstance* target, int flashFrames, int duration) {
  Proc* proc = StartEfxRoutineLayer(kIvaldiWoutLayer, target);
  if (proc) EfxProcOf(proc)->timer2 = static_cast<int16_t>(duration);
  // The flash starts even when the white-out's proc could not be made.
  StartFlashBgWhite(target, flashFrames);
  return proc;
}

Proc* StartIvaldiBg4(AnimInstance* owner) {
  Proc* proc = StartEfxRoutineLayer(kBg4Layer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->frameTable = kIvaldiBg4Frames;
  e->link2.anim = owner;
  LoadEfxBgGfx(kIvaldiBg4Gfx, kIvaldiBgGfxBytes);
  LoadEfxBgPalette(kIvaldiBg4Palette, kPaletteBytes);
  // As every background of the attack starts.
  ResetEfxBgOffset();
  SetupEfxBlend();
  return proc;
}

void IvaldiObjGfxRow(Proc*, const EfxTimelineRow&) { LoadIvaldiObjGfx(); }

void IvaldiShowerRow(Proc* mainProc, const EfxTimelineRow& row) {
  LoadIvaldiObjGfx();
  // An argument outside the table selects shower 0 instead of reading past the end.
  const int n = row.args[0] >= 0 && row.args[0] < kIvaldiShowerCount ? row.args[0] : 0;
  StartIvaldiShower(kIvaldiShowers[n], EfxRowInstance(mainProc, row));
}

void IvaldiClearBgRow(Proc*, const EfxTimelineRow&) {
  ClearEfxBgMap();
  RestoreEfxBlend();
}

void IvaldiWoutRow(Proc* mainProc, const EfxTimelineRow& row) {
  SetBlendFirstTargets(1, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  StartIvaldiWout(EfxRowInstance(mainProc, row), row.args[0], row.args[1]);
}

void IvaldiBg4Row(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* target = EfxRowInstance(mainProc, row);
  StartMagicQuake(target, 120, 10);
  // This comes before the background starts, because StartIvaldiBg4 calls SetupEfxBlend itself and
  // so has the last word on the blend.
  SetBlendEffect(1, 0, 16, 0);
  StartIvaldiBg4(target);
}
