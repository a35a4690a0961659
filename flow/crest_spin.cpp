/*
 * Works out the spin as a function of the frame number alone, so the counter in the process's user
 * area is the only state kept between frames. StepCrestSpin passes that counter to
 * ApplyCrestSpinFrame, which sets background 2's rotation and the blend weights. The picture is
 * prepared separately: LoadCrestPicture brings tiles and colours, StampCrestMap fills the map
 * buffer, and uploading that buffer is left to the caller.
 */
#include "flow/crest_spin.h"

#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kCurveEaseOut = 4;
constexpr int kCurveCubicEaseOut = 5;

constexpr int kHalf = kCrestSpinFrames / 2;
constexpr int kAngleStep = -64;
constexpr int kAngleUnitsPerRotationUnit = 16;  // ConfigureBgRotation counts 4096 to a turn
constexpr int kCentreX = 80;                    // the crest's centre in its picture
constexpr int kCentreY = 72;

// The byte map goes in rows of 32 bytes; the 2 KB map buffer holds 64 of them.
constexpr int kCrestMapRowShift = 5;
constexpr int kCrestMapColumns = 1 << kCrestMapRowShift;
constexpr int kCrestMapRows = 2 * kBgMapEntries / kCrestMapColumns;

}  // namespace

CrestSpinFrame CrestSpinAt(int t) {
  // g eases from 4 to 50 over the first half, then runs on to 100; the zoom
  // follows its distance from 50, so the crest grows smaller and larger again.
  const int g = t < kHalf ? Interpolate(kCurveCubicEaseOut, 4, 50, t, kHalf)
                          : Interpolate(kCurveLinear, 50, 100, t - kHalf, kHalf);
  CrestSpinFrame frame;
  frame.angle = kAngleStep * t;
  // At t = 0, g is 4 and the scale 4 * 5 + 128 = 148, an enlarged crest; at t = 30, g is 50 and
  // the scale peaks at 378, its smallest view.
  frame.scale = (g < 50 ? g : 100 - g) * 5 + 128;
  frame.x = Interpolate(kCurveLinear, 0, 214, t, kCrestSpinFrames);
  frame.y = Interpolate(kCurveLinear, 16, 128, t, kCrestSpinFrames);
  frame.firstWeight = t < kHalf ? Interpolate(kCurveEaseOut, 0, kBlendWeightMax, t, kHalf)
                                : Interpolate(kCurveLinear, kBlendWeightMax, 0, t - kHalf, kHalf);
  return frame;
}

void ApplyCrestSpinFrame(int t) {
  const CrestSpinFrame frame = CrestSpinAt(t);
  ConfigureBgRotation(2, frame.angle / kAngleUnitsPerRotationUnit, kCentreX, kCentreY, 256, 256);
  ScaleBgRotation(2, frame.scale, frame.scale);
  OffsetBgRotationOrigin(2, frame.x, frame.y, kCentreX, kCentreY);
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(frame.firstWeight);
  gDisplayRegisterShadow.blendAlpha[1] = kBlendWeightMax;
}

void BeginCrestSpin(Proc* proc) { ProcUserArea<CrestSpinState>(proc)->frame = 0; }

void StepCrestSpin(Proc* proc) {
  CrestSpinState* spin = ProcUserArea<CrestSpinState>(proc);
  ApplyCrestSpinFrame(spin->frame);
  // The counter moves on after drawing, so frames 0 to 59 are applied and t = 60 is not.
  if (++spin->frame >= kCrestSpinFrames) ProcStopRoutine(proc);
}

void LoadCrestPicture() {
  if (const uint8_t* tiles = RomData(kCrestTilesRom, 4)) {
    Decompress(tiles, ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(2))));
  } else {
    LogWarning("crest: no tiles at 0x%08X; the crest stays empty", kCrestTilesRom);
  }
  if (const uint8_t* colors = RomData(kCrestColorsRom, kCrestPalettes * kPaletteBytes)) {
    LoadPaletteData(colors, 0, kCrestPalettes * kPaletteBytes);
  } else {
    LogWarning("crest: no colours at 0x%08X", kCrestColorsRom);
  }
}

void StampCrestMap() {
  const uint8_t* block = RomData(kCrestByteMapRom, 2);
  // The block starts with its width and height, each less one: 19 and 17 mean 2 + 20 * 18 = 362
  // bytes. The size is known only once these two bytes can be read, hence the second RomData check
  // over the whole block.
  const uint32_t size = block ? 2u + (block[0] + 1u) * (block[1] + 1u) : 0;
  if (!block || block[0] >= kCrestMapColumns || block[1] >= kCrestMapRows ||
      !RomData(kCrestByteMapRom, size)) {
    LogWarning("crest: the map at 0x%08X is missing or larger than its layer", kCrestByteMapRom);
    return;
  }
  StampByteTilemap(reinterpret_cast<uint8_t*>(BgMapBuffer(2)), block, 0, kCrestMapRowShift);
}
