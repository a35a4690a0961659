// The sell screen's per-line blend control over a whole console frame: 228
// lines as the horizontal-blank handler reaches them.
// Goal: under 2 microseconds a frame.
#include <benchmark/benchmark.h>

#include "engine/core/interrupts.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "screens/sell_screen.h"
#include "tests/harness/console_fixture.h"

namespace {

void BM_SellLineHookFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  InstallLineHook(&kSellScreenLineHook);
  for (auto _ : state) {
    for (int line = 0; line < kLineHookLines; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      RunHBlankHooks();
    }
    benchmark::ClobberMemory();
  }
  InstallLineHook(nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SellLineHookFrame);

}  // namespace
