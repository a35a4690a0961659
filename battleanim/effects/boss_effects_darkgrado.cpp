/*
 * Runs a boss spell made of a map fade, a squashed background, a second background with a colour
 * flash, and two showers of falling pieces. Row functions called by the timeline pick the target,
 * start the layers, and load palettes, graphics and offsets. The first background bends BG1 in a
 * horizontal-blank hook that reads the global stretch base, so the base has to be set before the
 * layer starts. Map colours are darkened in place and are reloaded by the strike row. Pieces get
 * lifetimes that shrink as the shower goes on, so late ones don't outlast it by much.
 */
#include "battleanim/effects/boss_effects_darkgrado.h"

#include <algorithm>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_terrain.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "data/spell_effects_bosses_a.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"

// Added by the line hooks to the row they squash toward, and negated as BG1's resting offset. It
// must match the vertical offset DarkGradoBg01Row sets: 16 here, -16 there.
int32_t gDarkGradoStretchBase;

namespace {

constexpr int kStretchLines = 160;
constexpr uint32_t kDarkGradoRegBg1Y = kRegBgOffset + 4 * 1 + 2;
constexpr int kStretchCentreRow = 63;

constexpr int kDarkGradoBgGfxBytes = 8192;
constexpr int kDarkGradoObjGfxBytes = 4096;
constexpr int kSizedMapWidth = 32;
constexpr int kSizedMapHeight = 20;
constexpr int kMiddleDistance = 1;
constexpr int kMiddleShift = 24;

// The battle background's banks the map fade darkens.
constexpr int kMapFadeFirstBank = 6;
constexpr int kMapFadeBanks = 10;
constexpr int kMapFadeCurve = 1;
constexpr int kMapFadeRuns = 16;
constexpr int kRestoredDarkness = 4;

// The colour flash: magenta over the banks of the mask (the effect's BG
// banks and the sprite banks of the units and gauge), black over the rest.
constexpr uint32_t kFlashMagentaBanks = 0x7861000E;
// Red and blue at 31 and green at 0, in the 15-bit colour format.
constexpr uint16_t kFlashMagenta = 0x7C1F;
constexpr int kFlashRise = 24;
constexpr int kFlashHoldEnd = 40;
constexpr int kFlashLastCount = 64;

// The fade and the restoring of the map colours both ask this, so the two are done together or
// skipped together, as long as the active value stays the same between them.
bool NoSequence() {
  const uint8_t kind = GetActiveEfxValue();
  return kind != kSideEfxSpecial && kind != kSideEfxDragon;
}

// x moved toward the owner's side in the middle distance.
int TowardOwner(int x, const AnimInstance* owner) {
  if (BattleAnimDistanceMode() != kMiddleDistance) return x;
  // Pushes right-hand owners 24 pixels further right and left-hand ones 24 further left.
  return IsAnimOnRight(owner) ? x + kMiddleShift : x - kMiddleShift;
}

// A missing caster is returned as null before its opponent is looked up.
AnimInstance* TargetOf(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* caster = EfxProcOf(mainProc)->anim;
  if (row.at == kEfxAtCaster || !caster) return caster;
  return GetOpponentAnim(caster);
}

// --- The map fade ----------------------------------------------------------

void StepMapFade(Proc* proc, EffectProc* e) {
  // Darkened in place: the steps compound, and the last run leaves black.
  FadePaletteToBlack(gPaletteBuffer, kMapFadeFirstBank, kMapFadeBanks,
                     Interpolate(kMapFadeCurve, 4, 16, e->timer, kMapFadeRuns));
  RequestPaletteUpload();
  // Runs 17 times, for timer values 0 to 16, so that the final run reaches strength 16.
  if (e->timer++ < kMapFadeRuns) return;
  e->timer = 0;
  ProcTerminate(proc);
}

const EfxRoutineLayer kMapFadeLayer = {EfxHeader("efxDarkGradoMapFadeOut", kEfxLayerRoutine), nullptr,
                                       StepMapFade};

// --- The squashed background --------------------------------------------------

void StartBg01(Proc*, EffectProc* e) {
  e->frameTable = kDarkGradoBg01Frames;
  e->gfxTableA = e->gfxTableB = kDarkGradoBg01Maps;
  e->link2.anim = e->owner;
}

// The hook for entry e (the one after the entry shown) at countdown c;
// null leaves the hook installed as it is.
InterruptHandler StretchHookFor(int entry, int countdown) {
  // The frame table has already moved on when this is asked, so entry 1 belongs to the first
  // picture. That picture stays flat until its last two countdown values, which squash it with
  // divisors 13 and then 10. Entries 2 to 5 take their hook from the table by countdown, and any
  // other entry shows the picture unsquashed.
  if (entry == 1) {
    if (countdown == 1) return StretchBg1Hook<13>;
    if (countdown == 0) return StretchBg1Hook<10>;
    return nullptr;
  }
  if (entry >= 2 && entry <= 5) {
    if (countdown < 0 || countdown >= kDarkGradoHookCountdowns) return nullptr;
    return kDarkGradoStretchHooks[entry - 2][countdown];
  }
  return StretchBg1HookFlat;
}

void StepBg01(Proc* proc, EffectProc* e) {
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  if (v == EFX_FRAME_END) {
    ClearEfxBgMap();
    // The hook has to go before the process does, or it would keep rewriting BG1's vertical offset
    // on each line.
    SetHBlankHookA(nullptr);
    RestoreEfxBlend();
    ProcTerminate(proc);
    return;
  }
  // Chosen on each frame, ahead of the test for a new picture, because the squash changes with the
  // countdown while the same picture stays up.
  if (const InterruptHandler hook = StretchHookFor(e->frameIndex, e->timer)) SetHBlankHookA(hook);
  // Values past the picture count carry no new picture, so the graphics and map are loaded once
  // per picture and not on each frame.
  if (v >= kDarkGradoBg01Values) return;
  LoadEfxBgGfx(kDarkGradoBg01Gfx[v], kDarkGradoBgGfxBytes);
  LoadEfxTilemap(e->owner, kDarkGradoBg01Maps[v], kDarkGradoBg01Maps[v]);
  e->timer2 = static_cast<int16_t>(v);
}

const EfxRoutineLayer kBg01Layer = {EfxHeader("efxDarkGradoBG01", kEfxLayerRoutine), StartBg01, StepBg01};

// --- The second background ----------------------------------------------------

// work[0]: the phase; work[1]: frames slept between the phases.
enum Bg02Phase : int16_t { kBg02First, kBg02Sleep, kBg02Drift, kBg02Done };
constexpr int kBg02SleepFrames = 14;

void StartBg02(Proc*, EffectProc* e) {
  e->frameTable = kDarkGradoBg02Frames;
  e->gfxTableA = e->gfxTableB = kDarkGradoBg02Maps;
  e->link2.anim = e->owner;
}

// The drift has its own frame table, so the timer and index must restart; an index left over from
// the first phase would point into the wrong place. timer2 is cleared because the drift counts its
// distance there.
void SetupDarkGradoBg02Phase2(EffectProc* e) {
  e->timer = e->timer2 = 0;
  e->frameIndex = 0;
  e->frameTable = kDarkGradoBg02DriftFrames;
  e->gfxTableA = e->gfxTableB = kDarkGradoBg02DriftMaps;
  LoadEfxBgPalette(kDarkGradoBg02DriftPalette, kPaletteBytes);
}

void StepBg02First(EffectProc* e) {
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  if (v == kEfxFrameStopA) {
    // The flash is started from inside the frame table, which ties it to the pictures rather than
    // to a row of the timeline.
    StartDarkGradoFlash();
    ++e->frameIndex;  // the next entry starts on the next frame
    return;
  }
  if (v == EFX_FRAME_END) {
    // The layer keeps its count through the sleep.
    e->work[0] = kBg02Sleep;
    e->work[1] = 0;
    return;
  }
  if (v >= kDarkGradoBg02Values) return;
  LoadEfxBgGfx(kDarkGradoBg02Gfx[v], kDarkGradoBgGfxBytes);
  LoadEfxBgPalette(kDarkGradoBg02Palettes + kPaletteBytes * v, kPaletteBytes);
  LoadEfxTilemapSized(e->owner, kDarkGradoBg02Maps[v], kSizedMapWidth, kSizedMapHeight);
}

// Moves half a pixel a frame: timer2 values 0 and 1 give offset 0, and 2 and 3 give 1. The offset
// is the drift alone, with its sign set by the owner's side, so the one DarkGradoBg02Row chose no
// longer counts.
void StepBg02Drift(Proc* proc, EffectProc* e) {
  const int drift = e->timer2 >> 1;
  SetEfxBgOffset(IsAnimOnRight(e->owner) ? -drift : drift, 0);
  e->timer2 = static_cast<int16_t>(e->timer2 + 1);
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  if (v == EFX_FRAME_END) {
    ClearEfxBgMap();
    RestoreEfxBlend();
    // Marks the phase as done before ending, so a further step would do nothing.
    e->work[0] = kBg02Done;
    ProcTerminate(proc);
    return;
  }
  // Picture 0 is the one the drift loads; other values just let the offset move on.
  if (v != 0) return;
  LoadEfxBgGfx(kDarkGradoBg02DriftGfx[0], kDarkGradoBgGfxBytes);
  LoadEfxTilemapSized(e->owner, kDarkGradoBg02DriftMaps[0], kSizedMapWidth, kSizedMapHeight);
}

void StepBg02(Proc* proc, EffectProc* e) {
  switch (e->work[0]) {
    case kBg02First: StepBg02First(e); break;
    case kBg02Sleep:
      // Fourteen steps pass idle. The fifteenth sets up the drift and also runs its first step, so
      // no frame is lost between them.
      if (++e->work[1] <= kBg02SleepFrames) break;
      SetupDarkGradoBg02Phase2(e);
      e->work[0] = kBg02Drift;
      StepBg02Drift(proc, e);
      break;
    case kBg02Drift: StepBg02Drift(proc, e); break;
    default: break;
  }
}

const EfxRoutineLayer kBg02Layer = {EfxHeader("efxDarkGradoBG02", kEfxLayerRoutine), StartBg02, StepBg02};

// --- The colour flash ---------------------------------------------------------

// work[0]: the count c.
void StepFlash(Proc* proc, EffectProc* e) {
  // The blend is built afresh from the palette buffer and sent straight to the hardware, so the
  // buffer keeps its true colours. The flash makes 65 runs, for counts 0 to 64, and the last one
  // asks for a normal upload to put those colours back.
  const int c = e->work[0];
  BuildDarkGradoFlashPalette(DarkGradoFlashStrength(c));
  WriteFlashPaletteToHardware(0);
  e->work[0] = static_cast<int16_t>(c + 1);
  if (c < kFlashLastCount) return;
  RequestPaletteUpload();
  ProcTerminate(proc);
}

// Unnamed, in the vertical-blank tree; it does not count itself.
const EfxRoutineLayer kFlashLayer = {EfxHeader(nullptr, kEfxLayerRoutine, 0, 0, 1), nullptr, StepFlash};

// --- The pieces ---------------------------------------------------------------

const EfxPoint& PathPoint(int point, int path) {
  // Out-of-range paths and points are held at the nearest end of the table, so a piece that runs
  // past its path rests on the last point.
  const int p = std::clamp(path, 0, kDarkGradoPaths - 1);
  return kDarkGradoPiecePaths[p][std::clamp(point, 0, kDarkGradoPathPoints - 1)];
}

// Curved pieces: timer2 20 frames; timer4 and work[3] the base; frameIndex
// the path, frameIndex2 the scale; work[4] the second lifetime.
constexpr int kCurvedPieceFrames = 20;
// The two bases lie 32 pixels either side of 120, the middle of the 240-pixel screen.
constexpr int kCurvedBaseRight = 152;
constexpr int kCurvedBaseLeft = 88;
constexpr int kCurvedBaseY = 80;

void PlaceCurvedPiece(EffectProc* e) {
  if (!e->anim) return;
  const int dx = DarkGradoPathX(e->timer, e->frameIndex, e->frameIndex2);
  // One set of paths serves both sides: the horizontal offset is mirrored for an owner on the
  // right and the vertical one is shared.
  e->anim->x = static_cast<int16_t>(IsAnimOnRight(e->owner) ? e->timer4 - dx : e->timer4 + dx);
  e->anim->y = static_cast<int16_t>(e->work[3] + DarkGradoPathY(e->timer, e->frameIndex, e->frameIndex2));
}

// Ends after 20 frames or at the given lifetime, whichever comes first. The tests are for equality
// with a timer that starts from 0, so a lifetime of 0 or less would not match and the 20 frames
// would decide.
void StepCurvedPiece(Proc* proc, EffectProc* e) {
  PlaceCurvedPiece(e);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer == e->timer2 || e->timer == e->work[4]) ProcTerminate(proc);
}

