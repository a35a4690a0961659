/*
 * Runs the fades, backgrounds and sprites of several boss magic attacks. Timeline calls usually
 * take the caster's opponent and pass it to a starter, which creates a proc, fills its EffectProc
 * fields and loads graphics; a matching step function then counts with the timer and ends the
 * proc. Fades and hooked backgrounds are driven by tables reached through link1.data, with work[0]
 * telling which stage is running. The stretched backgrounds share background 1 and
 * horizontal-blank hook A, so two running at once would disturb each other.
 */
#include "battleanim/effects/boss_effects_gorgon.h"

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "data/spell_effects_bosses_b.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kRegBg1Y = kRegBgOffset + 4 * 1 + 2;
constexpr int kDrawPriorityBehind = 20;
// Priority 3 is the rearmost of the four sprite priorities; the mask covers the two attribute
// bits, 10 and 11, that hold it.
constexpr int kEyeAttrPriority = 3;
constexpr uint16_t kAttrPriorityMask = 0x0C00;
constexpr int kEyeOpenSteps = 26;  // sleep 25, then the routine's own step
constexpr int kEyeEndSteps = 80;   // then 54 frames more
constexpr int kTwisterSteps = 12;
constexpr int kOffscreenLeft = -16;
constexpr int kTwisterRise = 6;
// The low half sets the affine flag of attribute 0, and the high half carries the matrix number
// from bit 9 of attribute 1: 0x3C00 / 0x200 = 30 and 0x3E00 / 0x200 = 31.
constexpr uint32_t kPieceAttrGroup30 = 0x3C000100;
constexpr uint32_t kPieceAttrGroup31 = 0x3E000100;
constexpr int kBlinkFrames = 16;
constexpr int16_t kBlinkHiddenY = 224;
constexpr int16_t kDarkLongMonsY = 32;

// A row that does not name the caster means the opponent, whatever other value it holds.
AnimInstance* RowTarget(Proc* mainProc, const EfxTimelineRow& row) {
  return row.at == kEfxAtCaster ? EfxProcOf(mainProc)->anim : EfxMainOpponent(mainProc);
}

// The sprites of these layers stand 152 (on the right) or 88 pixels across,
// 24 towards their side in distance mode 1.
int SideBaseX(const AnimInstance* anim) {
  return (IsAnimOnRight(anim) ? 152 : 88) + EfxMiddleDistanceShift(anim);
}

AnimInstance* CreateOn(const AnimInstance* owner, uint32_t script, int priority) {
  const uint32_t scripts[4] = {script, script, script, script};
  return CreateEfxObjAnimFrom(owner, scripts, priority);
}

// Takes one 5-bit channel and darkens it towards 0, which it reaches at the full level. Four
// levels short of full, a channel of 31 becomes 31 * 4 / 16 = 7, the fraction dropped.
int Channel(uint16_t color, int shift, int level) {
  return ((color >> shift & 31) * (kEfxFadeFullLevel - level)) / 16;
}

// The proc keeps a pointer to the list, so the list must outlive it. An empty list starts at 0 and
// ends on the first step.
Proc* StartFade(const BankFadeSteps& steps) {
  Proc* proc = StartEfxRoutineLayer(kBankFadeLayer, nullptr);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->link1.data = &steps;
  e->timer = static_cast<int16_t>(steps.count ? steps.steps[0].firstC : 0);
  return proc;
}

}  // namespace

// Positive is to the right, so in distance mode 1 both sides move outwards by 24. Scroll values
// use the negated result, because a smaller scroll moves a background right.
int EfxMiddleDistanceShift(const AnimInstance* anim) {
  if (BattleAnimDistanceMode() != 1) return 0;
  return IsAnimOnRight(anim) ? 24 : -24;
}

// --- Palette-bank fades -------------------------------------------------------

