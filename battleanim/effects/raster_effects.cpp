/*
 * Bends, stretches and masks backgrounds line by line and runs the timed blends and quakes that go
 * with them. Effect procs fill the buffers that RasterWriteBufferA and RasterWriteBufferB return,
 * while the horizontal-blank hooks copy the shown buffers into scroll registers, one entry a line.
 * The efxRestWINH proc joins the two: it comes with a hook, rewinds the cursors each time it runs
 * and removes the hook when its time is up. The filling procs install no hook themselves, so one
 * has to be running for their lines to be seen. A starter that calls TakeEfxLiveSubProc is matched
 * by one GiveBackEfxLiveSubProc at its proc's end.
 */
#include "battleanim/effects/raster_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/quake_follower.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_framework.h"
#include "data/raster_band_tables.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"

RasterLineTables gRasterLineTables;
LevelupBandScroll gLevelupBandScroll;

namespace {

// Each background has four bytes of offset registers, x first and y two bytes later, so BG1 x is
// at +4, BG1 y at +6 and BG2 y at +10.
constexpr uint32_t kRegBg1OffsetX = kRegBgOffset + 4 * 1;
constexpr uint32_t kRegBg1OffsetY = kRegBgOffset + 4 * 1 + 2;
constexpr uint32_t kRegBg2OffsetY = kRegBgOffset + 4 * 2 + 2;
constexpr int kRasterVBlankTree = 0;
constexpr int kRasterEffectTree = 3;

void ResetRasterTable(RasterLineTable* table, int16_t fill) {
  for (auto& buffer : table->buffers) {
    for (int16_t& entry : buffer) entry = fill;
  }
  table->selector = 0;
  table->displayed = 0;
  table->cursor = 0;
}

// Selector 1 becomes 0 with the first buffer shown, else 1 with the second.
void FlipRasterTable(RasterLineTable* table) {
  if (table->selector == 1) {
    table->selector = 0;
    table->displayed = 0;
  } else {
    table->selector = 1;
    table->displayed = 1;
  }
}

// Horizontal-blank interrupts go on during the vertical blank, so without this test the hooks
// would use up entries on lines that are not drawn.
bool InVerticalBlank() { return (Reg16(kRegDisplayStatus) & kStatusVBlankFlag) != 0; }

// The next entry of a table's shown buffer; the register keeps its value once
// a frame's lines are used up.
bool NextRasterEntry(RasterLineTable* table, uint16_t* value) {
  if (table->cursor >= kRasterLines) return false;
  *value = static_cast<uint16_t>(table->buffers[table->displayed][table->cursor++]);
  return true;
}

void WriteNextA(uint32_t reg) {
  uint16_t value;
  if (NextRasterEntry(&gRasterLineTables.a, &value)) Reg16(reg) = value;
}

void WriteNextB(uint32_t reg) {
  uint16_t value;
  if (NextRasterEntry(&gRasterLineTables.b, &value)) Reg16(reg) = value;
}

// --- efxRestWINH --------------------------------------------------------------
// `timer2` holds the duration, `variant` the mode.

void RestWinHStep(Proc* proc) {
  EffectProc* win = EfxProcOf(proc);
  if (frameDone) {
    if (win->variant == 2) FlipRasterTable(&gRasterLineTables.b);
    FlipRasterTable(&gRasterLineTables.a);
  }
  gRasterLineTables.a.cursor = 0;
  gRasterLineTables.b.cursor = 0;
  if (++win->timer != win->timer2) return;
  GiveBackEfxLiveSubProc();
  SetHBlankHookA(nullptr);
  ProcTerminate(proc);
}

const ProcCommand kEfxRestWinHScript[] = {
    ProcCmdName("efxRestWINH"),
    ProcCmdSetRoutine(RestWinHStep),
    ProcCmdEnd(),
};

void StartRestWinWithFill(AnimInstance* anim, int frames, int16_t fill, int mode) {
  TakeEfxLiveSubProc();
  // The table is reset before the hook goes in, so the hook does not read lines left by an earlier
  // effect.
  ResetRasterTable(&gRasterLineTables.a, fill);
  // RasterWriteBufferB goes by table A's selector, so B must start with the same selector as A in
  // the mode that uses both.
  if (mode == 2) ResetRasterTable(&gRasterLineTables.b, fill);
  static constexpr InterruptHandler kHooks[] = {HBlankBg1ScrollX, HBlankBg1ScrollY, HBlankBg1ScrollY};
  if (mode >= 0 && mode <= 2) SetHBlankHookA(kHooks[mode]);
  Proc* proc = ProcSpawn(kEfxRestWinHScript, kRasterVBlankTree);
  EffectProc* win = EfxProcOf(proc);
  *win = {};
  win->anim = anim;
  win->timer2 = static_cast<int16_t>(frames);
  win->variant = static_cast<uint8_t>(mode);
}

// --- efxRestRST -----------------------------------------------------------------
// `work[0]` holds the phase; link1 the phase step and amplitude, link2 the
// phase speed.

void RestRstStep(Proc* proc) {
  EffectProc* rst = EfxProcOf(proc);
  int16_t* lines = RasterWriteBufferA();
  // The stored phase moves on by the speed for the next frame while p keeps this frame's start;
  // that makes the wave travel.
  int p = rst->work[0];
  rst->work[0] = static_cast<int16_t>(rst->work[0] + rst->link2.values[0]);
  const int base = gDisplayRegisterShadow.bgOffset[1].x;
  const int32_t step = rst->link1.values[0];
  const int32_t amplitude = rst->link1.values[1];
  for (int line = 0; line < kRasterEffectLines; ++line) {
    p = (p + step) & 0xFF;
    lines[line] = static_cast<int16_t>(((RasterWaveValue(p) * amplitude) >> 8) + base);
  }
  if (++rst->timer == rst->timer2) ProcTerminate(proc);
}

// The steps of efxRestRST and efxDummyRST end with a bare ProcTerminate; what their starters took
// is given back here, through the script's on-end command.
void RestRstEnd(Proc*) { GiveBackEfxLiveSubProc(); }

const ProcCommand kEfxRestRstScript[] = {
    ProcCmdName("efxRestRST"),
    ProcCmdSetOnEnd(RestRstEnd),
    ProcCmdSetRoutine(RestRstStep),
    ProcCmdEnd(),
};

// --- efxTwobaiRST and efxDummyRST ---------------------------------------------

void TwobaiRstStep(Proc* proc) {
  // This proc just keeps time, as StartTwobaiRst has already filled both buffers. Stopping the
  // routine lets the script go on to its end.
  EffectProc* rst = EfxProcOf(proc);
  if (++rst->timer == rst->timer2) ProcStopRoutine(proc);
}

const ProcCommand kEfxTwobaiRstScript[] = {
    ProcCmdName("efxTwobaiRST"),
    ProcCmdSetRoutine(TwobaiRstStep),
    ProcCmdEnd(),
};

void DummyRstStep(Proc* proc) {
  EffectProc* rst = EfxProcOf(proc);
  int16_t* lines = RasterWriteBufferA();
  const int16_t base = static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[1].x);
  for (int line = 0; line < kRasterEffectLines; ++line) lines[line] = base;
  if (++rst->timer == rst->timer2) ProcTerminate(proc);
}

