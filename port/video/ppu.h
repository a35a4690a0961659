// The scanline video renderer: console video state to 32-bit pixels, a line
// at a time.
#pragma once

#include <cstdint>

// The memories the renderer reads; a null pointer selects a zeroed default.
struct PpuMemoryBinding {
  const uint8_t* io;               // 1 KB of I/O registers
  const uint8_t* vram;             // 96 KB
  const uint16_t* backgroundPalette;  // 256 colours
  const uint16_t* spritePalette;      // 256 colours
  const uint8_t* oam;              // 128 entries of 4 x 16 bits
};

struct PpuOutputGeometry {
  uint16_t width;
  uint16_t stride;
};

// Layer-set codes of a frame request.
constexpr uint8_t kPpuLayersAllText = 1;   // backgrounds 0-3 are text backgrounds
constexpr uint8_t kPpuLayersAffineBg2 = 2; // 0, 1 text; 2 affine; 3 never drawn

struct PpuFrameRequest {
  uint16_t width;
  uint16_t stride;
  uint8_t layerSet;
};

using PpuLineCallback = void (*)(int line);

void bind_qvk_memory(const PpuMemoryBinding* binding);
PpuOutputGeometry SetPpuOutputGeometry(const PpuOutputGeometry* geometry);
void SetPpuLineCallback(PpuLineCallback callback);
void RenderFrameScanlines(PpuFrameRequest request);
uint32_t* PpuOutputBuffer();
uint16_t ReadPpuRegister16(uint32_t offset);
uint32_t ReadPpuRegister32(uint32_t offset);
uint32_t BgrToAbgr(uint16_t colour);