void ApplyBankFade(BankFadeOp op, int level, uint32_t keep) {
  // The last bank is always faded, even when the caller asks to keep it.
  keep &= ~PaletteBankBit(kPaletteCount - 1);
  // The faded banks skip their entry 0, so the backdrop colour has to be copied here on its own.
  // Entry 0 of the other banks is transparent and does not show.
  gFlashPalette[0] = gPaletteBuffer[0];
  for (int bank = 0; bank < kPaletteCount; ++bank) {
    const int first = bank * kColorsPerPalette;
    if (keep >> bank & 1) {
      for (int i = 0; i < kColorsPerPalette; ++i) gFlashPalette[first + i] = gPaletteBuffer[first + i];
      continue;
    }
    for (int i = 1; i < kColorsPerPalette; ++i) {
      const uint16_t c = gPaletteBuffer[first + i];
      // White ignores the level: the whole bank goes white at once. Black is computed from the
      // untouched palette buffer each time, so repeated steps do not add up their rounding.
      gFlashPalette[first + i] =
          op == kBankFadeWhite ? 0x7FFF
                               : static_cast<uint16_t>(Channel(c, 0, level) | Channel(c, 5, level) << 5 |
                                                       Channel(c, 10, level) << 10);
    }
  }
  WriteFlashPaletteToHardware(0);
}

void StepBankFade(Proc* proc, EffectProc* e) {
  const BankFadeSteps& list = *static_cast<const BankFadeSteps*>(e->link1.data);
  // Reached one call after the last entry has finished. The fade never changed the palette buffer,
  // so asking for its upload brings the normal colours back.
  if (e->work[0] >= list.count) {
    RequestPaletteUpload();
    ProcTerminate(proc);
    return;
  }
  const BankFadeStep& s = list.steps[e->work[0]];
  ApplyBankFade(s.op, Interpolate(kCurveLinear, s.from, s.to, e->timer, s.span), s.keep);
  // Both ends are included: counting from 0 to a lastC of 3 applies the fade four times before
  // moving to the next entry.
  if (e->timer < s.lastC) {
    ++e->timer;
    return;
  }
  // The next routine counts from its own start.
  if (++e->work[0] < list.count) e->timer = list.steps[e->work[0]].firstC;
}

Proc* StartGorgonFade1() { return StartFade(kGorgonFade1Steps); }
Proc* StartGorgonFade2() { return StartFade(kGorgonFade2Steps); }
Proc* StartDarkLongMonsFade() { return StartFade(kDarkLongMonsFadeSteps); }
Proc* StartCrimsonEyeFade() { return StartFade(kCrimsonEyeFadeSteps); }

void FadeRow(Proc*, const EfxTimelineRow& row) {
  switch (row.args[0]) {
    case kFadeGorgon1: StartGorgonFade1(); break;
    case kFadeGorgon2: StartGorgonFade2(); break;
    case kFadeDarkLongMons: StartDarkLongMonsFade(); break;
    default: StartCrimsonEyeFade(); break;
  }
}

// --- BG1 stretch, edge fill, affine scale --------------------------------------

void StretchBg1Double() {
  const int line = Reg16(kRegLineCounter) + 1;
  if (line >= kVisibleLines) return;
  Reg16(kRegBg1Y) = static_cast<uint16_t>(line / 2 - line);
}

void ClearStretchHook() { SetHBlankHookA(nullptr); }

// Loads the map, then repeats one edge column into columns 30 and 31, which come into view when
// the background is scrolled sideways. With flag 1 the right side copies its last column and the
// left side column 0; flag 0 swaps them. Outside distance mode 0 the opposite edge column is
// overwritten too.
void LoadEfxTilemapEdgeFilled(const AnimInstance* anim, uint32_t nearMap, uint32_t farMap, int flag) {
  LoadEfxTilemap(anim, nearMap, farMap);
  const bool right = IsAnimOnRight(anim) != 0;
  const int source = (right && flag == 1) || (!right && flag == 0) ? kEfxMapWidth - 1 : 0;
  const int opposite = source == 0 ? kEfxMapWidth - 1 : 0;
  const bool near = BattleAnimDistanceMode() == 0;
  uint16_t* map = CurrentEfxResources().bgMap;
  if (!map) return;
  for (int row = 0; row < kEfxMapHeight; ++row) {
    uint16_t* line = map + row * 32;
    const uint16_t entry = line[source];
    line[30] = entry;
    line[31] = entry;
    if (!near) line[opposite] = entry;
  }
}

