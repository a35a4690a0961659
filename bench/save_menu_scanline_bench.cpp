// The save menu's scanline hook over a whole console frame: 228 lines, the
// wave's BG2 offset on every visible line and the swap at line 159, as the
// horizontal-blank handler reaches it. Goal: under 3 microseconds a frame.
#include <benchmark/benchmark.h>

#include "engine/core/interrupts.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "screens/save_menu_drawing.h"
#include "tests/harness/console_fixture.h"

namespace {

void BM_SaveMenuScanlineFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  ScanlineTable* table = SaveMenuScanlineTable();
  SetSaveBackgroundLineEffect(table);
  WaveCounters wave = {};
  StepSaveMenuWave(&wave);
  for (int channel = 1; channel < kScanlineChannels; ++channel)
    SetScanlineTarget(channel, ConsoleAddress<uint16_t>(kIoBase + kRegBgOffset + 2 * channel));
  for (auto _ : state) {
    for (int line = 0; line < 228; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      RunHBlankHooks();
    }
    benchmark::ClobberMemory();
  }
  ClearSaveBackgroundLineEffect();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveMenuScanlineFrame);

}  // namespace
