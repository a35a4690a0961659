// Building and ordering the largest party item list: 62 player units with
// five items each and a full convoy, 410 entries, over mixed weapon types so
// that the tab's Shell sort has about a third of them to order.
#include <benchmark/benchmark.h>

#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "screens/party_item_list.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

void FullPartyItemList(benchmark::State& state) {
  EnsureConsoleReady();
  RulesRom rom;
  CharacterSheet character{};
  character.number = 1;
  rom.PutCharacter(1, character);
  ClassSheet klass{};
  klass.number = 1;
  rom.PutClass(1, klass);
  for (int kind = 1; kind < 60; ++kind) {
    ItemSheet item{};
    item.number = static_cast<uint8_t>(kind);
    item.weaponType = static_cast<uint8_t>(kind % 3);
    item.attributes = kItemWeapon;
    rom.PutItem(kind, item);
  }
  rom.Install();
  WipeAllUnitRecords();
  uint32_t seed = 1;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<uint16_t>((seed >> 16) % 40 << 8 | (1 + (seed >> 8) % 59));
  };
  for (int id = 1; id <= kPlayerRecordCount; ++id) {
    MapUnit* unit = UnitBySlot(id);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    for (uint16_t& item : unit->items) item = next();
  }
  ClearConvoy();
  for (int i = 0; i < kConvoySize; ++i) AddToConvoy(next());
  for (auto _ : state) {
    BuildPartyItemList(nullptr, 0, kItemSourceParty | kItemSourceConvoy);
    benchmark::DoNotOptimize(gPartyItemList.entries[0]);
  }
  state.counters["entries"] = gPartyItemList.count;
  state.counters["tab"] = gPartyItemList.tabCount;
}
BENCHMARK(FullPartyItemList)->Unit(benchmark::kMicrosecond);

}  // namespace
