// Memory binding, output geometry and the per-frame line loop: snapshots of
// the register block, the affine reference latch and the drawing of each line.
#include "port/video/ppu.h"

#include <algorithm>
#include <cstring>

#include "port/core/log.h"
#include "port/video/ppu_internal.h"

namespace {

// Zeroed fallbacks for unbound memories, each as large as the real one, so the renderer can read
// without null checks.
uint8_t gDefaultIo[kPpuRegisterBytes];
uint8_t gDefaultVram[kPpuVramBytes];
uint16_t gDefaultBgPalette[256];
uint16_t gDefaultSpritePalette[256];
uint8_t gDefaultOam[kSpriteCount * 8];

bool gBindWarned = false;
PpuLineCallback gLineCallback = nullptr;

uint32_t gOutput[kPpuOutputCapacity];
uint8_t gScratch[kPpuScratchBytes];
PpuFrameRequest gStoredRequest;

// Per frame.
uint8_t gSnapshots[kPpuLines][kPpuRegisterBytes];
bool gSnapshotsDrawn = false;  // the last frame drew its lines from gSnapshots
uint16_t gLineDisplayControl[kPpuLines];
int32_t gLineXRegister[kPpuLines];
int32_t gLineYRegister[kPpuLines];
int16_t gLineIncrementB[kPpuLines];
int16_t gLineIncrementD[kPpuLines];
int32_t gLineX[kPpuLines];
int32_t gLineY[kPpuLines];

// Per line.
alignas(16) uint32_t gBgLineBuffers[4][kLineSlack + kPpuMaxLineWidth + kLineSlack];
uint32_t gSpriteLine[kPpuMaxLineWidth];

// Width 0 or above 320 becomes 320, stride 0 becomes 320, and other strides are held between the
// width and 1280. Width 240 with stride 100 gives stride 240, so lines never overlap. Even the
// largest stride needs 160 x 1280 = 204,800 pixels, well inside gOutput's 460,800.
void ApplyGeometry(uint16_t width, uint16_t stride) {
  gPpuWidth = (width >= 1 && width < kPpuMaxLineWidth) ? width : kPpuMaxLineWidth;
  if (stride == 0) {
    gPpuStride = kPpuMaxLineWidth;
  } else {
    gPpuStride = std::max<int>(gPpuWidth, std::min<int>(stride, kPpuMaxStride));
  }
}

uint8_t IoByte(const uint8_t* regs, uint32_t offset) { return offset < kPpuRegisterBytes ? regs[offset] : 0; }

// Background 2's enable bit is taken from the frame's start. Frames with the affine layer set draw
// every line with those flags, so when the bit is off no line needs an origin.
bool AffineFrame(uint8_t layerSet, uint16_t frameStart) {
  return layerSet == kPpuLayersAffineBg2 && (frameStart & (kDisplayBg0 << 2));
}

// The callback pass: per line, run the callback and keep what the line will
// be drawn from (either buffer may be null); in affine frames also latch each
// line's reference point. Without a callback nothing changes between lines.
void CaptureLines(bool affine, bool trackPalette, uint8_t (*registers)[kPpuRegisterBytes],
                  uint16_t* displayControl) {
  const uint8_t* io = gPpuMemory.io;
  const int32_t startX = SignExtend28(Load32(io + kRegBg2X));
  const int32_t startY = SignExtend28(Load32(io + kRegBg2Y));
  for (int line = 0; line < kPpuLines; ++line) {
    if (gLineCallback) {
      // Runs before the copies below, so what the callback writes for a line already shows on that
      // line.
      gLineCallback(line);
      if (trackPalette) CapturePaletteLine(line);
    }
    if (registers) std::memcpy(registers[line], io, kPpuRegisterBytes);
    if (displayControl) displayControl[line] = Reg16(io, kRegDisplayControl);
    if (affine) {
      gLineXRegister[line] = SignExtend28(Load32(io + kRegBg2X));
      gLineYRegister[line] = SignExtend28(Load32(io + kRegBg2Y));
      gLineIncrementB[line] = static_cast<int16_t>(Reg16(io, kRegBg2B));
      gLineIncrementD[line] = static_cast<int16_t>(Reg16(io, kRegBg2D));
    }
  }
  if (affine) {
    ComputeAffineLineOrigins(startX, startY, gLineXRegister, gLineYRegister, gLineIncrementB, gLineIncrementD,
                             gLineX, gLineY);
  }
}

void DrawLine(int line, uint16_t flags, bool affineBg2, const uint8_t* registers) {
  // CurrentRegisters follows this pointer while the line is drawn; it is put back at the end so
  // that later reads see the bound block again.
  const uint8_t* previous = tPpuCurrentRegisters;
  tPpuCurrentRegisters = registers;
  // Column 0 sits kLineSlack entries into each buffer, leaving room for the columns a text line
  // may write on either side.
  uint32_t* const bgLines[4] = {gBgLineBuffers[0] + kLineSlack, gBgLineBuffers[1] + kLineSlack,
                                gBgLineBuffers[2] + kLineSlack, gBgLineBuffers[3] + kLineSlack};
  // With the affine layer set background 3 stays transparent, which is the
  // same as leaving it out.
  if (affineBg2) flags &= ~(kDisplayBg0 << 3);
  for (int bg = 0; bg < 4; ++bg) {
    if (!(flags & (kDisplayBg0 << bg))) continue;
    if (bg == 2 && affineBg2) {
      RenderAffineBgLine(gLineX[line], gLineY[line], bgLines[2]);
    } else {
      RenderTextBgLine(bg, line, bgLines[bg]);
    }
  }
  SpriteLineResult sprites{};
  if (flags & kDisplaySprites) {
    sprites = RenderSpriteLine(line, flags & kDisplayOneDimensionalSprites, gSpriteLine);
  } else {
    // RenderSpriteLine normally clears this mask; without this step the previous line's sprite
    // window would carry over.
    std::memset(tSpriteWindowMask, 0, sizeof tSpriteWindowMask);
  }
  ComposeScanline(line, bgLines, gSpriteLine, sprites, flags);
  tPpuCurrentRegisters = previous;
}

}  // namespace

