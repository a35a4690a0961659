// The world map's picture streaming while the camera glides diagonally: a
// frame of the background screen (with its route layer) and the vertical
// blank that copies the new tiles in.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/core/proc.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/world_map_rom.h"

namespace {

void StreamDiagonalScroll(benchmark::State& state) {
  EnsureConsoleReady();
  ProcSystemInit();
  RomBuilder rom;
  PutWorldMapPicture(rom);
  rom.Install();
  WorldMapState& world = GetWorldMapState();
  std::memset(&world, 0, sizeof world);
  for (int route = 0; route < kWorldMapRouteCount; ++route)
    world.openRoutes[route] = static_cast<uint8_t>(route);
  world.openRouteCount = kWorldMapRouteCount;
  StartGmapScreen(5);
  ProcRunTree(gProcTreeRoots[5]);
  ProcRunTree(gProcTreeRoots[5]);
  int step = 0;
  for (auto _ : state) {
    // Down and right one pixel a frame, back and forth over the picture.
    const int t = step++ % 320;
    const int p = t < 160 ? t : 320 - t;
    world.cameraX = static_cast<int16_t>(p * 3 / 2);
    world.cameraY = static_cast<int16_t>(p);
    ProcRunTree(gProcTreeRoots[5]);
    ProcRunTree(gProcTreeRoots[0]);
  }
  benchmark::DoNotOptimize(world.cameraX);
}
BENCHMARK(StreamDiagonalScroll)->Unit(benchmark::kMicrosecond);

}  // namespace
