// The convoy screen's horizontal-blank routine over a whole console frame:
// 228 lines, as the interrupt handler reaches it. Goal: under 2
// microseconds a frame.
#include <benchmark/benchmark.h>

#include "engine/core/interrupts.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "screens/convoy.h"
#include "tests/harness/console_fixture.h"

namespace {

void BM_ConvoyLineHookFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  BuildConvoyLineHook(&gConvoyLineHook);
  SetHBlankHookA(ConvoyScanlineDarken);
  for (auto _ : state) {
    for (int line = 0; line < kLineHookLines; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      RunHBlankHooks();
    }
    benchmark::ClobberMemory();
  }
  SetHBlankHookA(nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvoyLineHookFrame);

}  // namespace