PpuMemoryBinding gPpuMemory = {gDefaultIo, gDefaultVram, gDefaultBgPalette, gDefaultSpritePalette,
                               gDefaultOam};
int gPpuWidth = kPpuMaxLineWidth;
PpuWideState gPpuWide = {};
int gPpuStride = kPpuMaxLineWidth;
thread_local const uint8_t* tPpuCurrentRegisters = nullptr;
thread_local uint8_t tSpriteWindowMask[kPpuMaxLineWidth];

// Keeps the pointers, not the contents: the bound memory must stay alive while frames are drawn,
// and later writes to it need no rebinding. Each null member falls back by itself, and a null
// binding resets all five.
void bind_qvk_memory(const PpuMemoryBinding* binding) {
  PpuMemoryBinding b = binding ? *binding : PpuMemoryBinding{};
  const bool anyNull = !b.io || !b.vram || !b.backgroundPalette || !b.spritePalette || !b.oam;
  gPpuMemory.io = b.io ? b.io : gDefaultIo;
  gPpuMemory.vram = b.vram ? b.vram : gDefaultVram;
  gPpuMemory.backgroundPalette = b.backgroundPalette ? b.backgroundPalette : gDefaultBgPalette;
  gPpuMemory.spritePalette = b.spritePalette ? b.spritePalette : gDefaultSpritePalette;
  gPpuMemory.oam = b.oam ? b.oam : gDefaultOam;
  if (anyNull && !gBindWarned) {
    gBindWarned = true;
    LogWarning(
        "[ppu] WARNING: bind_qvk_memory received a NULL pointer; using zeroed default buffer(s). "
        "The PPU will render blank until real QVK memory is bound.");
  }
}

PpuOutputGeometry SetPpuOutputGeometry(const PpuOutputGeometry* geometry) {
  const PpuOutputGeometry requested = geometry ? *geometry : PpuOutputGeometry{320, 320};
  ApplyGeometry(requested.width, requested.stride);
  return requested;
}

void SetPpuLineCallback(PpuLineCallback callback) { gLineCallback = callback; }

uint32_t* PpuOutputBuffer() { return gOutput; }

uint16_t ReadPpuRegister16(uint32_t offset) {
  const uint8_t* regs = CurrentRegisters();
  return static_cast<uint16_t>(IoByte(regs, offset) | IoByte(regs, offset + 1) << 8);
}

uint32_t ReadPpuRegister32(uint32_t offset) {
  const uint32_t high = (offset + 2) & 0xFFFF;
  return ReadPpuRegister16(offset) | static_cast<uint32_t>(ReadPpuRegister16(high)) << 16;
}

// Widens the 5-bit channels by shifting, so full intensity is 248, not 255: 0x7FFF becomes
// 0xFFF8F8F8 and 0x001F becomes 0xFF0000F8.
uint32_t BgrToAbgr(uint16_t colour) {
  const uint32_t red = (colour & 0x1F) << 3;
  const uint32_t green = ((colour >> 5) & 0x1F) << 3;
  const uint32_t blue = ((colour >> 10) & 0x1F) << 3;
  return red | green << 8 | blue << 16 | 0xFF000000u;
}

