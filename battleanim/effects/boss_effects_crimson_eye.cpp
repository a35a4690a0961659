/*
 * Runs a boss spell in which five orbs grow out of a centre, circle on a flattened ring, spread
 * and collapse, followed by a burst of sparks and a stretched background. StepCrimsonEyeObj drives
 * the orbs as a stage machine and PlaceOrbs turns the shared phase into a position, size and draw
 * order for each. Sizes go through one affine group per orb, 31 down to 27. The sparks are
 * separate short processes that fly from a fixed origin to a point on a ring. The row functions at
 * the end are how the timeline starts the parts.
 */
#include "battleanim/effects/boss_effects_crimson_eye.h"

#include <algorithm>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/boss_effects_gorgon.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "data/spell_effects_bosses_b.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"

namespace {

// Five orbs 18 phases apart fill the 90 phases of the ring evenly; a change to either number needs
// the other changed too.
constexpr int kPhaseStep = 18;  // between neighbouring orbs
constexpr int kOrbFrontPriority = 120;
constexpr int kOrbBackPriority = 20;
constexpr int kSmallestSize = 2;
constexpr int kEaseOut = 4;
constexpr int kEaseIn = 1;
constexpr uint32_t kOrbAttr = 0x3E000300;                  // affine, double size, group 31
constexpr uint32_t kOrbAttrGroupStep = uint32_t{1} << 25;  // the next affine group down
constexpr int kSparkOriginX = 120;
constexpr int kSparkOriginY = 64;

// The orb routines and how many runs each makes; the sleeps between are
// counted as runs that place nothing.
enum OrbStage : int16_t {
  kOrbAppear,
  kOrbWait1,
  kOrbCircle,
  kOrbWait2,
  kOrbSpread,
  kOrbCollapse,
  kOrbStages
};
// The circle's 126 runs advance the phase by one full turn and 36 more, so each orb stops where
// the orb two places ahead began.
constexpr int16_t kOrbStageRuns[kOrbStages] = {16, 16, 126, 16, 16, 8};

// The five orbs are kept in the user area as instance slots + 1.
constexpr int kOrbSlotWork = 3;

// The one script fills the four entries, so the sprite looks the same whichever of them is picked.
AnimInstance* CreateOn(const AnimInstance* owner, uint32_t script, int priority) {
  const uint32_t scripts[4] = {script, script, script, script};
  return CreateEfxObjAnimFrom(owner, scripts, priority);
}

int RingXAt(int h) { return kCrimsonEyeRing.points[h].x; }
int RingYQuarter(int h) { return kCrimsonEyeRing.points[h].y >> 2; }

// Slots are stored plus one so that 0 can mean no orb. An orb whose state has gone to 0 also comes
// back as null, and callers then skip it.
AnimInstance* OrbOf(EffectProc* e, int i) {
  const int slot = e->work[kOrbSlotWork + i] - 1;
  if (slot < 0 || slot >= kAnimInstanceCount) return nullptr;
  AnimInstance* orb = &gAnimInstances[slot];
  return orb->state != 0 ? orb : nullptr;
}

// I(s) of the spread: half the amplitude at the ring's sides growing to all
// of it over 22 phases.
int SpreadStep(int amplitude, int s) { return Interpolate(kCurveLinear, amplitude / 2, amplitude, s, 22); }

// The time t runs from 0 to one less than the stage's runs, so the appear and spread curves stop
// just short of their ends. The next stage that places orbs begins at exactly those end values:
// full ring size for the circle, amplitude 24 for the collapse.
void PlaceOrbs(Proc* proc, EffectProc* e) {
  const int t = e->timer;
  const int stage = e->work[0];
  for (int i = 0; i < kCrimsonEyeOrbCount; ++i) {
    const int h = CrimsonEyeWrapPhase(e->timer2 + kPhaseStep * i);
    const int group = 31 - i;
    AnimInstance* orb = OrbOf(e, i);
    int x = 0, y = 0;
    switch (stage) {
      case kOrbAppear: {
        x = Interpolate(kEaseOut, 0, RingXAt(h), t, 16);
        y = Interpolate(kEaseOut, 0, RingYQuarter(h), t, 16);
        SetCrimsonEyeDepthScale(group, Interpolate(kEaseOut, 2, 256, t, 16), h);
        break;
      }
      case kOrbCircle: {
        x = RingXAt(h);
        y = RingYQuarter(h);
        const int size = CrimsonEyeDepthFactor(h);
        SetEfxAffineScale(group, size < 3 ? kSmallestSize : size);
        break;
      }
      case kOrbSpread: {
        const int a = Interpolate(kEaseOut, 0, 24, t, 16);
        x = CrimsonEyeSpreadX(a, h);
        y = CrimsonEyeSpreadY(a, h);
        SetCrimsonEyeSpreadScale(group, a, h);
        break;
      }
      // The collapse is the stage that lands here, since the caller skips placing during the two
      // waits. It runs the spread backwards, pulling the offsets to 0 and the amplitude from 24 to
      // 0.
      default:
        x = Interpolate(kEaseIn, CrimsonEyeSpreadX(24, h), 0, t, 8);
        y = Interpolate(kEaseIn, CrimsonEyeSpreadY(24, h), 0, t, 8);
        SetCrimsonEyeSpreadScale(group, Interpolate(kEaseIn, 24, 0, t, 8), h);
        break;
    }
    if (orb) {
      orb->x = static_cast<int16_t>(e->timer4 + x);
      orb->y = static_cast<int16_t>(e->work[1] + y);
      SetCrimsonEyeDepthPriority(orb, h);
    }
  }
  // Depth priorities may have changed for several orbs, so the draw list is sorted once after the
  // loop; without it an orb would pass on the wrong side of the target.
  ResortAnimList();
  (void)proc;
}

}  // namespace