const ProcCommand kEfxDummyRstScript[] = {
    ProcCmdName("efxDummyRST"),
    ProcCmdSetOnEnd(RestRstEnd),
    ProcCmdSetRoutine(DummyRstStep),
    ProcCmdEnd(),
};

// --- efxALPHA ----------------------------------------------------------------------
// `timer2` the delay, `timer3` delay + frames, `work[0..1]` from and to,
// `variant` the mode.

void AlphaStep(Proc* proc) {
  EffectProc* alpha = EfxProcOf(proc);
  ++alpha->timer;
  // With delay 10 and 20 frames, steps 1 to 9 leave the blend alone, step 10 sets `from`, step 20
  // is halfway and step 30 sets `to` and ends the proc.
  if (alpha->timer < alpha->timer2) return;
  const int step = alpha->timer - alpha->timer2;
  const int total = alpha->timer3 - alpha->timer2;
  const int v = Interpolate(kCurveLinear, alpha->work[0], alpha->work[1], step, total);
  switch (alpha->variant) {
    case 0: SetBlendEffect(kBlendAlpha, v, kBlendWeightMax, 0); break;
    case 1: SetBlendEffect(kBlendBrighten, 0, 0, v); break;
    case 2:
      SetBlendEffect(kBlendAlpha, v, Interpolate(kCurveLinear, 8, kBlendWeightMax, step, total), 0);
      break;
    default: break;
  }
  if (alpha->timer < alpha->timer3) return;
  GiveBackEfxLiveSubProc();
  ProcTerminate(proc);
}