// Builds a matrix from the first sine and cosine entries, so it scales without turning. The
// hardware matrix maps screen to picture, hence the division: with a cosine of 4096, s = 256 gives
// 256, full size, and s = 128 gives 512, half size. s must not be 0.
void SetEfxAffineScale(int group, int s) {
  const int16_t* sine = RomData<int16_t>(kRomSineTableAddress, 2);
  const int16_t* cosine = RomData<int16_t>(kRomCosineTableAddress, 2);
  const int32_t c = cosine ? *cosine : 0;
  const int32_t sn = sine ? *sine : 0;
  SetSpriteAffine(group, BiosDivide(c * 16, s), BiosDivide(-(sn * 16), s), BiosDivide(sn * 16, s),
                  BiosDivide(c * 16, s));
}

// --- Backgrounds run by a routine of their own ---------------------------------

void StepHookedBg(Proc* proc, EffectProc* e) {
  const HookedBgLayerData& d = *static_cast<const HookedBgLayerData*>(e->link1.data);
  // A finishing layer comes here one step after its map was cleared, so the stretch hook outlasts
  // the picture it bends.
  if (e->work[0]) {  // the second routine: the hook goes
    if (d.finishing) ClearStretchHook();
    ProcTerminate(proc);
    return;
  }
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, d.frames);
  // Values from kEfxFrameMarkers up are markers rather than indexes into the tables, so they must
  // not reach the loads below. mapFirst only swaps the order of map and graphics, and loadedGfx
  // avoids loading the same graphics again.
  if (v < kEfxFrameMarkers) {
    AnimInstance* at = d.ownerSide ? e->owner : e->owner ? GetOpponentAnim(e->owner) : nullptr;
    if (!d.mapFirst && d.gfx[v] != e->loadedGfx) LoadEfxBgGfx(e->loadedGfx = d.gfx[v], kBossBgGfxBytes);
    if (d.palettes) LoadEfxBgPalette(d.palettes[v], kPaletteBytes);
    if (d.edgeFilled) {
      LoadEfxTilemapEdgeFilled(at, d.maps[v], d.maps[v], 1);
    } else {
      LoadEfxTilemap(at, d.maps[v], d.maps[v]);
    }
    if (d.mapFirst && d.gfx[v] != e->loadedGfx) LoadEfxBgGfx(e->loadedGfx = d.gfx[v], kBossBgGfxBytes);
  }
  // A non-zero runs ends the layer after that many steps, wherever the frame table stands;
  // otherwise the table's end marker does.
  const bool last = d.runs ? ++e->timer2 >= d.runs : v == EFX_FRAME_END;
  if (!last) return;
  ClearEfxBgMap();
  // Clearing the flag before giving the count back keeps it from being given back twice.
  if (e->counted) {
    e->counted = 0;
    GiveBackEfxLiveSubProc();
  }
  if (!d.finishing) {
    ProcTerminate(proc);
    return;
  }
  RestoreEfxBlend();
  e->work[0] = 1;
}

namespace {

Proc* StartHookedBg(const EfxRoutineLayer& layer, const HookedBgLayerData& data, AnimInstance* owner) {
  Proc* proc = StartEfxRoutineLayer(layer, owner);
  if (proc) EfxProcOf(proc)->link1.data = &data;
  return proc;
}

}  // namespace

// The hook is installed only once the proc exists, since the proc's step function is what takes it
// out again. The palette is loaded here once, separately from the frame data.
Proc* StartGorgonBgFinish(AnimInstance* owner, uint32_t palette, int x) {
  Proc* proc = StartHookedBg(kGorgonBgFinishLayer, kGorgonBgFinishData, owner);
  if (!proc) return nullptr;
  LoadEfxBgPalette(palette, kPaletteBytes);
  SetBgScroll(1, x, 0);
  SetHBlankHookA(StretchBg1Double);
  return proc;
}

Proc* StartCrimsonEyeBgFinish(AnimInstance* owner) {
  return StartGorgonBgFinish(owner, kCrimsonEyeBgFinishPalette, -EfxMiddleDistanceShift(owner));
}

Proc* StartDarkLongMonsBg01(AnimInstance* owner) {
  Proc* proc = StartHookedBg(kDarkLongMonsBg01Layer, kDarkLongMonsBg01Data, owner);
  if (!proc) return nullptr;
  SetBgScroll(1, 0, 0);
  SetHBlankHookA(StretchBg1Double);
  return proc;
}

// --- Gorgon layers -------------------------------------------------------------

