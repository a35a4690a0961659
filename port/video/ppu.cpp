#include "port/video/ppu.h"

// NOT BUILT YET: the whole renderer; these keep the frame driver linkable.
namespace {
uint32_t gOutput[960 * 480];
PpuLineCallback gLineCallback = nullptr;
}  // namespace

void bind_qvk_memory(const PpuMemoryBinding*) {}
PpuOutputGeometry SetPpuOutputGeometry(const PpuOutputGeometry* geometry) {
  return geometry ? *geometry : PpuOutputGeometry{320, 320};
}
void SetPpuLineCallback(PpuLineCallback callback) { gLineCallback = callback; }
void RenderFrameScanlines(PpuFrameRequest) {
  if (!gLineCallback) return;
  for (int line = 0; line < 160; ++line) gLineCallback(line);
}
uint32_t* PpuOutputBuffer() { return gOutput; }
uint16_t ReadPpuRegister16(uint32_t) { return 0; }
uint32_t ReadPpuRegister32(uint32_t) { return 0; }
uint32_t BgrToAbgr(uint16_t) { return 0xFF000000u; }