const ProcCommand kEfxAlphaScript[] = {
    ProcCmdName("efxALPHA"),
    ProcCmdSetRoutine(AlphaStep),
    ProcCmdEnd(),
};

// The proc's whole state is zeroed first, so timers, list positions and phases start at 0; callers
// fill in their own fields afterwards.
Proc* SpawnRasterProc(const ProcCommand* script, AnimInstance* anim, int frames) {
  Proc* proc = ProcSpawn(script, kRasterEffectTree);
  EffectProc* effect = EfxProcOf(proc);
  *effect = {};
  effect->anim = anim;
  effect->timer2 = static_cast<int16_t>(frames);
  return proc;
}

// --- efxPartsofScroll and efxPartsofScroll2 ------------------------------------

constexpr int kLevelupBandTop = 40;
constexpr int kLevelupBandBottom = kLevelupBandTop + kLevelupBandProfileLines;  // 72

void PartsofScrollStep(Proc*) { BuildLevelupScrollTables(); }

const ProcCommand kEfxPartsofScrollScript[] = {
    ProcCmdName("efxPartsofScroll"),
    ProcCmdSetRoutine(PartsofScrollStep),
    ProcCmdEnd(),
};

void PartsofScroll2Step(Proc*) {
  int16_t* a = RasterWriteBufferA();
  int16_t* b = RasterWriteBufferB();
  for (int line = 0; line < kRasterLines; ++line) {
    int16_t value = 0;
    if (line >= kLevelupBandTop && line < kLevelupBandBottom) {
      // The scale has 12 fractional bits: profile 8 at scale 2048 gives 4.
      const int d = (kLevelupBandProfile[line - kLevelupBandTop] * gLevelupBandScroll.scale) >> 12;
      const int shown = d + line - 82;
      value = static_cast<int16_t>(shown >= -35 && shown <= -1 ? d : -32);
    }
    a[line] = value;
    b[line] = value;
  }
}

const ProcCommand kEfxPartsofScroll2Script[] = {
    ProcCmdName("efxPartsofScroll2"),
    ProcCmdSetRoutine(PartsofScroll2Step),
    ProcCmdEnd(),
};

// --- efxRestWIN and efxCircleWIN -------------------------------------------------
// Both keep the duration in `timer2` and their next list entry in
// `frameIndex`; the shapes their frame list in link1 and shape table in link2;
// the circle its radii in link1, their count in `frameIndex2` and the centre
// in `work[0..1]`.

uint16_t WindowSpan(int left, int right) {
  // The window register's layout: left edge in the high byte, right edge in the low one, so 40 and
  // 200 give 0x28C8. Each edge is cut to 8 bits, so a negative one wraps round to the right.
  return static_cast<uint16_t>((left & 0xFF) << 8 | (right & 0xFF));
}

void EndCountedWindow(Proc* proc) {
  GiveBackEfxLiveSubProc();
  ProcTerminate(proc);
}