// --- Ring and depth ------------------------------------------------------------

int CrimsonEyeWrapPhase(int a) {
  // The remainder keeps the sign of a negative number, so -1 gives -1 and has to be lifted to 89.
  const int r = a % kCrimsonRingPhases;
  return r < 0 ? r + kCrimsonRingPhases : r;
}

int CrimsonEyeDepthPriority(int h) { return h < 22 || h > 66 ? kOrbFrontPriority : kOrbBackPriority; }

// Both halves of the ring fold onto 0 to 45 phases from the front: phase 80 counts as 10, and
// phase 45 is the far point with 128.
int CrimsonEyeDepthFactor(int h) {
  return Interpolate(kCurveLinear, 256, 128, std::min(h, kCrimsonRingPhases - h), 45);
}

void SetCrimsonEyeDepthPriority(AnimInstance* sprite, int h) {
  if (sprite) sprite->priority = static_cast<uint16_t>(CrimsonEyeDepthPriority(h));
}

// Products below 768 mean a size under 3, which is raised to 2 so the scale can't fall to 0. Size
// 2 at the back gives 2 * 128 = 256, which would be 1 and becomes 2.
void SetCrimsonEyeDepthScale(int group, int size, int h) {
  const int product = size * CrimsonEyeDepthFactor(h);
  SetEfxAffineScale(group, product < 768 ? kSmallestSize : product / 256);
}

// Division rounds toward zero while RingYQuarter shifts and rounds down. At full scale a y of -5
// gives -1 here and -2 there, so the two aren't interchangeable for negative points.
int CrimsonEyeRingX(int h, int s) { return s * kCrimsonEyeRing.points[CrimsonEyeWrapPhase(h)].x / 256; }
int CrimsonEyeRingY(int h, int s) { return s * kCrimsonEyeRing.points[CrimsonEyeWrapPhase(h)].y / 1024; }