void ComputeAffineLineOrigins(int32_t startX, int32_t startY, const int32_t* xRegisters,
                              const int32_t* yRegisters, const int16_t* incrementB, const int16_t* incrementD,
                              int32_t* lineX, int32_t* lineY) {
  int32_t previousX = startX, previousY = startY;
  int32_t currentX = startX, currentY = startY;
  for (int line = 0; line < kPpuLines; ++line) {
    // A reference point written between lines restarts the line origin only
    // when its value changed; otherwise the origin keeps advancing.
    if (xRegisters[line] != previousX) currentX = xRegisters[line];
    if (yRegisters[line] != previousY) currentY = yRegisters[line];
    previousX = xRegisters[line];
    previousY = yRegisters[line];
    lineX[line] = currentX;
    lineY[line] = currentY;
    currentX += incrementB[line];
    currentY += incrementD[line];
  }
}

// Works in two passes: CaptureLines runs the callback for all lines, then the lines are drawn from
// what was kept. Video and sprite memory are not kept per line, so every line sees them as the
// last callback left them.
void RenderFrameScanlines(PpuFrameRequest request) {
  ApplyGeometry(request.width, request.stride);
  const int width = gPpuWidth, stride = gPpuStride;
  const uint16_t frameStart = ReadPpuRegister16(kRegDisplayControl);
  gSnapshotsDrawn = false;
  // Forced blank paints opaque white and returns before any callback runs.
  if (frameStart & kDisplayForcedBlank) {
    for (int line = 0; line < kPpuLines; ++line) std::fill_n(gOutput + line * stride, width, 0xFFFFFFFFu);
    return;
  }
  const bool affineCode = request.layerSet == kPpuLayersAffineBg2;
  const bool perLine = gLineCallback != nullptr;
  CaptureLines(AffineFrame(request.layerSet, frameStart), true, perLine ? gSnapshots : nullptr,
               gLineDisplayControl);
  gSnapshotsDrawn = perLine;
  // Without a callback the palette can't change within the frame, so one conversion serves all
  // lines; otherwise ApplyPaletteLine brings in the recorded changes line by line.
  if (!perLine) ConvertPalettes();
  // Comes after ApplyGeometry, because placement uses gPpuWidth, and after the callbacks, so that
  // their writes to sprite memory count.
  PrepareSpriteFrame();

  for (int line = 0; line < kPpuLines; ++line) {
    if (perLine) ApplyPaletteLine(line);
    const uint16_t flags = affineCode ? frameStart : gLineDisplayControl[line];
    DrawLine(line, flags, affineCode, perLine ? gSnapshots[line] : gPpuMemory.io);
  }
}

void ClearPpuBuffers() {
  std::memset(gOutput, 0, sizeof gOutput);
  std::memset(gScratch, 0, sizeof gScratch);
  gStoredRequest = {};
}

void RenderStoredPpuFrame() {
  if (gStoredRequest.layerSet == kPpuLayersAllText || gStoredRequest.layerSet == kPpuLayersAffineBg2) {
    RenderFrameScanlines(gStoredRequest);
  }
}

uint8_t* PpuScratchBuffer() { return gScratch; }
PpuFrameRequest* PpuStoredFrameRequest() { return &gStoredRequest; }
int PpuLineWidth() { return gPpuWidth; }
int PpuLineStride() { return gPpuStride; }
PpuMemoryBinding GetPpuMemoryBinding() { return gPpuMemory; }

void CaptureFrameRegisters(uint8_t layerSet, uint8_t (*registers)[kPpuRegisterBytes],
                           uint16_t* displayControl, int32_t* affineX, int32_t* affineY) {
  const bool affine = AffineFrame(layerSet, ReadPpuRegister16(kRegDisplayControl));
  // Palette recording is off, so the changes recorded for drawing are left alone. A callback that
  // is set still runs for all 160 lines, with its side effects.
  CaptureLines(affine, false, registers, displayControl);
  // The affine buffers stay unwritten in this case, so the caller must not take their contents for
  // origins.
  if (!affine) return;
  if (affineX) std::copy_n(gLineX, kPpuLines, affineX);
  if (affineY) std::copy_n(gLineY, kPpuLines, affineY);
}

// Points at the live snapshot array, which the next frame drawn with a callback overwrites.
const uint8_t (*PpuDrawnLineRegisters())[kPpuRegisterBytes] { return gSnapshotsDrawn ? gSnapshots : nullptr; }
