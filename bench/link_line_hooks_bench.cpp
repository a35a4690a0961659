// The link arena's per-line hooks over a whole console frame: 228 lines as
// the horizontal-blank handler reaches them, for the name entry's page
// switch and the rotating window transition.
// Goal: under 2 microseconds a frame each.
#include <benchmark/benchmark.h>

#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "link/rotating_window.h"
#include "link/team_name_entry.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr ProcCommand kLinkHookBenchParent[] = {ProcCmdHalt(), ProcCmdEnd()};

void RunLinkHookFrame() {
  for (int line = 0; line < kLinesPerFrame; ++line) {
    Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
    RunHBlankHooks();
  }
}

void BM_NameEntryPageSwitchHookFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  SetNameEntryBlendLevel(7);
  SetHBlankHookA(NameEntryPageSwitchHook);
  for (auto _ : state) {
    RunLinkHookFrame();
    benchmark::ClobberMemory();
  }
  ClearHBlankHook();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameEntryPageSwitchHookFrame);

void BM_RotatingWindowHookFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();
  ResetInterruptHandlers();
  ProcSystemInit();
  StartWindowOpen(kRotatingWindowDefaultSteps, ProcSpawn(kLinkHookBenchParent, ProcTree(3)));
  for (auto _ : state) {
    RunLinkHookFrame();
    benchmark::ClobberMemory();
  }
  ClearHBlankHook();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotatingWindowHookFrame);

}  // namespace
