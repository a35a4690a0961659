// The world map's per-line table hook over one frame of 228 lines, with all
// three channels writing (goal: under 3 µs).
#include <benchmark/benchmark.h>

#include "flow/world_map_units.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

void LineTableHookFrame(benchmark::State& state) {
  EnsureConsoleReady();
  InitGmapLineTables();
  for (int b = 0; b < 2; ++b) {
    for (int c = 0; c < kGmapLineChannels; ++c) {
      for (int n = 0; n < kGmapLineVisibleLines; ++n)
        GmapLineTablesArea().lines[b][c][n] = static_cast<uint16_t>(n + c);
    }
  }
  SetGmapLineTableTarget(0, kIoBase + kRegBlendBrightness);
  SetGmapLineTableTarget(1, kIoBase + 0x010);  // background 0 x offset
  SetGmapLineTableTarget(2, kIoBase + 0x012);
  GmapLineTablesArea().enable |= kGmapLineTablesEnabled;
  for (auto _ : state) {
    for (int line = 0; line < kGmapLineFrameLines; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      GmapLineTableHBlank();
    }
    benchmark::DoNotOptimize(Reg16(kRegBlendBrightness));
  }
  EndGmapLineTables();
}
BENCHMARK(LineTableHookFrame);

}  // namespace
