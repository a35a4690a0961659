// The movement flood fill on an open field, started in the middle: over the
// largest map the grids allow (128 x 128, the reach of signed-byte queue
// coordinates) and over a 40 x 40 map whose waves fit the queues. Each
// iteration includes the driver's reset of the cost grid.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/ram_layout.h"
#include "rules/flood_fill.h"
#include "tests/harness/console_fixture.h"

namespace {

struct FloodGrid {
  FloodGrid(int side, uint8_t value) : bytes((side + 8) * (side + 2), value), rows(side + 8) {
    for (int r = 0; r < side + 8; ++r) rows[r] = &bytes[r * (side + 2)];
  }
  std::vector<uint8_t> bytes;
  std::vector<uint8_t*> rows;
};

void OpenField(benchmark::State& state) {
  EnsureConsoleReady();
  const int side = static_cast<int>(state.range(0));
  const int limit = static_cast<int>(state.range(1));
  FloodGrid terrain(side, 0), units(side, 0), cost(side, 0xFF);
  gBattleMapGrids.width = static_cast<int16_t>(side);
  gBattleMapGrids.height = static_cast<int16_t>(side);
  gBattleMapGrids.TerrainMap = terrain.rows.data() + 4;
  gBattleMapGrids.UnitMap = units.rows.data() + 4;
  std::memset(MoveCostTable(), 1, kTerrainKinds);
  WorkingMap() = cost.rows.data() + 4;
  gMoveFillParams.limit = static_cast<uint8_t>(limit);
  gMoveFillParams.blockFlag = 1;
  gMoveFillParams.blockerId = 0x01;
  for (auto _ : state) {
    std::memset(cost.bytes.data(), 0xFF, cost.bytes.size());
    MoveFillQueueEntry* queue = MoveFillQueueA();
    queue[0] = {static_cast<int8_t>(side / 2), static_cast<int8_t>(side / 2), kMoveFillStart, 0};
    queue[1].direction = kMoveFillQueueEnd;
    WorkingMap()[side / 2][side / 2] = 0;
    FillMoveMapFromQueue();
    benchmark::DoNotOptimize(cost.bytes.data());
  }
}
BENCHMARK(OpenField)->Args({128, 124})->Args({128, 255})->Args({40, 124})->Unit(benchmark::kMicrosecond);

}  // namespace