void RestWinShapesStep(Proc* proc) {
  EffectProc* win = EfxProcOf(proc);
  int16_t* lines = RasterWriteBufferB();
  const uint16_t index = static_cast<const uint16_t*>(win->link1.data)[win->frameIndex];
  if (index == kRasterShapeListEnd) {
    // The list position does not advance here, so the lines are cleared again in each remaining
    // frame, which reaches both buffers as they swap.
    for (int line = 0; line < kRasterEffectLines; ++line) lines[line] = 0;
  } else {
    ++win->frameIndex;
    const int16_t* shape = static_cast<const int16_t* const*>(win->link2.data)[index];
    // The shift goes by the opponent's side, with 24 more outside distance mode 0: an anim on the
    // left with its opponent on the right gets -8 + 24 = 16, the mirrored case -72 - 24 = -96.
    int dx = IsAnimOnRight(GetOpponentAnim(win->anim)) ? -8 : -72;
    if (BattleAnimDistanceMode() != 0) dx += IsAnimOnRight(win->anim) ? -24 : 24;
    for (int line = 0; line < kRasterEffectLines; ++line) {
      const int left = shape[2 * line];
      lines[line] = static_cast<int16_t>(
          left == kRasterShapeNoWindow ? 0 : WindowSpan(left + dx, shape[2 * line + 1] + dx));
    }
  }
  if (++win->timer == win->timer2) EndCountedWindow(proc);
}

const ProcCommand kEfxRestWinScript[] = {
    ProcCmdName("efxRestWIN"),
    ProcCmdSetRoutine(RestWinShapesStep),
    ProcCmdEnd(),
};

void CircleWinStep(Proc* proc) {
  EffectProc* win = EfxProcOf(proc);
  const int16_t* radii = static_cast<const int16_t*>(win->link1.data);
  const int count = win->frameIndex2;
  // An empty list gives radius -1: the lines are cleared and no circle is drawn.
  const int radius = count <= 0 ? -1 : radii[win->frameIndex < count ? win->frameIndex : count - 1];
  if (win->frameIndex < count) ++win->frameIndex;
  int16_t* lines = RasterWriteBufferB();
  // The buffer may still hold an earlier circle, which a smaller one would not cover.
  for (int line = 0; line < kRasterLines; ++line) lines[line] = 0;
  if (radius >= 0) {
    const WindowLineSpan* spans = BuildCircleWindowLines(radius);
    const int centre = radius < kRasterLines / 2 ? radius : kRasterLines / 2;
    const int first = centre - radius < 0 ? 0 : centre - radius;
    const int last = centre + radius > kRasterLines - 1 ? kRasterLines - 1 : centre + radius;
    for (int row = first; row <= last; ++row) {
      const int y = win->work[1] - centre + row;
      if (y < 0 || y >= kRasterLines) continue;
      // Clamped to the screen because WindowSpan keeps 8 bits: a left edge of -5 would become 251.
      const int left = std::clamp(win->work[0] + spans[row].left, 0, kScreenWidth);
      const int right = std::clamp(win->work[0] + spans[row].right, 0, kScreenWidth);
      lines[y] = static_cast<int16_t>(WindowSpan(left, right));
    }
  }
  if (++win->timer != win->timer2) return;
  ClearBlendEffect();
  EndCountedWindow(proc);
}

const ProcCommand kEfxCircleWinScript[] = {
    ProcCmdName("efxCircleWIN"),
    ProcCmdSetRoutine(CircleWinStep),
    ProcCmdEnd(),
};

// --- efxMagicQUAKE and efxTriangleQUAKE --------------------------------------------
// `timer2` the frames, link1 the looping pure quake, link2.values[0] what
// follows it.

constexpr uint32_t kMagicQuakeMask = kQuakeMoveWindows | kQuakeMoveBg2 | kQuakeMoveBg3InSequence |
                                     kQuakeMoveLeft | kQuakeMoveRight | kQuakeLeftMirroredInSequence;
// Both sides move in every distance mode, with the windows and BG2.
constexpr uint32_t kTriangleQuakeMask = kQuakeMoveWindows | kQuakeMoveBg2 | kQuakeMoveLeft | kQuakeMoveRight;

