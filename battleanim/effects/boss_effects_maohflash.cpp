/*
 * Runs the eyes and, after a hit, a chain of layers that ends in a fade back from white. The
 * strike row starts the second background, the pulsing palette and the thunder shower together.
 * The shower compares its own count with a bolt table, and on its last run it starts the
 * white-out, which in turn starts the shared white fade-in and then waits before ending. A miss
 * starts none of this and moves the main timer forward instead. Sprite positions are written for a
 * target or caster on the left and mirrored for the right, with a shift in distance mode 0.
 */
#include "battleanim/effects/boss_effects_maohflash.h"

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "battleanim/side_sequences.h"
#include "data/spell_effects_bosses_a.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kMaohFlashObjGfxBytes = 4096;
constexpr int kMaohFlashBgGfxBytes = 8192;
constexpr int kSpritePriority = 1;
constexpr int kMaohFlashScreenWidth = 240;
constexpr int kNearShift = 24;
constexpr int kMaohFlashSoundCurve = 1;

AnimInstance* OpponentOf(AnimInstance* anim) { return anim ? GetOpponentAnim(anim) : nullptr; }

const EfxRoutineLayer kEyeRLayer = {EfxHeader("efxMaohFlashEyeROBJ2", kEfxLayerRoutine), nullptr,
                                    EfxScreenSpriteStep};
const EfxRoutineLayer kEyeLLayer = {EfxHeader("efxMaohFlashEyeLOBJ2", kEfxLayerRoutine), nullptr,
                                    EfxScreenSpriteStep};
const EfxRoutineLayer kBoltLayer = {EfxHeader("efxMaohFlashThunderOBJ2", kEfxLayerRoutine), nullptr,
                                    EfxScreenSpriteStep};

Proc* StartSprite(const EfxRoutineLayer& layer, AnimInstance* caster, uint32_t script, int lifetime, int x,
                  int y, bool priority) {
  // The bolts pass a sprite priority; the eyes pass -1 in its place.
  return StartEfxScreenSprite(layer, caster, script, lifetime, x, y, priority ? kSpritePriority : -1);
}

// "efxMaohFlashBG2": BG1 at (24, 0) near, (0, 0) otherwise, every frame.
void StepBg2(Proc* proc, EffectProc* e) {
  SetEfxBgOffset(BattleAnimDistanceMode() == 0 ? kNearShift : 0, 0);
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  // The end marker is tested before the range check below, because that check returns for values
  // outside the tables and would leave the proc running.
  if (v == EFX_FRAME_END) {
    ClearEfxBgMap();
    RestoreEfxBlend();
    ProcTerminate(proc);
    return;
  }
  // The value indexes the map, graphics and palette tables alike, so anything outside them keeps
  // the picture already shown.
  if (v >= kMaohFlashBg2Values) return;
  LoadEfxTilemap(e->owner, kMaohFlashBg2Maps[v], kMaohFlashBg2Maps[v]);
  // This has to follow the map load, since it copies column 28 of the map just loaded.
  FillMaohFlashBgEdge();
  LoadEfxBgGfx(kMaohFlashBg2Gfx[v], kMaohFlashBgGfxBytes);
  LoadEfxBgPalette(kMaohFlashBg2Palettes[v], kPaletteBytes);
}

const EfxRoutineLayer kBg2Layer = {EfxHeader("efxMaohFlashBG2", kEfxLayerRoutine), nullptr, StepBg2};

// "efxMaohFlashBGCOL": sleeps 4 frames, then pulses the colours.
constexpr int kBgColDarkest = 4;

bool MaohFlashPulseColors(int v, uint16_t* colors) {
  const uint16_t* stored = RomData<uint16_t>(kMaohFlashPulseColors, kPaletteBytes);
  if (!stored) return false;
  // The value 4 gives the stored colours unchanged, 0 gives a change of -4 and 6 a change of +2.
  // Each pulse starts from the stored palette, so changes don't add up.
  BrightenPalette16(stored, colors, v - kBgColDarkest);
  return true;
}