const EfxRoutineLayer kCurvedPieceLayer = {EfxHeader("efxDarkGradoOBJ01piece", kEfxLayerRoutine), nullptr,
                                           StepCurvedPiece};

// Straight pieces: timer2 the lifetime; timer4 and work[3] the start;
// frameIndex the speed, frameIndex2 the position with 8 fraction bits.
constexpr int kStraightABaseX = 104;
constexpr int kStraightBBaseX = 120;
constexpr int kStraightBDrawPriority = 20;
constexpr int kStraightBSpritePriority = 3;

void StepStraightPiece(Proc* proc, EffectProc* e) {
  // The speed is in 1/256 pixel a frame. At 384 the sum after three frames is 1152, which is 4
  // whole pixels; the fraction stays in the sum and isn't lost between frames.
  e->frameIndex2 += e->frameIndex;
  const int t = static_cast<int16_t>(e->frameIndex2 / 256);
  if (e->anim) {
    // The same distance is used for x and y, so pieces fall at 45 degrees, to the right for an
    // owner on the right and to the left otherwise.
    e->anim->x = static_cast<int16_t>(IsAnimOnRight(e->owner) ? e->timer4 + t : e->timer4 - t);
    e->anim->y = static_cast<int16_t>(e->work[3] + t);
  }
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer >= e->timer2) ProcTerminate(proc);
}