// Phases 1 to 44 move one way and 46 to 89 the other, while 0 and 45 stay put. With amplitude 24,
// phase 11 shifts by 18, halfway between 12 and 24, and so does phase 34. The shift jumps next to
// phases 0 and 45, which doesn't show because the phase stands still during the spread.
int CrimsonEyeSpreadX(int amplitude, int h) {
  h = CrimsonEyeWrapPhase(h);
  const int x = RingXAt(h);
  if (h == 0 || h == 45) return x;
  if (h < 22) return x - SpreadStep(amplitude, h);
  if (h < 45) return x - SpreadStep(amplitude, 45 - h);
  if (h < 66) return x + SpreadStep(amplitude, h - 45);
  return x + SpreadStep(amplitude, kCrimsonRingPhases - h);
}

// Lifts the orbs: at amplitude 24 the front one rises 24 pixels and the far one 12.
int CrimsonEyeSpreadY(int amplitude, int h) {
  h = CrimsonEyeWrapPhase(h);
  return RingYQuarter(h) -
         Interpolate(kCurveLinear, amplitude, amplitude / 2, std::min(h, kCrimsonRingPhases - h), 45);
}

// Widens the depth contrast as the orbs spread. Amplitude 0 gives 256 in front and 128 behind, the
// sizes of the circle, so the stages join without a jump; amplitude 24 gives 384 and 32.
int CrimsonEyeSpreadScale(int amplitude, int h) {
  h = CrimsonEyeWrapPhase(h);
  const int front = Interpolate(kCurveLinear, 256, 384, amplitude, 24);
  const int back = Interpolate(kCurveLinear, 128, 32, amplitude, 24);
  const int size = Interpolate(kCurveLinear, front, back, std::min(h, kCrimsonRingPhases - h), 45);
  return size < 3 ? kSmallestSize : size;
}

void SetCrimsonEyeSpreadScale(int group, int amplitude, int h) {
  SetEfxAffineScale(group, CrimsonEyeSpreadScale(amplitude, h));
}

// Runs 1, 2, 3 give points 16, 8, 24, so successive sparks fly to widely separated places instead
// of sweeping round.
int CrimsonEyeSparkIndex(int timer) {
  int j = 0;
  for (int bit = 0; bit < 5; ++bit) j |= (timer >> bit & 1) << (4 - bit);
  return j;
}

// --- The orbs ------------------------------------------------------------------

Proc* StartCrimsonEyeObj(AnimInstance* target) {
  Proc* proc = StartEfxRoutineLayer(kCrimsonEyeObjLayer, target);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->timer4 = static_cast<int16_t>((IsAnimOnRight(target) ? 152 : 88) + EfxMiddleDistanceShift(target) - 16);
  e->work[1] = 72 - 16;
  for (int i = 0; i < kCrimsonEyeOrbCount; ++i) {
    AnimInstance* orb = CreateOn(target, kOrbScript, 120);
    if (!orb) continue;
    orb->x = e->timer4;
    orb->y = e->work[1];
    orb->oamAttrAdd = kOrbAttr - static_cast<uint32_t>(i) * kOrbAttrGroupStep;
    e->work[kOrbSlotWork + i] = static_cast<int16_t>(orb - gAnimInstances + 1);
  }
  // The groups are shared hardware state, so they are shrunk now rather than showing the new orbs
  // at whatever scale was left there.
  for (int group = 31; group > 31 - kCrimsonEyeOrbCount; --group) SetEfxAffineScale(group, kSmallestSize);
  LoadEfxObjPalette(kOrbPalette, kPaletteBytes);
  LoadEfxObjGfx(kOrbGfx, kBossObjGfxBytes);
  return proc;
}

AnimInstance* CrimsonEyeOrb(Proc* proc, int i) {
  return proc && i >= 0 && i < kCrimsonEyeOrbCount ? OrbOf(EfxProcOf(proc), i) : nullptr;
}

