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
