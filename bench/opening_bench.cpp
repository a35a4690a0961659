// The opening's per-frame costs: both line hooks over a frame's 228 lines
// (goal: under 3 us), and a backdrop frame that loads 8 new rows (goal:
// under 40 us).
#include <benchmark/benchmark.h>

#include "engine/core/ram_layout.h"
#include "flow/opening.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/opening_rom.h"
#include "tests/harness/rom_builder.h"

namespace {

void RunHookOverFrame(void (*hook)()) {
  for (int line = 0; line < kLinesPerFrame; ++line) {
    Reg16(kRegLineCounter) = static_cast<uint16_t>((line + kVisibleLines) % kLinesPerFrame);
    hook();
  }
}

void BothLineHooksOverAFrame(benchmark::State& state) {
  EnsureConsoleReady();
  OpeningSplitLine() = 80;
  OpeningDarkLine() = 120;
  for (auto _ : state) {
    RunHookOverFrame(SplitScreenLineHook);
    RunHookOverFrame(DarkBandLineHook);
    benchmark::DoNotOptimize(Reg16(kRegBlendControl));
  }
}
BENCHMARK(BothLineHooksOverAFrame);

void BackdropFrameLoadingEightRows(benchmark::State& state) {
  EnsureConsoleReady();
  RomBuilder rom;
  opening_rom::PutBackdropTables(rom);
  rom.Install();
  BuildOpeningBackdropRowTiles(ConsoleAddress<const uint8_t>(opening_rom::kTilesTable));
  BuildOpeningBackdropRowMaps(ConsoleAddress<const uint8_t>(opening_rom::kMapsTable));
  for (auto _ : state) {
    ScrollOpeningBackdrop(64, 0);  // rows 21 to 28
    benchmark::DoNotOptimize(ConsoleAddress<uint16_t>(kVramBase + 0xE800)[0]);
  }
}
BENCHMARK(BackdropFrameLoadingEightRows);

}  // namespace