const EfxRoutineLayer kStraightPieceLayer = {EfxHeader("efxDarkGradoOBJ02piece", kEfxLayerRoutine), nullptr,
                                             StepStraightPiece};

// The shift is mirrored by side before the middle-distance move is added. With base 104 and shift
// 10, an owner on the right gives 114, or 138 in the middle distance, and one on the left gives
// 94, or 70. The two scripts are repeated to fill four entries.
Proc* StartStraightPiece(AnimInstance* owner, const uint32_t* scripts, int baseX, int shift, int y, int speed,
                         int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kStraightPieceLayer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  const int x = TowardOwner(IsAnimOnRight(owner) ? baseX + shift : baseX - shift, owner);
  e->timer2 = static_cast<int16_t>(lifetime);
  e->timer4 = static_cast<int16_t>(x);
  e->work[3] = static_cast<int16_t>(y);
  e->frameIndex = speed;
  e->frameIndex2 = 0;
  e->anim = CreateEfxObjAnim(owner, scripts[0], scripts[1], scripts[0], scripts[1]);
  if (e->anim) {
    e->anim->x = static_cast<int16_t>(x);
    e->anim->y = static_cast<int16_t>(y);
  }
  return proc;
}

// --- The showers ----------------------------------------------------------------

constexpr int kCurvedInterval = 12;
constexpr int kCurvedShowerEnd = 97;
constexpr int kPieceLifetimeBase = 98;
constexpr int kDarkGradoFullScale = 256;

