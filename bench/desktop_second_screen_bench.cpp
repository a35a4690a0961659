// Speed of the second screen on the largest map (64 x 64 cells) with 128
// units. Goals on one core: a snapshot whose map has not changed under
// 20 us; a full redraw of the map picture and a rebuild of the scaled map
// each under 5 ms; a MAP view drawn from its cached scaled map under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "desktop/second_screen_assets.h"
#include "desktop/second_screen_font.h"
#include "desktop/second_screen_snapshot.h"
#include "desktop/second_screen_views.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "mapplay/battle_map_main.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kSide = 64;
constexpr int kUnits = 128;
constexpr int kCanvasHeight = 448;

char* NumberedText(int id, char* buffer) {
  std::snprintf(buffer, 32, "Text %d", id);
  return buffer;
}

// Chapter 0 at 64 x 64 cells, a 16 x 16 map sprite, and 128 units spread
// over the map; the battle map's main process running.
void LoadLargestMapWithUnits() {
  EnsureConsoleReady();
  RulesRom rom;
  CharacterSheet character{};
  character.number = 1;
  character.nameTextId = 10;
  rom.PutCharacter(1, character);
  ClassSheet sheet{};
  sheet.number = 1;
  sheet.nameTextId = 20;
  rom.PutClass(1, sheet);
  std::vector<uint16_t> values(kSide * kSide);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>((i * 4) % 1024);
  rom.AddPlainChapter(0, kSide, kSide, values);
  const uint32_t sprite = rom.AddCompressed(std::vector<uint8_t>(3 * 4 * 32, 0x21));
  rom.Install();
  LoadChapterTable();
  gPlayState.chapter = 0;
  ClearTrapList();
  InitChapterMap(0);
  std::memset(gMapSpriteTable, 0, sizeof gMapSpriteTable);
  gMapSpriteTableFound = 1;
  gMapSpriteTable[1] = {0, 0, ConsoleAddress<const void>(sprite)};

  WipeAllUnitRecords();
  int placed = 0;
  for (int id = 1; id < kUnitSlotCount && placed < kUnits; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit) continue;
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>((placed * 37) % kSide);
    unit->y = static_cast<uint8_t>((placed * 11 + placed / 64) % kSide);
    unit->maxHp = 20;
    unit->hp = 12;
    ++placed;
  }
  RefreshUnitAndFogMaps();
  ProcSystemInit();
  ProcSpawn(kBattleMapMainScript, 3);
  ResetOverlaySnapshot();
  SetOverlayTextDecoder(NumberedText);
  LoadSecondScreenFont();
}

void SnapshotWithoutRedraw(benchmark::State& state) {
  LoadLargestMapWithUnits();
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  const int revision = s->mapRevision;
  for (auto _ : state) benchmark::DoNotOptimize(BuildOverlaySnapshot());
  state.counters["units"] = s->unitCount;
  if (s->mapRevision != revision) state.SkipWithError("the map picture was redrawn");
}
BENCHMARK(SnapshotWithoutRedraw)->Unit(benchmark::kMicrosecond);

// One fog byte flips every time, so every snapshot redraws the picture.
void SnapshotWithFullRedraw(benchmark::State& state) {
  LoadLargestMapWithUnits();
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  const int revision = s->mapRevision;
  for (auto _ : state) {
    gBattleMapGrids.FogMap[5][5] ^= 1;
    benchmark::DoNotOptimize(BuildOverlaySnapshot());
  }
  if (s->mapRevision - revision != static_cast<int>(state.iterations()))
    state.SkipWithError("the map picture was not redrawn every time");
}
BENCHMARK(SnapshotWithFullRedraw)->Unit(benchmark::kMillisecond);

// The MAP view from a snapshot: with a new picture revision every frame
// (the scaled map is rebuilt) or with the same one (it is only copied).
void MapView(benchmark::State& state) {
  const bool rebuild = state.range(0) != 0;
  LoadLargestMapWithUnits();
  ResetSecondScreenView();
  auto snapshot = std::make_unique<OverlaySnapshot>(*BuildOverlaySnapshot());
  std::vector<uint32_t> canvas(256 * kCanvasHeight);
  DrawSecondScreenSnapshot(snapshot.get(), canvas.data(), 256, kCanvasHeight, 1);
  for (auto _ : state) {
    if (rebuild) ++snapshot->mapRevision;
    DrawSecondScreenSnapshot(snapshot.get(), canvas.data(), 256, kCanvasHeight, 1);
    benchmark::DoNotOptimize(canvas.data());
  }
  state.counters["units"] = snapshot->unitCount;
  SetOverlayTextDecoder(nullptr);
}
BENCHMARK(MapView)->Arg(1)->Name("MapView/ScaledMapRebuilt")->Unit(benchmark::kMillisecond);
BENCHMARK(MapView)->Arg(0)->Name("MapView/Cached")->Unit(benchmark::kMicrosecond);

}  // namespace
