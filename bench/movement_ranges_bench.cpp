// The range work the computer players repeat per candidate: a unit's
// movement map plus its weapon reach (mask 15, 1-10) on an open 64 x 64 map
// (goal: under 100 us), and the danger display with 60 units of the other
// side on a 32 x 32 map (goal: under 3 ms).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/open_map_fixture.h"
#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "rules/chapter_data.h"
#include "rules/flood_fill.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kWideReach = 0x1A;  // 1-10: mask 15

// The open map of side x side with a walking class of move 5 and a 1-10
// weapon, loaded.
void LoadOpenMap(int side) {
  RulesRom rom;
  open_map::PutSheets(rom, 5, kWideReach);
  open_map::LoadOpenMap(rom, side);
}

using open_map::PlaceUnit;

void MovementAndReach(benchmark::State& state) {
  LoadOpenMap(64);
  const MapUnit* unit = PlaceUnit(0x01, 32, 32);
  RefreshUnitAndFogMaps();
  FillMapGrid(gBattleMapGrids.AuxMap, 0);
  for (auto _ : state) {
    GenerateUnitMovementMap(unit);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    PaintItemRangeShape(unit);
    benchmark::DoNotOptimize(gBattleMapGrids.RangeMap[32][32]);
  }
}
BENCHMARK(MovementAndReach)->Unit(benchmark::kMicrosecond);

void DangerDisplay(benchmark::State& state) {
  // Seen from the enemy phase: the player side has the records for 60
  // units, the enemy side only for 50.
  LoadOpenMap(32);
  gPlayState.phase = 0x80;
  for (int n = 0; n < 60; ++n) PlaceUnit(0x01 + n, (n * 7) % 32, (n * 13) % 32);
  PlaceUnit(0x81, 16, 16);
  RefreshUnitAndFogMaps();
  for (auto _ : state) {
    PaintEnemyAttackRanges(false);
    benchmark::DoNotOptimize(gBattleMapGrids.RangeMap[16][16]);
  }
}
BENCHMARK(DangerDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace
