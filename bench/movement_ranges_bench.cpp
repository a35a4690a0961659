// The range work the computer players repeat per candidate: a unit's
// movement map plus its weapon reach (mask 15, 1-10) on an open 64 x 64 map
// (goal: under 100 us), and the danger display with 60 units of the other
// side on a 32 x 32 map (goal: under 3 ms).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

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

constexpr int kWeapon = 1;
constexpr int kWideReach = 0x1A;  // 1-10: mask 15

// An open chapter 0 of side x side plain tiles (terrain 1) with one
// character, a walking class of move 5 and a 1-10 weapon, loaded.
void LoadOpenMap(int side) {
  EnsureConsoleReady();
  InstallFastRoutines();
  gFastRoutineSlots.movementFill = FillMoveMapFromQueue;
  RulesRom rom;
  CharacterSheet character{};
  character.number = 1;
  rom.PutCharacter(1, character);
  ClassSheet sheet{};
  sheet.number = 1;
  sheet.movement = 5;
  std::array<int8_t, rules_rom::kTerrainCount> costs;
  costs.fill(-1);
  costs[1] = 1;
  rom.AddClassMoveCosts(sheet, costs, costs, costs);
  rom.PutClass(1, sheet);
  ItemSheet weapon{};
  weapon.number = kWeapon;
  weapon.attributes = kItemWeapon;
  weapon.maxUses = 40;
  weapon.range = kWideReach;
  rom.PutItem(kWeapon, weapon);
  std::vector<uint16_t> values(static_cast<size_t>(side * side), 0);
  rom.AddPlainChapter(0, side, side, values);
  rom.Install();
  LoadChapterTable();
  gPlayState.chapter = 0;
  gPlayState.phase = 0;
  gPlayState.fogVision = 0;
  ClearTrapList();
  InitChapterMap(0);
  WipeAllUnitRecords();
}

MapUnit* PlaceUnit(int id, int x, int y) {
  MapUnit* unit = UnitBySlot(id);
  unit->character = CharacterSheetOf(1);
  unit->unitClass = ClassSheetOf(1);
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  unit->items[0] = static_cast<uint16_t>(0x2800 | kWeapon);
  return unit;
}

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

BENCHMARK_MAIN();
