// One rendered console frame with a raster wave: the wave proc fills the
// next per-line table, the vertical blank flips it, and the horizontal-blank
// hook writes BG1's scroll on every line while all four backgrounds and the
// sprites are drawn. Goal: under the busy-render target of 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include "battleanim/anim_instance.h"
#include "battleanim/effects/raster_effects.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

void BM_RenderedFrameWithRasterWave(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  ProcSystemInit();
  gDisplayRegisterShadow.displayControl =
      kDisplayBg0 | kDisplayBg0 << 1 | kDisplayBg0 << 2 | kDisplayBg0 << 3 | kDisplaySprites;
  FlushDisplayRegisters();
  BindPpuToConsoleMemory();
  InstallVBlankHandler([] { ProcRunTree(gProcTreeRoots[0]); });
  Reg16(kRegInterruptMasterEnable) = 1;
  StartRestWin(&gAnimInstances[0], 30000, 0);
  StartRestRst(&gAnimInstances[0], 30000, 3, 256, 2);
  for (auto _ : state) {
    ProcRunTree(gProcTreeRoots[3]);
    frameDone = 1;
    Port_RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderedFrameWithRasterWave);

}  // namespace
