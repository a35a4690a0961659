// The minimap's picture of the largest map: every block classified and
// drawn, with the unit dots of 137 units spread over the map.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "mapplay/windows/minimap.h"
#include "rules/map_grids.h"
#include "tests/harness/console_fixture.h"

namespace {

void RenderLargestMap(benchmark::State& state) {
  EnsureConsoleReady();
  ConfigureBackgrounds(nullptr);
  std::vector<uint8_t> terrain(kGridBytes, 0);
  std::vector<uint8_t> units(kGridBytes, 0);
  std::vector<uint8_t*> terrainRows(kGridRows);
  std::vector<uint8_t*> unitRows(kGridRows);
  for (int row = 0; row < kGridRows; ++row) {
    terrainRows[row] = &terrain[row * kGridStride + 1];
    unitRows[row] = &units[row * kGridStride + 1];
  }
  gBattleMapGrids.width = gBattleMapGrids.height = 64;
  gBattleMapGrids.TerrainMap = terrainRows.data() + kGridMarginRows;
  gBattleMapGrids.UnitMap = unitRows.data() + kGridMarginRows;
  // A mix of terrains with links, bridges and edges.
  const uint8_t kinds[] = {1, 2, 16, 19, 21, 38, 60, 30, 45, 25};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) gBattleMapGrids.TerrainMap[y][x] = kinds[(x / 3 + y / 5) % 10];
  }
  for (int i = 0; i < 137; ++i) {
    const int cell = i * 29 % (64 * 64);
    const int id = i < 50 ? 1 + i : i < 100 ? 0x80 + i - 49 : 0x40 + i - 99;
    gBattleMapGrids.UnitMap[cell / 64][cell % 64] = static_cast<uint8_t>(id);
  }
  for (auto _ : state) {
    RenderMinimap(0, -1);
    benchmark::DoNotOptimize(BgMapBuffer(1)[0]);
  }
}
BENCHMARK(RenderLargestMap)->Unit(benchmark::kMicrosecond);

}  // namespace