// Orbs are placed before the timer grows, so a stage's first run sees time 0. The phase advances
// in the circle stage alone and stays frozen through the spread and collapse. After the last stage
// the orbs are deleted here and their slots zeroed before the process ends.
void StepCrimsonEyeObj(Proc* proc, EffectProc* e) {
  const int stage = e->work[0];
  if (stage != kOrbWait1 && stage != kOrbWait2) PlaceOrbs(proc, e);
  if (stage == kOrbCircle) ++e->timer2;
  if (++e->timer < kOrbStageRuns[stage]) return;
  e->timer = 0;
  if (stage + 1 < kOrbStages) {
    e->work[0] = static_cast<int16_t>(stage + 1);
    return;
  }
  for (int i = 0; i < kCrimsonEyeOrbCount; ++i) {
    if (AnimInstance* orb = OrbOf(e, i)) DeleteAnim(orb);
    e->work[kOrbSlotWork + i] = 0;
  }
  ProcTerminate(proc);
}

// --- The sparks ----------------------------------------------------------------

void StartCrimsonEyeSpark(const EfxEmitterLayer&, AnimInstance* owner, int n) {
  // Bit 2 of the run number picks the script, so the look changes every four sparks.
  StartCrimsonEyeFinishPiece(owner, 6, CrimsonEyeSparkIndex(n & 31), n >> 2 & 1);
}

namespace {

void PlaceSpark(EffectProc* e) {
  if (!e->anim) return;
  e->anim->x = static_cast<int16_t>(Interpolate(kCurveLinear, kSparkOriginX, e->timer4, e->timer, e->timer2));
  e->anim->y =
      static_cast<int16_t>(Interpolate(kCurveLinear, kSparkOriginY, e->work[3], e->timer, e->timer2));
}

}  // namespace

// The timer starts at 1, so the spark is already off the origin when first seen. With 6 passed in
// it makes six steps, the last at 6/7 of the way, and ends without reaching the point. Masking the
// index works only while the number of ring points is a power of two.
Proc* StartCrimsonEyeFinishPiece(AnimInstance* owner, int lifetimeLess1, int point, int flag) {
  Proc* proc = StartEfxRoutineLayer(kCrimsonEyeFinishPieceLayer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  const EfxPoint& p = kCrimsonEyeSparkRing[point & (kSparkRingPoints - 1)];
  e->timer = 1;
  e->timer2 = static_cast<int16_t>(lifetimeLess1 + 1);
  e->timer4 = p.x;
  e->work[3] = p.y;
  e->anim = CreateOn(owner, flag ? kSparkScriptFlagSet : kSparkScriptFlagClear, 120);
  PlaceSpark(e);
  return proc;
}

void StepCrimsonEyeFinishPiece(Proc* proc, EffectProc* e) {
  PlaceSpark(e);
  if (++e->timer >= e->timer2) ProcTerminate(proc);
}

// --- Backgrounds and timeline calls --------------------------------------------

Proc* StartCrimsonEyeBgFinish1(AnimInstance* owner) {
  Proc* proc = StartEfxRoutineLayer(kCrimsonEyeBgFinish1Layer, owner);
  if (!proc) return nullptr;
  EfxProcOf(proc)->link1.data = &kCrimsonEyeBgFinish1Data;
  LoadEfxBgPalette(kCrimsonEyeBgFinish1Palette, kPaletteBytes);
  SetBgScroll(1, 0, 0);
  SetHBlankHookA(StretchBg1Double);
  return proc;
}

void CrimsonEyeObjRow(Proc* mainProc, const EfxTimelineRow&) {
  StartCrimsonEyeObj(EfxMainOpponent(mainProc));
}
void CrimsonEyeBgFinish1Row(Proc* mainProc, const EfxTimelineRow&) {
  StartCrimsonEyeBgFinish1(EfxMainOpponent(mainProc));
}
void CrimsonEyeBgFinishRow(Proc* mainProc, const EfxTimelineRow&) {
  StartCrimsonEyeBgFinish(EfxMainOpponent(mainProc));
}

void BeginCrimsonEyeEffect(AnimInstance* anim) { StartEfxMember(kCrimsonEyeStarter, anim); }