const EfxBgColLayer kBgColLayer = {
    .header = EfxHeader("efxMaohFlashBGCOL", kEfxLayerBgCol),
    .frames = kMaohFlashBgColFrames,
    .transform = kEfxColorsByRoutine,
    .sleep = 4,
    .colors = MaohFlashPulseColors,
};

// "efxMaohFlashThunderOBJ": the caster's shower; at its last run it hands
// its count on to the white-out.
constexpr int kBoltLifetime = 10;
constexpr int kWoutDuration = 45;

void StepThunder(Proc* proc, EffectProc* e) {
  // The count rises before the table is searched, so the first step is run 1 and a bolt listed for
  // run 0 would not appear.
  e->timer = static_cast<int16_t>(e->timer + 1);
  for (int n = 0; n < kMaohFlashBoltCount; ++n) {
    // The search goes on after a match, so several bolts may share one run.
    if (kMaohFlashBolts[n].run != e->timer) continue;
    LoadMaohFlashObjGfx();
    StartMaohFlashThunderBolt(e->owner, kBoltLifetime,
                              MaohFlashMirrorX(kMaohFlashBolts[n].x, IsAnimOnRight(e->owner) != 0),
                              kMaohFlashBolts[n].y);
  }
  // The check comes after the search, so bolts listed for the last run still start. With a
  // lifetime of 74, the 74th step also starts the white-out and ends the shower.
  if (e->timer < e->timer2) return;
  StartMaohFlashWout(e->owner, 0, kWoutDuration);
  ProcTerminate(proc);
}

const EfxRoutineLayer kThunderLayer = {EfxHeader("efxMaohFlashThunderOBJ", kEfxLayerRoutine), nullptr,
                                       StepThunder};

// "efxMaohFlashWOUT": to white over the duration, written straight into
// palette RAM; then the white fade-in and 32 frames' sleep before it ends.
constexpr int kWoutSleep = 32;
constexpr int kWhiteInFade = 32;

void StepWout(Proc* proc, EffectProc* e) {
  // work[0] is 0 while the palette whitens and 1 during the wait. In the wait work[1] counts up
  // from 0, and the step that brings it to 33 ends the proc.
  if (e->work[0]) {
    if (++e->work[1] > kWoutSleep) ProcTerminate(proc);
    return;
  }
  // With a duration of 45 the timer takes the values 0 to 45, which makes 46 steps from level 0 to
  // 16.
  const int level = Interpolate(kCurveLinear, 0, 16, e->timer, e->timer2);
  WhitenFlashPaletteFromBuffer(level);
  WriteFlashPaletteToHardware(0);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer <= e->timer2) return;
  // The fade-in starts on the same step that wrote full white. The phase flag then keeps this proc
  // from writing the palette again while the fade-in runs.
  StartWhiteIn(e->link1.anim, 0, kWhiteInFade);
  e->work[0] = 1;
  e->work[1] = 0;
}

const EfxRoutineLayer kMaohFlashWoutLayer = {EfxHeader("efxMaohFlashWOUT", kEfxLayerRoutine), nullptr,
                                             StepWout};

}  // namespace

void BeginMaohFlashEffect(AnimInstance* anim) { StartEfxMember(kMaohFlashStarter, anim); }

int MaohFlashSigma() { return BattleAnimDistanceMode() == 0 ? kNearShift : 0; }
int GetMaohFlashShift(int flag) { return flag ? MaohFlashSigma() : -MaohFlashSigma(); }

int MaohFlashMirrorX(int x0, bool onRight) {
  // In distance mode 0, x0 = 173 becomes 240 - 173 + 24 = 91 on the right and 173 - 24 = 149 on
  // the left. In other modes it becomes 67 and 173.
  return onRight ? kMaohFlashScreenWidth - x0 + MaohFlashSigma() : x0 - MaohFlashSigma();
}

void LoadMaohFlashObjGfx() {
  LoadEfxObjPalette(kMaohFlashObjPalette, kPaletteBytes);
  LoadEfxObjGfx(kMaohFlashObjGfx, kMaohFlashObjGfxBytes);
}