void FollowingQuakeStep(Proc* proc) {
  EffectProc* quake = EfxProcOf(proc);
  const uint32_t mask = static_cast<uint32_t>(quake->link2.values[0]);
  FollowQuakeOffset(mask);
  // The timer is raised before the test, so 30 frames give 30 shaken steps and a 31st that puts
  // the picture back.
  if (++quake->timer <= quake->timer2) return;
  GiveBackEfxLiveSubProc();
  RestQuakeFollower(mask);
  // The quake loops, so it has to be ended together with its follower.
  ProcTerminate(quake->link1.proc);
  ProcTerminate(proc);
}

const ProcCommand kEfxMagicQuakeScript[] = {
    ProcCmdName("efxMagicQUAKE"),
    ProcCmdSetRoutine(FollowingQuakeStep),
    ProcCmdEnd(),
};

const ProcCommand kEfxTriangleQuakeScript[] = {
    ProcCmdName("efxTriangleQUAKE"),
    ProcCmdSetRoutine(FollowingQuakeStep),
    ProcCmdEnd(),
};

}  // namespace

// Selector 1 shows buffer 1 and hands out buffer 0, and the other way round, so the hooks do not
// read half-written lines.
int16_t* RasterWriteBufferA() {
  return gRasterLineTables.a.buffers[gRasterLineTables.a.selector == 1 ? 0 : 1];
}
// The choice goes by table A's selector, so B's writers fill the hidden buffer as long as B flips
// together with A.
int16_t* RasterWriteBufferB() {
  return gRasterLineTables.b.buffers[gRasterLineTables.a.selector == 1 ? 0 : 1];
}

int16_t RasterWaveValue(int k) {
  static const struct WaveTable {
    int16_t values[256];
    WaveTable() {
      for (int i = 0; i < 256; ++i) {
        // Rounding down makes the wave lopsided: the trough reaches -16 while the crest, 16 at
        // entry 64, is capped at 15.
        const int v = static_cast<int>(std::floor(16.0 * std::sin(2.0 * M_PI * i / 256.0)));
        values[i] = static_cast<int16_t>(v > 15 ? 15 : v);
      }
    }
  } kWave;
  // The mask wraps a phase past 255, or a negative one, into the table.
  return kWave.values[k & 0xFF];
}

void HBlankBg1ScrollX() {
  if (!InVerticalBlank()) WriteNextA(kRegBg1OffsetX);
}

void HBlankBg1ScrollY() {
  if (!InVerticalBlank()) WriteNextA(kRegBg1OffsetY);
}

void HBlankBg2YBg1X() {
  if (InVerticalBlank()) return;
  WriteNextB(kRegBg2OffsetY);
  WriteNextA(kRegBg1OffsetX);
}

void HBlankBg2YBg1Y() {
  if (InVerticalBlank()) return;
  WriteNextB(kRegBg2OffsetY);
  WriteNextA(kRegBg1OffsetY);
}

void HBlankBg2Y() {
  if (!InVerticalBlank()) WriteNextB(kRegBg2OffsetY);
}

void StartRestWin(AnimInstance* anim, int frames, int mode) { StartRestWinWithFill(anim, frames, 0, mode); }

void StartRestWinH(AnimInstance* anim, int frames, int fill, int mode) {
  StartRestWinWithFill(anim, frames, static_cast<int16_t>(fill), mode);
}

Proc* StartRestRst(AnimInstance* anim, int frames, int phaseStep, int amplitude, int phaseSpeed) {
  TakeEfxLiveSubProc();
  Proc* proc = SpawnRasterProc(kEfxRestRstScript, anim, frames);
  EffectProc* rst = EfxProcOf(proc);
  rst->link1.values[0] = phaseStep;
  rst->link1.values[1] = amplitude;
  rst->link2.values[0] = phaseSpeed;
  return proc;
}

