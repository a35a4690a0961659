// The battle map's per-frame task: started with the map by a chapter start,
// a resume and a map switch, it draws the units and keeps BG3 on the
// camera every frame; the map-animation lock holds it and the chapter's end
// takes it down.
#include "rules/mapview/map_task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "flow/chapter_start.h"
#include "flow/game_controller.h"
#include "port/video/widescreen.h"
#include "rules/action_data.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/weather.h"
#include "rules/unit_table.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/map_sprite_rom.h"

namespace {

constexpr int kMapTaskChapter = 3;
// Also an index into gSpriteLayers.heads, where the cloud test reads this head and the one after
// it.
constexpr int kCloudLayer = 14;
constexpr uint32_t kSpriteTable = 0x08200000;
constexpr int kSmallSprite = 1;  // a 16 x 16 sprite in the example table

// Halts at once and stays alive, so the starts have a live controller process whose hold count can
// be read afterwards.
const ProcCommand kMapTaskControllerScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class MapTaskTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ClassSheet klass = Class(1);
    klass.mapSprite = kSmallSprite;
    rom_.PutClass(1, klass);
    // The table must be in the ROM before BuildMapSpriteTable reads it through its console address
    // further down.
    map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
    for (int character = 1; character <= 4; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    MapPlan plan;
    plan.width = 30;
    plan.height = 20;
    AddChapterMap(kMapTaskChapter, plan);
    LoadMap(kMapTaskChapter);
    BuildMapSpriteTable(reinterpret_cast<const uint8_t*>(uintptr_t{kSpriteTable}));
    ProcSystemInit();
    gPlayState.chapter = kMapTaskChapter;
    controller_ = ProcSpawn(kMapTaskControllerScript, 3);
  }

  // Three units in the first screen, one further right.
  static void PlaceUnits() {
    // In cells of 16 pixels: {9, 6} is at pixel 144, 96, inside a 240 x 160 screen, while {20, 12}
    // is at 320, 192, outside it.
    const int cells[][2] = {{2, 2}, {5, 3}, {9, 6}, {20, 12}};
    for (int i = 0; i < 4; ++i) {
      MapUnit* unit = UnitBySlot(1 + i);
      WipeUnitRecord(unit);
      unit->character = CharacterSheetOf(1 + i);
      unit->unitClass = ClassSheetOf(1);
      unit->x = static_cast<uint8_t>(cells[i][0]);
      unit->y = static_cast<uint8_t>(cells[i][1]);
      unit->maxHp = unit->hp = 20;
    }
  }
  // The chapter start hides the party until the preparations place it.
  static void ShowUnits() {
    for (int id = 1; id <= 4; ++id) UnitBySlot(id)->state = 0;
    RefreshUnitAndFogMaps();
    RefreshUnitSprites();
  }

  // Copies the entries up to the write position, which is exclusive, so a later frame can
  // overwrite the table without changing the result.
  static std::vector<SpriteEntry> Written() {
    std::vector<SpriteEntry> entries;
    for (const SpriteEntry* e = ShadowSpriteTable(); e < gSpriteWritePosition; ++e) entries.push_back(*e);
    return entries;
  }
  // The sprites one walk of tree 4 (where the task runs) writes.
  static std::vector<SpriteEntry> TaskFrame() {
    // Puts the write position back to the table's start; otherwise entries of an earlier call
    // would be counted again and the checks for an empty frame would fail.
    UploadSpriteTail();
    ResetSpriteLists();
    // The root may be null when no process is left in the tree, as can happen after the chapter's
    // end.
    if (gProcTreeRoots[4]) ProcRunTree(gProcTreeRoots[4]);
    return Written();
  }
  // The sprites the drawing step writes when called by itself.
  static std::vector<SpriteEntry> DrawnDirectly() {
    UploadSpriteTail();
    MapSpriteDrawTask();
    return Written();
  }
  // Order counts too: the same sprites written in another sequence are not the same.
  static bool Same(const std::vector<SpriteEntry>& a, const std::vector<SpriteEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].attr0 != b[i].attr0 || a[i].attr1 != b[i].attr1 || a[i].attr2 != b[i].attr2) return false;
    return true;
  }

  Proc* controller_ = nullptr;
};