Proc* StartGorgonEye(AnimInstance* target) {
  Proc* proc = StartEfxRoutineLayer(kGorgonEyeLayer, target);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->anim = CreateOn(target, kGorgonEyeScript, 120);
  if (AnimInstance* eye = e->anim) {
    eye->x = static_cast<int16_t>(SideBaseX(target));
    eye->y = 84;
    // For these two values the eye is moved to the rearmost priority, leaving its other base
    // attributes as they were.
    const uint8_t sequence = GetActiveEfxValue();
    if (sequence == kSideEfxSpecial || sequence == kSideEfxDragon)
      eye->oamBase = static_cast<uint16_t>((eye->oamBase & ~kAttrPriorityMask) | kEyeAttrPriority << 10);
    // The draw priority changes after the sprite was created, so the list has to be sorted again.
    eye->priority = kDrawPriorityBehind;
    ResortAnimList();
  }
  LoadEfxObjGfx(kGorgonEyeGfx, kBossObjGfxBytes);
  LoadEfxObjPalette(kGorgonEyePalette, kPaletteBytes);
  return proc;
}

// Swaps the script on step 26 and ends on step 80. Both the current position and the loop start
// must move, or a loop would return to the opening script. If the closing script cannot be read,
// the old one keeps playing.
void StepGorgonEye(Proc* proc, EffectProc* e) {
  ++e->timer;
  if (e->timer == kEyeOpenSteps) {
    if (AnimInstance* eye = e->anim) {
      if (const uint32_t* script = RomData<uint32_t>(kGorgonEyeCloseScript, 4)) {
        eye->pc = script;
        eye->loopStart = script;
        eye->timer = 0;
      }
    }
  }
  if (e->timer >= kEyeEndSteps) ProcTerminate(proc);
}

Proc* StartGorgonObjTwister(AnimInstance* owner) {
  Proc* proc = StartEfxRoutineLayer(kGorgonObjTwisterLayer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->timer4 = static_cast<int16_t>(SideBaseX(owner));
  e->work[3] = 72;
  // The pieces refer to these two matrices by number, so they are set before the first piece
  // starts.
  SetEfxAffineScale(31, 128);
  SetEfxAffineScale(30, 256);
  LoadEfxObjPalette(kOrbPalette, kPaletteBytes);
  LoadEfxObjGfx(kOrbGfx, kBossObjGfxBytes);
  return proc;
}

// Starts the pieces whose frame equals the counter, possibly several in one step. The counter is
// compared before it is raised and the proc ends at 12, so a frame of 12 or more would never
// match.
void StepGorgonObjTwister(Proc* proc, EffectProc* e) {
  for (const TwisterPieceRow& piece : kTwisterPieces) {
    if (piece.frame == e->timer)
      StartGorgonTwisterPiece(e->owner, piece.affine, piece.direction, piece.lifetime);
  }
  if (++e->timer >= kTwisterSteps) ProcTerminate(proc);
}

Proc* StartGorgonTwisterPiece(AnimInstance* owner, int affine, int direction, int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kGorgonTwisterPieceLayer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  // frameIndex holds the direction here, not an animation frame. A direction outside the table
  // gives neither a start offset nor a sideways drift.
  e->frameIndex = direction;
  e->timer2 = static_cast<int16_t>(lifetime);
  e->anim = CreateOn(owner, kOrbScript, 120);
  if (AnimInstance* sprite = e->anim) {
    int x = SideBaseX(owner);
    if (direction >= 0 && direction < kTwisterDirections) x += kTwisterStartOffsets[direction];
    sprite->x = static_cast<int16_t>(x);
    sprite->y = 88;
    sprite->oamAttrAdd = affine == 1 ? kPieceAttrGroup30 : kPieceAttrGroup31;
  }
  return proc;
}

void StepGorgonTwisterPiece(Proc* proc, EffectProc* e) {
  // Without a sprite x stays 0, which never counts as off screen, so only the lifetime ends the
  // proc. The lifetime is tested for equality after counting, so it must be at least 1.
  int x = 0;
  if (AnimInstance* sprite = e->anim) {
    if (e->frameIndex >= 0 && e->frameIndex < kTwisterDirections)
      sprite->x = static_cast<int16_t>(sprite->x + kTwisterDriftSteps[e->frameIndex]);
    sprite->y = static_cast<int16_t>(sprite->y - kTwisterRise);
    x = sprite->x;
  }
  ++e->timer;
  if (e->timer == e->timer2 || x < kOffscreenLeft) ProcTerminate(proc);
}

// --- DarkLongMons layers -------------------------------------------------------

Proc* StartDarkLongMonsObj(AnimInstance* target, int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kDarkLongMonsObjLayer, target);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->timer2 = static_cast<int16_t>(lifetime);
  e->anim = CreateOn(target, 0x0891AF44, 120);
  if (AnimInstance* sprite = e->anim) {
    // The sprite stands on the side away from the target: at 40 when the target is on the right,
    // at 200 when it is on the left.
    sprite->x = static_cast<int16_t>(IsAnimOnRight(target) ? 40 : 200);
    sprite->y = kDarkLongMonsY;
  }
  LoadEfxObjPalette(0x0891A960, kPaletteBytes);
  LoadEfxObjGfx(0x0891A264, kBossObjGfxBytes);
  return proc;
}

