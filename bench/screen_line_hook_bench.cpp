// The list screens' per-line hook over a whole console frame: 228 lines,
// three registers each, as the horizontal-blank handler reaches it.
// Goal: under 2 microseconds a frame.
#include <benchmark/benchmark.h>

#include "engine/core/interrupts.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "screens/kit/line_hook.h"
#include "tests/harness/console_fixture.h"

namespace {

LineHookTable gBenchLineHookTable;

void BM_LineHookFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  gBenchLineHookTable.count = 3;
  gBenchLineHookTable.registers[0] = kRegBgOffset + 8;
  gBenchLineHookTable.registers[1] = kRegBgOffset + 10;
  gBenchLineHookTable.registers[2] = kRegBlendAlpha;
  for (int line = 0; line < kLineHookLines; ++line) {
    for (int r = 0; r < kLineHookRegisters; ++r) {
      gBenchLineHookTable.values[r][line] = static_cast<uint16_t>(line * (r + 1));
    }
  }
  InstallLineHook(&gBenchLineHookTable);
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
BENCHMARK(BM_LineHookFrame);

}  // namespace
