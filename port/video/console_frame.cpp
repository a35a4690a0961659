/*
 * Maps the display mode to a layer set, renders one frame through the scanline renderer and
 * returns its shared output buffer.
 */
#include "port/video/console_frame.h"

#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/video/ppu.h"

namespace {
bool gWarnedDisplayMode = false;
}  // namespace

uint32_t* RenderConsoleFrame(int width) {
  const int mode = ReadPpuRegister16(kRegDisplayControl) & kDisplayModeMask;
  uint8_t layers = kPpuLayersAllText;
  if (mode == 1 || mode == 2) {
    layers = kPpuLayersAffineBg2;
  } else if (mode != 0 && !gWarnedDisplayMode) {
    // Modes above 2 still draw, as text layers, and log only once.
    gWarnedDisplayMode = true;
    LogWarning("PPU: display mode %d not supported yet", mode);
  }
  const auto size = static_cast<uint16_t>(width);
  RenderFrameScanlines({size, size, layers});
  return PpuOutputBuffer();
}
