// One rendered console frame of DarkGrado's squashed background: the
// stretch hook writes BG1's vertical offset before each visible line while
// all four backgrounds and the sprites are drawn. Argument: the hook's
// divisor (0: the flat hook). Goal: under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include "battleanim/effects/boss_effects_darkgrado.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "port/core/frame_driver.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

void BM_RenderedDarkGradoStretchFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  ProcSystemInit();
  gDisplayRegisterShadow.displayControl =
      kDisplayBg0 | kDisplayBg0 << 1 | kDisplayBg0 << 2 | kDisplayBg0 << 3 | kDisplaySprites;
  gDisplayRegisterShadow.bgOffset[1].y = static_cast<uint16_t>(-16);
  gDarkGradoStretchBase = 16;
  switch (state.range(0)) {
    case 13: SetHBlankHookA(StretchBg1Hook<13>); break;
    case 2: SetHBlankHookA(StretchBg1Hook<2>); break;
    default: SetHBlankHookA(StretchBg1HookFlat); break;
  }
  FlushDisplayRegisters();
  BindPpuToConsoleMemory();
  InstallVBlankHandler([] { ProcRunTree(gProcTreeRoots[0]); });
  Reg16(kRegInterruptMasterEnable) = 1;
  for (auto _ : state) {
    frameDone = 1;
    Port_RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderedDarkGradoStretchFrame)->Arg(13)->Arg(2)->Arg(0);

}  // namespace