constexpr int kCurvedSets = 8;

// Set m: three pieces on the even sets, four on the odd, living to the
// shower's end.
void StartCurvedSet(const EfxEmitterLayer&, AnimInstance* owner, int m) {
  // The script numbers rotate by one with each pair of sets while the paths stay fixed. Set 2 uses
  // scripts 1, 3, 2 on paths 0 to 2, and set 3 uses 1, 3, 2, 0 on paths 3 to 6.
  const int h = m / 2;
  // Set 0 gets 86 frames, so its pieces end at their own limit of 20. Sets 6 and 7 get 14 and 2,
  // and these are the ones cut short by the shower's end.
  const int lifetime = kPieceLifetimeBase - kCurvedInterval * (m + 1);
  if (m % 2 == 0) {
    StartDarkGradoObj01Piece(owner, h & 3, 0, kDarkGradoFullScale, lifetime);
    StartDarkGradoObj01Piece(owner, (h + 2) & 3, 1, kDarkGradoFullScale, lifetime);
    StartDarkGradoObj01Piece(owner, (h + 1) & 3, 2, kDarkGradoFullScale, lifetime);
  } else {
    StartDarkGradoObj01Piece(owner, h & 3, 3, kDarkGradoFullScale, lifetime);
    StartDarkGradoObj01Piece(owner, (h + 2) & 3, 4, kDarkGradoFullScale, lifetime);
    StartDarkGradoObj01Piece(owner, (h + 1) & 3, 5, kDarkGradoFullScale, lifetime);
    StartDarkGradoObj01Piece(owner, (h + 3) & 3, 6, kDarkGradoFullScale, lifetime);
  }
}

