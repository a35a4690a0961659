// The computer players' threat map: an enemy deciding on an open 64 x 64
// map among 50 enemies, with 62 player units of movement 8 and range 1-2
// around it (goal: under 250 us).
#include <benchmark/benchmark.h>

#include "bench/open_map_fixture.h"
#include "engine/core/play_state.h"
#include "mapplay/ai_goals.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kSide = 64;
constexpr int kReachOneToTwo = 0x12;

void ThreatMap(benchmark::State& state) {
  RulesRom rom;
  open_map::PutSheets(rom, 8, kReachOneToTwo);
  open_map::LoadOpenMap(rom, kSide);
  gPlayState.phase = 0x80;
  // The players stand in a block around the centre, all close enough to
  // threaten the decider; the enemies stand in rows at the top.
  for (int n = 0; n < 62; ++n) {
    MapUnit* unit = open_map::PlaceUnit(0x01 + n, 20 + (n % 8) * 3, 20 + (n / 8) * 3);
    unit->power = static_cast<int8_t>(5 + n % 7);
  }
  for (int n = 0; n < 50; ++n) open_map::PlaceUnit(0x81 + n, (n % 25) * 2, 2 + (n / 25) * 2);
  open_map::PlaceUnit(0x81, 32, 31);
  RefreshUnitAndFogMaps();
  SetActiveUnitPointer(UnitBySlot(0x81));
  for (auto _ : state) {
    BuildAiThreatMap();
    benchmark::DoNotOptimize(gBattleMapGrids.AuxMap[32][32]);
  }
}
BENCHMARK(ThreatMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