TEST_F(MapTaskTest, EachWayOntoTheMapDrawsTheUnitsAndScrollsEveryFrame) {
  struct Case {
    const char* name;
    std::function<void(Proc*)> start;
  };
  const Case cases[] = {
      {"chapter start",
       [](Proc* controller) {
         StartChapter(controller);
         ShowUnits();
       }},
      {"resume",
       [](Proc* controller) {
         gActionData = {};
         gPlayState.cursorX = 0;
         gPlayState.cursorY = 0;
         // The states are cleared before the resume and ShowUnits is not called after it, so the
         // resume itself has to refresh the unit maps and sprites.
         for (int id = 1; id <= 4; ++id) UnitBySlot(id)->state = 0;
         ResumeChapterFromSuspend(controller);
       }},
      {"map switch",
       [](Proc*) {
         SwitchChapterMap();
         ShowUnits();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the processes of the previous case, so the count of 1 below belongs to this start
    // alone. The old controller pointer is stale from here and is replaced.
    ProcSystemInit();
    controller_ = ProcSpawn(kMapTaskControllerScript, 3);
    PlaceUnits();
    c.start(controller_);
    ASSERT_EQ(ProcCountByScript(kMapTaskScript), 1);
    EXPECT_EQ(ProcFindByScript(kMapTaskScript)->tag, kMapAnimProcTag);

    const std::vector<SpriteEntry> expected = DrawnDirectly();

    EXPECT_GE(expected.size(), 3u) << "the three units in view";
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      // The camera goes through (0, 0), (4, 3) and (8, 6), all less than a cell, so the offset has
      // to follow single pixels.
      gMapScreenState.cameraX = static_cast<int16_t>(4 * frame);
      gMapScreenState.cameraY = static_cast<int16_t>(3 * frame);
      const std::vector<SpriteEntry> drawn = TaskFrame();
      EXPECT_EQ(drawn.size(), DrawnDirectly().size());
      // The draw origin is in cells, the offset in pixels. With an origin of 0, 0 the last frame
      // expects 8, 6.
      const int originX = gMapScreenState.drawOriginX * 16;
      const int originY = gMapScreenState.drawOriginY * 16;
      EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].x, 4 * frame - originX) << "BG3 follows the camera";
      EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].y, 3 * frame - originY);
    }
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    const std::vector<SpriteEntry> drawn = TaskFrame();
    EXPECT_TRUE(Same(drawn, expected));
    // The widescreen view tells the map's sprites by their tag.
    UploadSpriteTail();
    // The frame's entries are presented after the head sprites: with 2 of those, entry 0 is
    // presented sprite 2.
    const int first = GetSpriteHeadCount();
    for (int i = 0; i < static_cast<int>(drawn.size()); ++i)
      EXPECT_EQ(PresentedSpriteTag(first + i), kSpriteTagMap) << "entry " << i;
  }
}

TEST_F(MapTaskTest, TheLockHoldsItAndTheChaptersEndTakesItDown) {
  PlaceUnits();
  StartChapter(controller_);
  ShowUnits();
  // Shows that the task draws at all, without which the empty frames below would prove nothing.
  ASSERT_FALSE(TaskFrame().empty());
  LockMapAnimations();
  EXPECT_TRUE(TaskFrame().empty()) << "held";
  // Locks nest: this makes two, the first unlock leaves one and the second lets the task run
  // again.
  LockMapAnimations();
  UnlockMapAnimations();
  EXPECT_TRUE(TaskFrame().empty()) << "still held once";
  UnlockMapAnimations();
  EXPECT_FALSE(TaskFrame().empty());

  // Called with the lock released, so the empty frame afterwards comes from the missing task and
  // not from a hold.
  EndGameCtrlWait();
  EXPECT_EQ(ProcFindByScript(kMapTaskScript), nullptr);
  EXPECT_TRUE(TaskFrame().empty());
  EXPECT_EQ(controller_->holdCount, 0);
}

TEST_F(MapTaskTest, TheCloudLayerIsDrawnUnderCloudWeatherOnly) {
  for (int weather = 0; weather < 10; ++weather) {
    SCOPED_TRACE(weather);
    ProcSystemInit();
    StartChapter(ProcSpawn(kMapTaskControllerScript, 3));
    // Set after the chapter start, so the start cannot replace it, and before the frame that reads
    // it.
    gPlayState.weather = static_cast<uint8_t>(weather);
    TaskFrame();
    // An empty layer's head links straight to the next layer's head, so any other link means
    // something was queued. TaskFrame resets the lists first, which keeps the previous weather's
    // clouds out.
    const bool queued = gSpriteLayers.heads[kCloudLayer].next != &gSpriteLayers.heads[kCloudLayer + 1];
    EXPECT_EQ(queued, weather == 7);
  }
}

}  // namespace