// Sets come at steps 12, 24 and so on to 96, which leaves the eighth one step before the end at
// 97. A longer interval or more sets would need a later end and a larger lifetime base.
const EfxEmitterLayer kCurvedShowerLayer = {
    .header = EfxHeader("efxDarkGradoOBJ01", kEfxLayerEmitter, 3, 0, 1),
    .interval = kCurvedInterval,
    .count = kCurvedSets,
    .firstStep = kCurvedInterval,
    .lifetime = kCurvedShowerEnd,
    .emit = StartCurvedSet,
};

constexpr int kStraightLastEmit = 87;
constexpr int kStraightShowerEnd = 96;
constexpr int kStraightInterval = 6;
constexpr int kPieceAPhase = 3;
constexpr int kPieceBPhase = 1;
constexpr int kPieceAY = -16;
constexpr int kPieceBY = 0;

// frameIndex and frameIndex2: the places in the two cycles.
void StepStraightShower(Proc* proc, EffectProc* e) {
  // The timer grows first, so counting starts at 1. Pieces A come at 9, 15 and on to 87, pieces B
  // at 7, 13 and on to 85: fourteen of each, and no step starts both.
  e->timer = static_cast<int16_t>(e->timer + 1);
  const int t = e->timer;
  if (t <= kStraightLastEmit) {
    // A piece started at 9 gets 89 frames and one started at 87 gets 11, so early and late pieces
    // vanish at about the same time.
    const int lifetime = kPieceLifetimeBase - t;
    if (t > kPieceAPhase && (t - kPieceAPhase) % kStraightInterval == 0) {
      const DarkGradoShiftSpeed& a = kDarkGradoPieceACycle[e->frameIndex % kDarkGradoPieceCycle];
      StartDarkGradoObj02PieceA(e->owner, a.shift, kPieceAY, a.speed, lifetime);
      e->frameIndex = (e->frameIndex + 1) % kDarkGradoPieceCycle;
    }
    if (t > kPieceBPhase && (t - kPieceBPhase) % kStraightInterval == 0) {
      const DarkGradoShiftSpeed& b = kDarkGradoPieceBCycle[e->frameIndex2 % kDarkGradoPieceCycle];
      StartDarkGradoObj02PieceB(e->owner, b.shift, kPieceBY, b.speed, lifetime);
      e->frameIndex2 = (e->frameIndex2 + 1) % kDarkGradoPieceCycle;
    }
  }
  // The shower outlives its last piece start by nine steps, so the layer still counts as running
  // while pieces fall.
  if (t >= kStraightShowerEnd) ProcTerminate(proc);
}

