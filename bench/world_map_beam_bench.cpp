// The light beam's per-line tables, built every frame while it plays: one
// frame's two tables for extents that change from frame to frame.
#include <benchmark/benchmark.h>

#include "flow/world_map_entry_effects.h"
#include "flow/world_map_units.h"
#include "tests/harness/console_fixture.h"

namespace {

void BeamTablesOfOneFrame(benchmark::State& state) {
  EnsureConsoleReady();
  uint16_t scroll[kGmapLineVisibleLines];
  uint16_t color[kGmapLineVisibleLines];
  int frame = 0;
  for (auto _ : state) {
    const int open = frame++ & 15;
    BuildGmapBeamTables(scroll, color, open + 1, 3 * open + 11);
    benchmark::DoNotOptimize(scroll);
    benchmark::DoNotOptimize(color);
  }
}
BENCHMARK(BeamTablesOfOneFrame);

}  // namespace