void StepDarkLongMonsObj(Proc* proc, EffectProc* e) {
  ++e->timer;
  const int t = e->timer;
  const int lifetime = e->timer2;
  if (t == lifetime) {
    ProcTerminate(proc);
    return;
  }
  // Blinks in and out over the first and last 16 frames. Even counts set the height and odd ones
  // leave it, so the sprite is hidden and shown for two frames each: hidden at 2 and 3, back at 4.
  // Between the blinks f is 0, which keeps it visible. Hiding means y 224, below the 160-line
  // screen.
  const int f = t < kBlinkFrames ? t : t < lifetime - kBlinkFrames ? 0 : lifetime - t;
  if (f % 2 == 0 && e->anim) e->anim->y = (f & 2) ? kBlinkHiddenY : kDarkLongMonsY;
}

// --- Timeline calls and starters -----------------------------------------------

void GorgonEyeRow(Proc* mainProc, const EfxTimelineRow&) { StartGorgonEye(EfxMainOpponent(mainProc)); }
void GorgonObjTwisterRow(Proc* mainProc, const EfxTimelineRow&) {
  StartGorgonObjTwister(EfxMainOpponent(mainProc));
}

void GorgonBgFinishRow(Proc* mainProc, const EfxTimelineRow&) {
  AnimInstance* target = EfxMainOpponent(mainProc);
  StartGorgonBgFinish(target, kGorgonBgFinishPalette, -EfxMiddleDistanceShift(target));
}

void SideShiftScrollRow(Proc* mainProc, const EfxTimelineRow& row) {
  SetBgScroll(1, -EfxMiddleDistanceShift(RowTarget(mainProc, row)), 0);
}

void GorgonTwisterScrollRow(Proc* mainProc, const EfxTimelineRow&) {
  const bool right = IsAnimOnRight(EfxMainOpponent(mainProc)) != 0;
  // On the right this equals the plain side shift negated; on the left it is 16 more, 24 + 16 = 40
  // in distance mode 1 and 0 + 16 = 16 otherwise.
  const int x = BattleAnimDistanceMode() == 1 ? (right ? -24 : 40) : (right ? 0 : 16);
  SetBgScroll(1, x, 0);
}

void DarkLongMonsObjRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartDarkLongMonsObj(EfxMainOpponent(mainProc), row.args[0]);
}
void DarkLongMonsBg01Row(Proc* mainProc, const EfxTimelineRow&) {
  StartDarkLongMonsBg01(EfxMainOpponent(mainProc));
}

void EndOnMissRow(Proc* mainProc, const EfxTimelineRow&) {
  // On a hit nothing happens and the timeline goes on; on a miss the effect is marked inactive,
  // the glow ends and the main routine is stopped.
  if (!EfxProcOf(mainProc)->isMiss) return;
  ClearEfxActive();
  EndSpellCastFx();
  ProcStopRoutine(mainProc);
}

void EndGlowRow(Proc*, const EfxTimelineRow&) { EndSpellCastFx(); }

void BeginGorgonEffect(AnimInstance* anim) { StartEfxMember(kGorgonStarter, anim); }
void BeginDarkLongMonsEffect(AnimInstance* anim) { StartEfxMember(kDarkLongMonsStarter, anim); }