const EfxRoutineLayer kStraightShowerLayer = {EfxHeader("efxDarkGradoOBJ02", kEfxLayerRoutine, 3, 0, 1),
                                              nullptr, StepStraightShower};

}  // namespace

template <int k>
void StretchBg1Hook() {
  const int line = Reg16(kRegLineCounter) + 1;
  if (line >= kStretchLines) return;
  const int32_t base = gDarkGradoStretchBase;
  Reg16(kDarkGradoRegBg1Y) = static_cast<uint16_t>(-BiosDivide(base + kStretchCentreRow - line, k) - base);
}
// The template's body is visible only here, so each divisor the hook tables name must be
// instantiated in this list; a new one needs its own line.
template void StretchBg1Hook<1>();
template void StretchBg1Hook<2>();
template void StretchBg1Hook<3>();
template void StretchBg1Hook<4>();
template void StretchBg1Hook<5>();
template void StretchBg1Hook<6>();
template void StretchBg1Hook<7>();
template void StretchBg1Hook<8>();
template void StretchBg1Hook<9>();
template void StretchBg1Hook<10>();
template void StretchBg1Hook<11>();
template void StretchBg1Hook<12>();
template void StretchBg1Hook<13>();

// Writes one constant offset for each line, which shows the picture at full height where the
// squashed ones settle.
void StretchBg1HookFlat() { Reg16(kDarkGradoRegBg1Y) = static_cast<uint16_t>(-gDarkGradoStretchBase); }

// A scale of 256 is full size and 128 is half. The shift rounds negative results down.
int DarkGradoPathX(int point, int path, int scale) { return (PathPoint(point, path).x * scale) >> 8; }
int DarkGradoPathY(int point, int path, int scale) { return (PathPoint(point, path).y * scale) >> 8; }

void BeginDarkGradoEffect(AnimInstance* anim) { StartEfxMember(kDarkGradoStarter, anim); }

Proc* StartDarkGradoMapFadeOut(AnimInstance* owner) { return StartEfxRoutineLayer(kMapFadeLayer, owner); }
Proc* StartDarkGradoBg01(AnimInstance* owner) { return StartEfxRoutineLayer(kBg01Layer, owner); }
Proc* StartDarkGradoBg02(AnimInstance* owner) { return StartEfxRoutineLayer(kBg02Layer, owner); }
Proc* StartDarkGradoObj01(AnimInstance* owner) { return StartEfxEmitter(kCurvedShowerLayer, owner); }
Proc* StartDarkGradoObj02(AnimInstance* owner) { return StartEfxRoutineLayer(kStraightShowerLayer, owner); }
Proc* StartDarkGradoFlash() { return StartEfxRoutineLayer(kFlashLayer, nullptr); }