void FillMaohFlashBgEdge() {
  const EfxResources& res = CurrentEfxResources();
  for (int row = 0; row < 16; ++row) {
    uint16_t* line = res.bgMap + row * 32;
    // The screen is 30 columns wide, so BG1's near shift of 24 pixels, three tiles, brings columns
    // 30 and 31 into view, and they need picture too. The assignments run from right to left,
    // which gives all three columns the entry of column 28.
    line[29] = line[30] = line[31] = line[28];
  }
  RequestBgMapUpload(1 << res.bg);
}

Proc* StartMaohFlashBg2(AnimInstance* owner) {
  Proc* proc = StartEfxRoutineLayer(kBg2Layer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->frameTable = kMaohFlashBg2Frames;
  e->link2.anim = owner;
  ResetEfxBgOffset();
  SetupEfxBlend();
  return proc;
}

Proc* StartMaohFlashBgCol(AnimInstance* owner) {
  Proc* proc = StartEfxBgColLayer(kBgColLayer, owner);
  // The palette is loaded at once, while the layer is still in its four-frame sleep, and also when
  // the layer could not be started.
  LoadEfxBgPalette(kMaohFlashBgColPalette, kPaletteBytes);
  return proc;
}

Proc* StartMaohFlashEyeR(AnimInstance* caster, int lifetime, int x, int y) {
  // The side of the opponent picks the script, although the sprite belongs to the caster.
  const uint32_t script = kMaohFlashEyeRPair[IsAnimOnRight(OpponentOf(caster))];
  return StartSprite(kEyeRLayer, caster, script, lifetime, x, y, false);
}

Proc* StartMaohFlashEyeL(AnimInstance* caster, int lifetime, int x, int y) {
  const uint32_t script = kMaohFlashEyeLPair[IsAnimOnRight(OpponentOf(caster))];
  return StartSprite(kEyeLLayer, caster, script, lifetime, x, y, false);
}

Proc* StartMaohFlashThunder(AnimInstance* caster, int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kThunderLayer, caster);
  if (proc) EfxProcOf(proc)->timer2 = static_cast<int16_t>(lifetime);
  return proc;
}

Proc* StartMaohFlashThunderBolt(AnimInstance* caster, int lifetime, int x, int y) {
  return StartSprite(kBoltLayer, caster, kMaohFlashBoltScript, lifetime, x, y, true);
}

// The middle argument is ignored; the shower passes 0 for it.
Proc* StartMaohFlashWout(AnimInstance* anim, int, int duration) {
  Proc* proc = StartEfxRoutineLayer(kMaohFlashWoutLayer, anim);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->anim = nullptr;  // the animation is only named to the fade-in
  e->link1.anim = anim;
  e->timer2 = static_cast<int16_t>(duration);
  return proc;
}

void MaohFlashEyesRow(Proc* mainProc, const EfxTimelineRow&) {
  AnimInstance* caster = EfxProcOf(mainProc)->anim;
  const bool targetRight = IsAnimOnRight(OpponentOf(caster)) != 0;
  LoadMaohFlashObjGfx();
  // For a target on the right outside distance mode 0 the eyes land at x 67 and 81, so mirroring
  // also swaps which of them is further left.
  StartMaohFlashEyeR(caster, 10, MaohFlashMirrorX(173, targetRight), 44);
  StartMaohFlashEyeL(caster, 10, MaohFlashMirrorX(159, targetRight), 48);
}

void MaohFlashStrikeRow(Proc* mainProc, const EfxTimelineRow&) {
  EffectProc* e = EfxProcOf(mainProc);
  AnimInstance* caster = e->anim;
  AnimInstance* target = OpponentOf(caster);
  // A miss moves the timer to the distance offset plus 452 and returns before any hit sound, quake
  // or layer. An offset of 10 gives 462.
  if (e->isMiss) {
    // The end follows five frames on.
    e->timer = static_cast<int16_t>(GetEfxDistanceOffset() + 452);
    return;
  }
  if (target) PlayHitSound(target);
  StartMagicQuake(target, 120, 10);
  StartMaohFlashBg2(target);
  StartMaohFlashBgCol(target);
  StartMaohFlashThunder(caster, 74);
  LoadMaohFlashObjGfx();
  // Without a target the sound is placed at x 0.
  PlayEfxSound(947, kBattleSoundVolume, target ? target->x : 0, kMaohFlashSoundCurve);
}
