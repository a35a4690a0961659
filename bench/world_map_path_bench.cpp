// The world map's path search with every route open, in mode 1 (the walk may
// cross monsters): from a special node in the north-west to the far east,
// with no monsters and with three on the story nodes between.
#include <benchmark/benchmark.h>

#include "flow/world_map.h"
#include "flow/world_map_graph.h"
#include "tests/harness/console_fixture.h"

namespace {

void CrossingSearch(benchmark::State& state) {
  EnsureConsoleReady();
  ResetWorldMapState();
  WorldMapState& map = GetWorldMapState();
  for (int route = 0; route < kWorldMapRouteCount; ++route) AddOpenRouteAndRebuildGraph(&map, route);
  const int from = static_cast<int>(state.range(0));
  const int to = static_cast<int>(state.range(1));
  if (state.range(2) != 0) {
    const int monsters[kWorldMapMonsterCount] = {10, 12, 21};
    for (int i = 0; i < kWorldMapMonsterCount; ++i) {
      map.units[kWorldMapMonsterSlot + i].id = 1;
      map.units[kWorldMapMonsterSlot + i].node = static_cast<uint8_t>(monsters[i]);
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindShortestNodePath(from, to, kNodePathCrossMonsters));
    benchmark::DoNotOptimize(gNodePathSearch.bestLength);
  }
}
BENCHMARK(CrossingSearch)->Args({26, 24, 0})->Args({26, 24, 1})->Args({14, 27, 1})->Args({17, 28, 1});

}  // namespace