Proc* StartDarkGradoObj01Piece(AnimInstance* owner, int script, int path, int scale, int lifetime) {
  Proc* proc = StartEfxRoutineLayer(kCurvedPieceLayer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  // Scripts outside 0 to 2 share the fourth entry, which is also where the shower's script number
  // 3 goes.
  const uint32_t rom = kDarkGradoPieceScriptRom[script > 2 || script < 0 ? 3 : script];
  e->timer2 = kCurvedPieceFrames;
  e->timer4 =
      static_cast<int16_t>(TowardOwner(IsAnimOnRight(owner) ? kCurvedBaseRight : kCurvedBaseLeft, owner));
  e->work[3] = kCurvedBaseY;
  e->frameIndex = path;
  e->frameIndex2 = scale;
  e->work[4] = static_cast<int16_t>(lifetime);
  e->anim = CreateEfxObjAnim(owner, rom, rom, rom, rom);
  // Puts the sprite on the path's first point now, so it isn't seen at the position it was created
  // with before its first step.
  PlaceCurvedPiece(e);
  return proc;
}

Proc* StartDarkGradoObj02PieceA(AnimInstance* owner, int shift, int y, int speed, int lifetime) {
  return StartStraightPiece(owner, kDarkGradoPieceAScripts, kStraightABaseX, shift, y, speed, lifetime);
}

Proc* StartDarkGradoObj02PieceB(AnimInstance* owner, int shift, int y, int speed, int lifetime) {
  Proc* proc = StartStraightPiece(owner, kDarkGradoPieceBScripts, kStraightBBaseX, shift, y, speed, lifetime);
  AnimInstance* sprite = proc ? EfxProcOf(proc)->anim : nullptr;
  // A piece without a sprite still runs out its lifetime, so the process is returned, not null.
  if (!sprite) return proc;
  // Both orders are lowered: the place in the animation list and the hardware priority, where 3 is
  // furthest back. The list is sorted afterwards for the first of them to take effect.
  sprite->priority = kStraightBDrawPriority;
  sprite->oamBase =
      static_cast<uint16_t>((sprite->oamBase & ~kAnimOamPriorityBits) | (kStraightBSpritePriority << 10));
  ResortAnimList();
  return proc;
}

// The map fade leaves black in the buffer itself, so the colours can't be faded back up and have
// to be loaded again. Background 0 has no terrain palette and gets the darkened battle palettes at
// 4, the strength the fade began with; other ids start at 1, hence the subtraction.
void RestoreDarkGradoBattlePalette() {
  const int background = gBattleAnimSetup.backgroundId;
  if (background == 0) {
    DarkenBattleBgPalettes(kRestoredDarkness);
    return;
  }
  LoadBattleTerrainPalette(background - 1);
  FadePaletteToBlack(gPaletteBuffer, kMapFadeFirstBank, kMapFadeBanks, 0);
  RequestPaletteUpload();
}

// Rises over counts 0 to 24, holds 16 up to 40 and falls to 0 at 64. Counts 12 and 52 both give 8.
int DarkGradoFlashStrength(int c) {
  if (c <= kFlashRise) return Interpolate(kCurveLinear, 0, 16, c, kFlashRise);
  if (c <= kFlashHoldEnd) return 16;
  return Interpolate(kCurveLinear, 16, 0, c - kFlashHoldEnd, kFlashRise);
}

// Mixes each colour with its bank's tint by weights that add up to 16, so a channel can't pass 31.
// At strength 8 a colour of red 10, green 20, blue 0 becomes 20, 10, 15 in a magenta bank and 5,
// 10, 0 in a black one. The backdrop is copied untinted, and the first colour of the other banks
// is skipped because it is transparent.
void BuildDarkGradoFlashPalette(int strength) {
  gFlashPalette[0] = gPaletteBuffer[0];
  const int keep = 16 - strength;
  for (int bank = 0; bank < kFlashPaletteColors / kColorsPerPalette; ++bank) {
    // The mask's set bits are banks 1 to 3, 16, 21, 22 and 27 to 30; banks from 16 up belong to
    // the sprites.
    const uint16_t tint = (kFlashMagentaBanks >> bank & 1) ? kFlashMagenta : 0;
    const int tintR = tint & 0x1F, tintG = tint >> 5 & 0x1F, tintB = tint >> 10 & 0x1F;
    for (int i = 1; i < kColorsPerPalette; ++i) {
      const int at = bank * kColorsPerPalette + i;
      const uint16_t c = gPaletteBuffer[at];
      const int r = ((c & 0x1F) * keep + tintR * strength) / 16;
      const int g = ((c >> 5 & 0x1F) * keep + tintG * strength) / 16;
      const int b = ((c >> 10 & 0x1F) * keep + tintB * strength) / 16;
      gFlashPalette[at] = static_cast<uint16_t>(r | g << 5 | b << 10);
    }
  }
}

void DarkGradoMapFadeRow(Proc* mainProc, const EfxTimelineRow& row) {
  if (NoSequence()) StartDarkGradoMapFadeOut(TargetOf(mainProc, row));
}

void DarkGradoBg01Row(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* target = TargetOf(mainProc, row);
  // Set ahead of the layer, whose steps install the hooks that read it on each line.
  gDarkGradoStretchBase = 16;
  StartDarkGradoBg01(target);
  LoadEfxBgPalette(kDarkGradoBg01Palette, kPaletteBytes);
  int x = 0;
  if (BattleAnimDistanceMode() == kMiddleDistance) x = IsAnimOnRight(target) ? -kMiddleShift : kMiddleShift;
  SetEfxBgOffset(x, -16);
  SetupEfxBlend();
}

void DarkGradoBg02Row(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* target = TargetOf(mainProc, row);
  StartDarkGradoBg02(target);
  const bool right = IsAnimOnRight(target);
  // The middle distance moves each side by 24: 0 becomes -24 on the right and 16 becomes 40 on the
  // left.
  const int x = BattleAnimDistanceMode() == kMiddleDistance ? (right ? -24 : 40) : (right ? 0 : 16);
  SetEfxBgOffset(x, 0);
  SetupEfxBlend();
  // Has to follow the general blend setup to take the backdrop out of the second targets for this
  // background.
  SetBlendBackdropSecond(0);
  StartDarkGradoObj01(target);
  LoadEfxObjPalette(kDarkGradoObj01Palette, kPaletteBytes);
  LoadEfxObjGfx(kDarkGradoObj01Gfx, kDarkGradoObjGfxBytes);
}

void DarkGradoObj02Row(Proc* mainProc, const EfxTimelineRow& row) {
  StartDarkGradoObj02(TargetOf(mainProc, row));
  LoadEfxObjPalette(kDarkGradoObj02Palette, kPaletteBytes);
  LoadEfxObjGfx(kDarkGradoObj02Gfx, kDarkGradoObjGfxBytes);
}

// Covers the return of the map colours with a white flash of 10 frames, so the jump from black
// isn't seen as a cut.
void DarkGradoStrikeRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartFlashBgWhite(TargetOf(mainProc, row), 10);
  if (NoSequence()) RestoreDarkGradoBattlePalette();
  StartSpellCastFx();
}

// On a miss the whole effect ends at this row: the active mark is cleared, the spell-cast state
// closed and the timeline stopped. On a hit it does nothing and the later rows follow.
void DarkGradoMissEndRow(Proc* mainProc, const EfxTimelineRow&) {
  if (!EfxProcOf(mainProc)->isMiss) return;
  ClearEfxActive();
  EndSpellCastFx();
  ProcStopRoutine(mainProc);
}

void DarkGradoGespenstRow(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* target = TargetOf(mainProc, row);
  StartGespenstBg4(target, 30);
  StartGespenstBgCol2(target);
}

// The quake's two parameters come from the timeline row, so its kind can be changed in the data
// alone.
void DarkGradoQuakeRow(Proc* mainProc, const EfxTimelineRow& row) {
  StartMagicQuake(TargetOf(mainProc, row), row.args[0], row.args[1]);
}
