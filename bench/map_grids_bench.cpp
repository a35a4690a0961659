// The map state's per-move and per-frame work on the largest map: the
// rebuild of the unit, fog and hidden grids after a move with every unit
// record in use under fog (goal: under 30 us), and the column redraw of the
// map layers' scroll step.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/play_state.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kSide = 64;

// A 64 x 64 chapter 0 with one character and class, loaded.
void LoadLargestMap() {
  EnsureConsoleReady();
  RulesRom rom;
  CharacterSheet character{};
  character.number = 1;
  rom.PutCharacter(1, character);
  ClassSheet sheet{};
  sheet.number = 1;
  rom.PutClass(1, sheet);
  std::vector<uint16_t> values(kSide * kSide);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>((i * 4) % 1024);
  rom.AddPlainChapter(0, kSide, kSide, values);
  rom.Install();
  LoadChapterTable();
  gPlayState.chapter = 0;
  ClearTrapList();
  InitChapterMap(0);
}

void RefreshFoggedMap(benchmark::State& state) {
  LoadLargestMap();
  gPlayState.fogVision = 3;
  gPlayState.phase = 0;
  WipeAllUnitRecords();
  int placed = 0;
  for (int id = 1; id < kUnitSlotCount; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit) continue;
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>((placed * 37) % kSide);
    unit->y = static_cast<uint8_t>((placed * 11) % kSide);
    ++placed;
  }
  for (int n = 0; n < 8; ++n) AddTrap(n * 8, n * 8, kTrapLight, 3);
  state.counters["units"] = placed;
  for (auto _ : state) {
    RefreshUnitAndFogMaps();
    benchmark::DoNotOptimize(gBattleMapGrids.FogMap[10][10]);
  }
}
BENCHMARK(RefreshFoggedMap)->Unit(benchmark::kMicrosecond);

void ScrollColumnRedraw(benchmark::State& state) {
  LoadLargestMap();
  gPlayState.fogVision = 0;
  RefreshUnitAndFogMaps();
  gMapScreenState.flags = state.range(0) ? kMapFlagRangeSquares : 0;
  gMapScreenState.cameraX = 96;
  gMapScreenState.cameraY = 96;
  RenderMapBg3();
  for (auto _ : state) {
    // 96 -> 100 crosses into a new tile column: one column redraw.
    gMapScreenState.lastDrawnX = 96;
    gMapScreenState.cameraX = 100;
    MapScrollTask();
  }
}
BENCHMARK(ScrollColumnRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
