// The scanline video renderer: console video state to 32-bit pixels, a line
// at a time.
#pragma once

#include <cstdint>

// The memories the renderer reads; a null pointer selects a zeroed default.
struct PpuMemoryBinding {
  const uint8_t* io;                  // 1 KB of I/O registers
  const uint8_t* vram;                // 96 KB
  const uint16_t* backgroundPalette;  // 256 colours
  const uint16_t* spritePalette;      // 256 colours
  const uint8_t* oam;                 // 128 entries of 4 x 16 bits
};

struct PpuOutputGeometry {
  uint16_t width;
  uint16_t stride;
};

// Layer-set codes of a frame request.
constexpr uint8_t kPpuLayersAllText = 1;    // backgrounds 0-3 are text backgrounds
constexpr uint8_t kPpuLayersAffineBg2 = 2;  // 0, 1 text; 2 affine; 3 never drawn

struct PpuFrameRequest {
  uint16_t width;
  uint16_t stride;
  uint8_t layerSet;
};

constexpr int kPpuLines = 160;
constexpr int kPpuMaxLineWidth = 320;
constexpr int kPpuMaxStride = 1280;
constexpr int kPpuOutputCapacity = 960 * 480;  // pixels
constexpr int kPpuRegisterBytes = 0x400;
constexpr int kPpuScratchBytes = 4 << 20;

using PpuLineCallback = void (*)(int line);

// A background's whole tile map in memory (text-map entries) that the side
// columns of a wide frame are drawn from.
struct PpuWideSource {
  const uint16_t* tileMap;  // null: no source
  int32_t width;            // in entries
  int32_t height;
  int32_t originX;  // map pixel shown at the picture's column 0 and line 0
  int32_t originY;
  int32_t referenceH;  // the background's offsets when the origin was measured
  int32_t referenceV;
};

// Where a sprite-table entry lands in a wide frame: x0 = offset + X when
// X < wrap, else offset + X - 512; drawn inside clipLeft..clipRight; with a
// repeat R a copy R columns away.
struct PpuWidePlacement {
  int16_t offset, wrap, clipLeft, clipRight, repeat;
};

// The widescreen view's state, set around one frame's rendering: the
// 240-pixel picture is drawn `leftExtra` columns to the right, and the
// columns beside it come from the sources and the placements.
struct PpuWideState {
  bool active;
  int leftExtra;
  uint8_t missingSources;  // bit n: background n has no source
  PpuWideSource sources[4];
  PpuWidePlacement placements[128];
};
// Read by the line renderers; inactive outside a wide frame.
extern PpuWideState gPpuWide;

void bind_qvk_memory(const PpuMemoryBinding* binding);
PpuOutputGeometry SetPpuOutputGeometry(const PpuOutputGeometry* geometry);
void SetPpuLineCallback(PpuLineCallback callback);
void RenderFrameScanlines(PpuFrameRequest request);
uint32_t* PpuOutputBuffer();
uint16_t ReadPpuRegister16(uint32_t offset);
uint32_t ReadPpuRegister32(uint32_t offset);
uint32_t BgrToAbgr(uint16_t colour);

// Routines the game never reaches, kept beside the frame loop.
void ClearPpuBuffers();
void RenderStoredPpuFrame();
uint8_t* PpuScratchBuffer();
PpuFrameRequest* PpuStoredFrameRequest();
int PpuLineWidth();
int PpuLineStride();
PpuMemoryBinding GetPpuMemoryBinding();
// Latches the affine background's reference point per line from the
// per-line registers and increments (kPpuLines entries each).
void ComputeAffineLineOrigins(int32_t startX, int32_t startY, const int32_t* xRegisters,
                              const int32_t* yRegisters, const int16_t* incrementB, const int16_t* incrementD,
                              int32_t* lineX, int32_t* lineY);
// Runs the line callback for a frame and stores what each line would be drawn
// from, without drawing. Any buffer may be null.
void CaptureFrameRegisters(uint8_t layerSet, uint8_t (*registers)[kPpuRegisterBytes],
                           uint16_t* displayControl, int32_t* affineX, int32_t* affineY);
// The register block each line of the last frame drawn was drawn with
// (kPpuLines blocks), as its line events left them; null when that frame
// ran no line events (no callback, or a forced blank).
const uint8_t (*PpuDrawnLineRegisters())[kPpuRegisterBytes];
