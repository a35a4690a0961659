// The battle map's per-frame sprite work with the handle pool full: 99 units
// in view, with status icons and marks, drawn by the map task, and the
// camera following a gliding cursor. Each iteration is one frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/fresh_state.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr uint32_t kTable = 0x08200000;
constexpr int kWidth = 30;
constexpr int kHeight = 20;

struct MapTaskGrid {
  explicit MapTaskGrid(uint8_t value) : bytes(kGridBytes, value), rows(kGridRows) {
    for (int r = 0; r < kGridRows; ++r) rows[r] = &bytes[r * (kWidth + 2) + 1];
  }
  uint8_t** Handle() { return rows.data() + kGridMarginRows; }
  std::vector<uint8_t> bytes;
  std::vector<uint8_t*> rows;
};

void MapTaskFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetGameState();  // nothing another benchmark left counts
  RulesRom rom;
  map_sprite_rom::PutFullTable(rom.Builder(), kTable);
  for (int klass = 1; klass <= 100; ++klass) {
    ClassSheet sheet{};
    sheet.number = static_cast<uint8_t>(klass);
    sheet.mapSprite = static_cast<uint8_t>(klass % 20);  // kinds 0, 1 and 2 among them
    rom.PutClass(klass, sheet);
  }
  CharacterSheet boss{};
  boss.number = 1;
  boss.abilities = kAbilityBoss;
  rom.PutCharacter(1, boss);
  // The status marks read the chapter's goal: a chapter 0 with the map's
  // size, its goal marker on cell (3, 3).
  rom.AddPlainChapter(0, kWidth, kHeight, std::vector<uint16_t>(kWidth * kHeight, 0));
  rom.Install();
  LoadChapterTable();
  gPlayState.chapter = 0;
  InstallFastRoutines();
  WipeAllUnitRecords();
  BuildMapSpriteTable(reinterpret_cast<const uint8_t*>(uintptr_t{kTable}));
  ResetMapSpriteCache();

  MapTaskGrid units(0), terrain(1), movement(255), range(0), fog(1), hidden(0), aux(0);
  gBattleMapGrids = {kWidth,         kHeight,      units.Handle(),  terrain.Handle(), movement.Handle(),
                     range.Handle(), fog.Handle(), hidden.Handle(), aux.Handle(),     {}};
  gMapScreenState.cameraMaxX = kWidth * 16 - 240;
  gMapScreenState.cameraMaxY = kHeight * 16 - 160;
  gChapterTable[0].goalBytes[0] = 1;
  gChapterTable[0].goalBytes[1] = 3;
  gChapterTable[0].goalBytes[2] = 3;

  int placed = 0;
  for (int id = 1; id <= 197 && placed < kMapSpriteHandleCount; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit) continue;
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1 + placed);
    unit->x = static_cast<uint8_t>(placed % 15);
    unit->y = static_cast<uint8_t>(placed / 15);
    unit->status = static_cast<uint16_t>(placed % 9);
    if (placed % 7 == 0) unit->state |= 0x1000000;  // shaking
    units.Handle()[unit->y][unit->x] = static_cast<uint8_t>(id);
    ++placed;
  }
  RefreshUnitSprites();

  SplitSpriteBuffer(0);
  UploadSpriteTail();
  SetCursorTile(14, 9);
  uint32_t t = 0;
  int target = 0;
  long sprites = 0;
  for (auto _ : state) {
    gSpriteWritePosition = ShadowSpriteTable();
    WritePlayFrameCounter(++t);
    if (t % 64 == 0) {
      target = (target + 7) % kWidth;
      gMapScreenState.cursorTargetX = static_cast<int16_t>(16 * target);
    }
    StepCursorTowardTarget(4);
    ScrollCameraToCursor(4);
    MapSpriteDrawTask();
    benchmark::DoNotOptimize(ShadowSpriteTable());
    sprites += gSpriteWritePosition - ShadowSpriteTable();
  }
  // Sprites written per frame: the units in view change as the camera
  // follows the cursor; a frame with none would time an empty task.
  state.counters["sprites"] =
      benchmark::Counter(static_cast<double>(sprites), benchmark::Counter::kAvgIterations);
  if (sprites == 0) state.SkipWithError("no sprite was drawn");
}
BENCHMARK(MapTaskFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