Proc* StartTwobaiRst(AnimInstance* anim, int frames) {
  // No live sub proc is taken here, and so TwobaiRstStep gives none back.
  Proc* proc = SpawnRasterProc(kEfxTwobaiRstScript, anim, frames);
  for (auto& buffer : gRasterLineTables.a.buffers) {
    for (int line = 0; line < kRasterEffectLines; ++line) buffer[line] = static_cast<int16_t>(-(line / 2));
  }
  return proc;
}

Proc* StartDummyRst(AnimInstance* anim, int frames) {
  TakeEfxLiveSubProc();
  return SpawnRasterProc(kEfxDummyRstScript, anim, frames);
}

Proc* StartEfxAlpha(AnimInstance* anim, int delay, int frames, int from, int to, int mode) {
  TakeEfxLiveSubProc();
  Proc* proc = SpawnRasterProc(kEfxAlphaScript, anim, delay);
  EffectProc* alpha = EfxProcOf(proc);
  alpha->timer3 = static_cast<int16_t>(delay + frames);
  alpha->work[0] = static_cast<int16_t>(from);
  alpha->work[1] = static_cast<int16_t>(to);
  alpha->variant = static_cast<uint8_t>(mode);
  return proc;
}

void BuildLevelupScrollTables() {
  int16_t* a = RasterWriteBufferA();
  int16_t* b = RasterWriteBufferB();
  for (int line = 0; line < kRasterLines; ++line) {
    int16_t value = gLevelupBandScroll.a;
    if (line < kLevelupBandTop) {
      value = 0;
    } else if (line < kLevelupBandBottom) {
      value = gLevelupBandScroll.b;
    }
    a[line] = value;
    b[line] = value;
  }
}

Proc* StartEfxPartsofScroll() { return SpawnRasterProc(kEfxPartsofScrollScript, nullptr, 0); }
Proc* StartEfxPartsofScroll2() { return SpawnRasterProc(kEfxPartsofScroll2Script, nullptr, 0); }

Proc* StartRestWinShapes(AnimInstance* anim, int frames, const uint16_t* frameList,
                         const int16_t* const* shapes) {
  TakeEfxLiveSubProc();
  Proc* proc = SpawnRasterProc(kEfxRestWinScript, anim, frames);
  EffectProc* win = EfxProcOf(proc);
  // The list and the shapes are kept by pointer and read each frame, so they must outlive the
  // proc; the list needs its end mark unless it has at least `frames` entries.
  win->link1.data = frameList;
  win->link2.data = shapes;
  return proc;
}

Proc* StartCircleWin(AnimInstance* anim, int frames, const int16_t* radii, int radiusCount, int centreX,
                     int centreY) {
  TakeEfxLiveSubProc();
  Proc* proc = SpawnRasterProc(kEfxCircleWinScript, anim, frames);
  EffectProc* win = EfxProcOf(proc);
  // Kept by pointer too, so the radii must live as long as the proc.
  win->link1.data = radii;
  win->frameIndex2 = radiusCount;
  win->work[0] = static_cast<int16_t>(centreX);
  win->work[1] = static_cast<int16_t>(centreY);
  return proc;
}

Proc* StartFollowingQuake(const ProcCommand* script, AnimInstance* anim, int frames, int preset,
                          uint32_t mask) {
  TakeEfxLiveSubProc();
  Proc* proc = SpawnRasterProc(script, anim, frames);
  EfxProcOf(proc)->link1.proc = StartQuake(preset, 0);
  EfxProcOf(proc)->link2.values[0] = static_cast<int32_t>(mask);
  return proc;
}

Proc* StartMagicQuake(AnimInstance* anim, int frames, int preset) {
  return StartFollowingQuake(kEfxMagicQuakeScript, anim, frames, preset, kMagicQuakeMask);
}

Proc* StartTriangleQuake(AnimInstance* anim, int frames) {
  return StartFollowingQuake(kEfxTriangleQuakeScript, anim, frames, 0, kTriangleQuakeMask);
}
