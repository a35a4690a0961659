// The battle forecast the computer players run once for every candidate
// tile: both records set up, statistics derived and the strike list
// written, with support partners to look for and a follow-up strike.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/battle_setup.h"
#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

// Times one fixed pairing of two units on a 20 x 20 map. Forecast writes the sheets and installs
// the ROM, points the map globals at two ForecastGrid objects, then has Fighter fill the unit
// records and mark each unit's id on the unit grid, so that record and map agree. The grids own
// the memory behind the globals and must outlive the timed loop.
struct ForecastGrid {
  explicit ForecastGrid(int side) : bytes((side + 8) * (side + 2), 0), rows(side + 8) {
    // Each row has a spare byte at both ends, so x may run from -1 to side. The pointers lead into
    // this object's own bytes; a copy would still point at the original's.
    for (int r = 0; r < side + 8; ++r) rows[r] = &bytes[r * (side + 2)] + 1;
  }
  std::vector<uint8_t> bytes;
  std::vector<uint8_t*> rows;
};

MapUnit* Fighter(int id, int character, int x, int y, ForecastGrid& units) {
  MapUnit* unit = UnitBySlot(id);
  WipeUnitRecord(unit);
  unit->character = CharacterSheetOf(character);
  unit->unitClass = ClassSheetOf(1);
  unit->level = 10;
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  unit->maxHp = unit->hp = 30;
  unit->power = 5;
  unit->skill = 10;
  unit->speed = 12;
  unit->luck = 4;
  unit->defense = 3;
  unit->items[0] = static_cast<uint16_t>(ItemWithFullUses(1));
  unit->weaponExp[0] = 31;
  units.rows[4 + y][x] = static_cast<uint8_t>(id);
  return unit;
}

void Forecast(benchmark::State& state) {
  EnsureConsoleReady();
  RulesRom rom;
  ClassSheet klass{};
  klass.number = 1;
  klass.constitution = 5;
  klass.movement = 5;
  klass.weaponExp[0] = 1;
  rom.PutClass(1, klass);
  CharacterSheet hero{};
  hero.number = 1;
  hero.affinity = 1;
  hero.supportList = rom.AddSupportList({{2}, {100}, {}, 1});
  rom.PutCharacter(1, hero);
  CharacterSheet partner = hero;
  partner.number = 2;
  partner.supportList = rom.AddSupportList({{1}, {100}, {}, 1});
  rom.PutCharacter(2, partner);
  CharacterSheet foe{};
  foe.number = 70;
  rom.PutCharacter(70, foe);
  ItemSheet sword{};
  sword.number = 1;
  sword.attributes = kItemWeapon;
  sword.maxUses = 30;
  sword.might = 5;
  sword.hit = 80;
  sword.weight = 5;
  sword.range = 0x11;
  rom.PutItem(1, sword);
  rom.Install();

  WipeAllUnitRecords();
  ForecastGrid terrain(20), units(20);
  gBattleMapGrids.width = gBattleMapGrids.height = 20;
  // Skipping four margin rows makes index 0 the tile row y = 0; rows -4 to 23 are valid.
  gBattleMapGrids.TerrainMap = terrain.rows.data() + 4;
  gBattleMapGrids.UnitMap = units.rows.data() + 4;
  MapUnit* actor = Fighter(1, 1, 5, 5, units);
  Fighter(2, 2, 5, 7, units);
  MapUnit* target = Fighter(129, 70, 8, 6, units);
  // Fighter gave both sides speed 12; 6 leaves the actor fast enough for the follow-up strike.
  target->speed = 6;
  for (auto _ : state) {
    // The actor is forecast at (7, 6), not on its own tile: next to the target at (8, 6) and three
    // tiles from its partner at (5, 7).
    SetupBattleForecast(actor, target, 7, 6, -1);
    benchmark::DoNotOptimize(gBattleActor.attack);
  }
  // Both grids die with this function, so the globals must not keep pointing at them.
  gBattleMapGrids.TerrainMap = gBattleMapGrids.UnitMap = nullptr;
}
BENCHMARK(Forecast)->Unit(benchmark::kNanosecond);

}  // namespace
