// One rendered console frame of the level-up screen's window: the band proc
// fills the next pair of line tables, "efxLevelupHB" shows them in the
// vertical blank, and the line hook writes both BG1's and BG2's scroll on
// every visible line while all four backgrounds and the sprites are drawn.
// Argument 0: the sliding bands (horizontal hook); 1: the promotion's wave
// (vertical hook). Goal: under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include "battleanim/effects/raster_effects.h"
#include "battleanim/level_up_screen.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

void BM_RenderedLevelupFrame(benchmark::State& state) {
  const bool wave = state.range(0) == 1;
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  ProcSystemInit();
  gDisplayRegisterShadow.displayControl =
      kDisplayBg0 | kDisplayBg0 << 1 | kDisplayBg0 << 2 | kDisplayBg0 << 3 | kDisplaySprites;
  gDisplayRegisterShadow.bgOffset[1].y = 8;
  gDisplayRegisterShadow.bgOffset[2].y = 8;
  FlushDisplayRegisters();
  BindPpuToConsoleMemory();
  InstallVBlankHandler([] { ProcRunTree(gProcTreeRoots[0]); });
  Reg16(kRegInterruptMasterEnable) = 1;
  StartEfxLevelupHB();
  if (wave) {
    StartEfxPartsofScroll2();
    SetHBlankHookA(LevelupHBlankScrollY);
  } else {
    StartEfxPartsofScroll();
    SetHBlankHookA(LevelupHBlankScrollX);
  }
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 16;
    gLevelupBandScroll = {static_cast<int16_t>(9 * step), static_cast<int16_t>(7 * step),
                          static_cast<int16_t>(256 * step)};
    ProcRunTree(gProcTreeRoots[3]);
    frameDone = 1;
    Port_RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderedLevelupFrame)->Arg(0)->Arg(1);

}  // namespace
