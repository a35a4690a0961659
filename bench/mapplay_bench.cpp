// The player's range display and path arrow on an open 64 x 64 map, with a
// unit of movement 15 and a 1-2 weapon in the middle: showing its ranges
// (the movement fill, the weapon reach and the squares of the view; goal:
// under 60 us) and a path arrow update that rebuilds the whole path (goal:
// under 20 us).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/open_map_fixture.h"
#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "mapplay/path_arrow.h"
#include "mapplay/range_display.h"
#include "port/core/fresh_state.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/chapter_data.h"
#include "rules/flood_fill.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kSide = 64;
constexpr int kCentre = 32;

// Unit 1 of a walking class of movement 15 with a 1-2 weapon, on an open
// chapter 0 of plain tiles, active and lifted off the unit grid as the
// player phase has it; the squares' tiles and ramps in the ROM.
MapUnit* LoadOpenMap() {
  EnsureConsoleReady();
  ResetGameState();
  ProcSystemInit();
  RulesRom rom;
  open_map::PutSheets(rom, 15, 0x12);
  rom.Builder().PutBytes(kRangeSquareFirstFrameRom, std::vector<uint8_t>(kRangeSquareFrameBytes, 0x11));
  rom.Builder().PutBytes(kRangeBlueRampRom, std::vector<uint8_t>(3 * 96, 0x22));
  open_map::LoadOpenMap(rom, kSide);
  MapUnit* unit = open_map::PlaceUnit(1, kCentre, kCentre);
  unit->state = kUnitHidden;
  RefreshUnitAndFogMaps();
  SetActiveUnitPointer(unit);
  gActionData.movementSpent = 0;
  gMapScreenState.cameraX = 16 * (kCentre - 7);
  gMapScreenState.cameraY = 16 * (kCentre - 5);
  return unit;
}

void ShowRangesOfUnit(benchmark::State& state) {
  MapUnit* unit = LoadOpenMap();
  for (auto _ : state) {
    ShowUnitRanges(unit);
    benchmark::DoNotOptimize(gBattleMapGrids.RangeMap[kCentre][kCentre + 16]);
  }
  EndRangeDisplay();
}
BENCHMARK(ShowRangesOfUnit)->Unit(benchmark::kMicrosecond);

void ShowRangesOfUnitFresh(benchmark::State& state) {
  // A new display each time: the process start and the end's clear too.
  MapUnit* unit = LoadOpenMap();
  for (auto _ : state) {
    ShowUnitRanges(unit);
    EndRangeDisplay();
    benchmark::DoNotOptimize(gBattleMapGrids.RangeMap[kCentre][kCentre + 16]);
  }
}
BENCHMARK(ShowRangesOfUnitFresh)->Unit(benchmark::kMicrosecond);

void RebuildingPathArrowUpdate(benchmark::State& state) {
  const MapUnit* unit = LoadOpenMap();
  GenerateUnitMovementMap(unit);
  gMapScreenState.cursorX = kCentre;
  gMapScreenState.cursorY = kCentre;
  PathArrowInit(0);
  // Two tiles 14 steps apart, 7 from the unit: from either end of the path
  // the other is beyond the movement left, so each update rebuilds the path
  // from the unit.
  const int tiles[2][2] = {{kCentre + 7, kCentre}, {kCentre, kCentre + 7}};
  int n = 0;
  for (auto _ : state) {
    gMapScreenState.cursorX = static_cast<int16_t>(tiles[n][0]);
    gMapScreenState.cursorY = static_cast<int16_t>(tiles[n][1]);
    n ^= 1;
    PathArrowUpdate();
    benchmark::DoNotOptimize(gMoveArrowPath.lastIndex);
  }
  if (gMoveArrowPath.lastIndex != 7) state.SkipWithError("the path was not rebuilt to 7 steps");
}
BENCHMARK(RebuildingPathArrowUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
