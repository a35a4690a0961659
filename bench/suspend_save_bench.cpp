// The suspend save the map play writes after every action: a full army,
// enemies and traps packed and written into the older block through the
// console's save-memory routines, with the checksum read back.
#include <benchmark/benchmark.h>

#include "engine/core/play_state.h"
#include "port/core/memory_map.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

void FillArmy() {
  WipeAllUnitRecords();
  auto fill = [](int first, int count) {
    for (int id = first; id < first + count; ++id) {
      MapUnit* unit = UnitBySlot(id);
      unit->character = CharacterSheetOf(1 + id % 60);
      unit->unitClass = ClassSheetOf(1);
      unit->level = 10;
      unit->x = static_cast<uint8_t>(id % 30);
      unit->y = static_cast<uint8_t>(id % 20);
      unit->maxHp = unit->hp = 30;
      unit->items[0] = 0x1E01;
      unit->status = 0x0312;
    }
  };
  fill(1, 51);
  fill(0x81, 50);
  fill(0x41, 10);
  for (int i = 0; i < 20; ++i) gTrapList[i] = {static_cast<uint8_t>(i), 3, kTrapLight, {2, 0, 0, 0, 0}};
}

void SaveSuspendedGameIntoTheSaveImage(benchmark::State& state) {
  EnsureConsoleReady();
  RulesRom rom;
  rom.Install();
  ProbeSaveRam();
  FormatSaveRam();
  FillArmy();
  gPlayState.chapter = 8;
  for (auto _ : state) {
    ++gPlayState.turn;
    SaveSuspendedGame(3);
  }
  if (!IsSuspendSaveValid(3)) state.SkipWithError("the suspend save is not valid");
}
BENCHMARK(SaveSuspendedGameIntoTheSaveImage)->Unit(benchmark::kMicrosecond);

}  // namespace
