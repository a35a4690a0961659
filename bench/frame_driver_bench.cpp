#include <benchmark/benchmark.h>

#include "engine/core/interrupts.h"
#include "port/core/frame_driver.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

// One headless console frame of an empty game: the blanking period with its
// handlers, then 160 line callbacks with horizontal-blank and line-match
// handlers, no host hooks and nothing drawn by the game.
void BM_HeadlessConsoleFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  Reg16(kRegInterruptEnable) = kIrqVBlank | kIrqHBlank | kIrqLineMatch;
  Reg16(kRegDisplayStatus) =
      100 << kStatusLineMatchShift | kStatusVBlankEnable | kStatusHBlankEnable | kStatusLineMatchEnable;
  for (auto _ : state) Port_RunFrame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessConsoleFrame);

}  // namespace
