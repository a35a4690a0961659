// The second screen's snapshot of the game state and the cursor jump it
// sends back, on a synthetic chapter loaded the game's own way.
#include "desktop/second_screen_snapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "desktop/second_screen_assets.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/forecast_window.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_camera.h"
#include "tests/harness/map/map_fixture.h"

namespace {

// 30 cells are 480 pixels, twice the 240 the console shows, so the far corner can only be reached
// by moving the camera.
constexpr int kWidth = 30;
constexpr int kHeight = 20;

// Every text is "T<id>", so names can be told apart without a message table.
char* NamedText(int id, char* buffer) {
  // Writes at most 32 bytes with the NUL, so the caller's buffer has to be at least that large.
  std::snprintf(buffer, 32, "T%d", id);
  return buffer;
}

// Represents a player phase that is busy with something else. Only its address matters, as it
// differs from the idle and destination routines.
void OtherPhaseRoutine(Proc*) {}

class SecondScreenSnapshotTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The process list has to be ready before the ProcSpawn calls below and in the tests.
    ProcSystemInit();
    ResetOverlaySnapshot();
    SetOverlayTextDecoder(NamedText);
    CharacterSheet character = Character(1, 1);
    // With NamedText as the decoder, this text id shows up as "T11", the class as "T21" and item
    // kinds 1 to 3 as "T31" to "T33".
    character.nameTextId = 11;
    rom_.PutCharacter(1, character);
    ClassSheet klass = Class(1);
    klass.nameTextId = 21;
    rom_.PutClass(1, klass);
    for (int kind = 1; kind <= 3; ++kind) {
      ItemSheet item = Item(kind, 0, 0, 30, 10);
      item.nameTextId = static_cast<uint16_t>(30 + kind);
      rom_.PutItem(kind, item);
    }
    const ChapterInfo info = AddChapterMap(1, MapPlan{.width = kWidth, .height = kHeight});
    // Palette 6 and palette 11 differ, so the fog offset shows in the picture.
    std::vector<uint16_t> colours(160);
    // Each colour's value is its own index, so a pixel tells which entry it came from. The 160
    // entries are ten palettes, counted from 6: palette 11's index 1 is entry 81.
    for (int i = 0; i < 160; ++i) colours[i] = static_cast<uint16_t>(i);
    // The palette has to be in place before LoadMap reads the chapter's assets.
    rom_.PutChapterAsset(info.paletteAsset, rom_.AddPalette(colours));
    LoadMap(1);
    // A snapshot is valid only while this process exists, so nearly every test depends on it.
    ProcSpawn(kBattleMapMainScript, 3);
  }

  void TearDown() override {
    SetOverlayTextDecoder(nullptr);
    MapTest::TearDown();
  }

  // Puts the unit in two places that must agree: its own record and the unit grid. The snapshot
  // finds units through the grid, so a record alone would not be listed or found under the cursor.
  MapUnit* Place(int id, int x, int y) {
    MapUnit* unit = PlainUnit(id);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = 20;
    unit->hp = 20;
    gBattleMapGrids.UnitMap[y][x] = static_cast<uint8_t>(id);
    return unit;
  }

  // Sets the routine and hold count directly instead of running the phase's script up to that
  // state. The snapshot and the cursor jump both judge the phase by these two fields.
  static Proc* StartPlayerPhase(ProcRoutine routine, int hold) {
    Proc* phase = ProcSpawn(kPlayerPhaseScript, 3);
    phase->routine = routine;
    phase->holdCount = static_cast<uint8_t>(hold);
    return phase;
  }

  // The picture has 16 pixels a cell and no padding between rows. Cell (2, 1) on the 30-cell map
  // starts at 16 x 480 + 32 = 7,712.
  static uint32_t CellPixel(const OverlaySnapshot* s, int x, int y) {
    return s->mapPicture[(16 * y) * (16 * s->mapWidth) + 16 * x];
  }
};

TEST_F(SecondScreenSnapshotTest, ValidOnlyWithAMapMainProcessAndAShowableMap) {
  struct Case {
    const char* name;
    bool mapMain;
    int width;
    bool fogGrid;
    int valid;
  };
  const Case cases[] = {
      {"a running battle map", true, kWidth, true, 1},
      {"no map main process", false, kWidth, true, 0},
      {"a map 65 cells wide", true, 65, true, 0},
      {"no fog grid", true, kWidth, false, 0},
  };
  // Kept so that the case without a fog grid can be undone; the grid and the width are put back
  // after every case.
  uint8_t** const fog = gBattleMapGrids.FogMap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the process from SetUp or from the case before, so each case starts with none.
    ProcTerminateAllByScript(kBattleMapMainScript);
    if (c.mapMain) ProcSpawn(kBattleMapMainScript, 3);
    gBattleMapGrids.width = static_cast<int16_t>(c.width);
    gBattleMapGrids.FogMap = c.fogGrid ? fog : nullptr;
    const OverlaySnapshot* s = BuildOverlaySnapshot();
    EXPECT_EQ(s->valid, c.valid);
    // A refused map must also leave no units, cursor unit or forecast behind for the drawing code
    // to pick up.
    if (!c.valid) {
      EXPECT_EQ(s->unitCount, 0);
      EXPECT_EQ(s->hoveredValid, 0);
      EXPECT_EQ(s->forecastValid, 0);
    }
    gBattleMapGrids.width = kWidth;
    gBattleMapGrids.FogMap = fog;
  }
}

TEST_F(SecondScreenSnapshotTest, AFogChangeRedrawsTheCellWithTheOtherPaletteAndAnUnchangedMapNothing) {
  // Every cell starts out visible, so the single cell changed later is the only difference between
  // two pictures.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) gBattleMapGrids.FogMap[y][x] = 1;
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  ASSERT_EQ(s->valid, 1);
  ASSERT_NE(s->mapPicture, nullptr);
  const int revision = s->mapRevision;
  // Visible cells (fog count 1) take offset 0x6000: palette 6, colour index 1.
  const uint32_t visible = CellPixel(s, 2, 1);
  EXPECT_EQ(visible, OverlayColour(1));

  // The result is not fetched again, because every build refills the same snapshot that s already
  // points to.
  BuildOverlaySnapshot();
  EXPECT_EQ(s->mapRevision, revision) << "an unchanged map is not redrawn";

  gBattleMapGrids.FogMap[1][2] = 0;
  BuildOverlaySnapshot();
  EXPECT_EQ(s->mapRevision, revision + 1);
  // Under fog: offset 0xB000, palette 11.
  EXPECT_EQ(CellPixel(s, 2, 1), OverlayColour(16 * (11 - 6) + 1));
  // The neighbours to the right and below keep their colour, so the change stayed within its own
  // cell.
  EXPECT_EQ(CellPixel(s, 3, 1), visible);
  EXPECT_EQ(CellPixel(s, 2, 2), visible);

  // From 0 to 5 the cell becomes visible again and is redrawn. From 5 to 7 it was visible already,
  // so the revision stands still.
  gBattleMapGrids.FogMap[1][2] = 5;
  BuildOverlaySnapshot();
  EXPECT_EQ(s->mapRevision, revision + 2) << "only zero against non-zero counts";
  gBattleMapGrids.FogMap[1][2] = 7;
  BuildOverlaySnapshot();
  EXPECT_EQ(s->mapRevision, revision + 2);
}

TEST_F(SecondScreenSnapshotTest, UnitListIsRowMajorWithoutHiddenOrDeadUnitsAndCappedAt128) {
  // 62 + 20 + 50 + 5 = 137 units. Two of them are filtered out below, and the 135 left are still
  // more than the cap of 128.
  std::vector<int> ids;
  for (int id = 1; id <= 62; ++id) ids.push_back(id);
  for (int id = 65; id <= 84; ++id) ids.push_back(id);
  for (int id = 129; id <= 178; ++id) ids.push_back(id);
  for (int id = 193; id <= 197; ++id) ids.push_back(id);
  // Placed from the last cell backwards, so record order is not grid order.
  std::vector<int> listed;
  // Unit 1 gets the last cell, 599, and unit 197 gets cell 463, so the list has to begin with 197.
  // The last seven in grid order, down to unit 1, are cut off by the cap.
  int cell = kWidth * kHeight - 1;
  for (int id : ids) {
    MapUnit* unit = Place(id, cell % kWidth, cell / kWidth);
    --cell;
    // Hidden and dead units stay in the grid, so leaving them out has to come from their state
    // flags.
    if (id == 3) unit->state |= kUnitHidden;
    if (id == 5) unit->state |= kUnitDead;
  }
  // The expected order is read from the grid row by row, the same walk the snapshot has to make.
  for (int c = 0; c < kWidth * kHeight; ++c) {
    const int id = gBattleMapGrids.UnitMap[c / kWidth][c % kWidth];
    if (id != 0 && id != 3 && id != 5) listed.push_back(id);
  }
  // Without more than 128 candidates the cap would not be tested at all.
  ASSERT_GT(listed.size(), 128u);
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  ASSERT_EQ(s->unitCount, 128);
  for (int i = 0; i < 128; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s->units[i].id, listed[i]);
  }
  const OverlayUnitRecord& enemy = s->units[0];
  EXPECT_EQ(enemy.side, enemy.id >= 0xC0 ? 3 : enemy.id >= 0x80 ? 2 : enemy.id >= 0x40 ? 1 : 0);
  EXPECT_STREQ(enemy.name, "T11");
  EXPECT_STREQ(enemy.className, "T21");
}

TEST_F(SecondScreenSnapshotTest, ItemsStopAtTheFirstEmptySlot) {
  MapUnit* unit = Place(1, 4, 4);
  // The low byte is the item kind and the high byte the uses left: 0x1E01 is kind 1 with 30 uses,
  // 0x0502 is kind 2 with 5. The item in slot 3 lies behind the empty slot and must not be listed.
  unit->items[0] = 0x1E01;
  unit->items[1] = 0x0502;
  unit->items[2] = 0;
  unit->items[3] = 0x0103;
  // Items are listed for the unit under the cursor, so the cursor has to stand on it.
  gMapScreenState.cursorX = 4;
  gMapScreenState.cursorY = 4;
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  ASSERT_EQ(s->hoveredValid, 1);
  ASSERT_EQ(s->itemCount, 2);
  EXPECT_STREQ(s->items[0].name, "T31");
  EXPECT_EQ(s->items[0].uses, 0x1E);
  EXPECT_EQ(s->items[0].maxUses, 30);
  EXPECT_STREQ(s->items[1].name, "T32");
  EXPECT_EQ(s->items[1].uses, 5);
  // The entry after the last item is blank, so no name shows for the gap.
  EXPECT_EQ(s->items[2].name[0], '\0');
}

TEST_F(SecondScreenSnapshotTest, CursorUnitFollowsThePlayerPhaseState) {
  struct Case {
    const char* name;
    ProcRoutine routine;
    int hold;
    bool occupied;
    int shown;  // unit id shown, 0 none
  };
  // A unit on the cursor's cell is shown in every state. On an empty cell, the active unit, 1, is
  // shown only while the phase is held or in another routine; while the player is free to move the
  // cursor, nothing is.
  const Case cases[] = {
      {"idle, empty cell", PlayerPhaseIdleRoutine, 0, false, 0},
      {"idle, occupied cell", PlayerPhaseIdleRoutine, 0, true, 2},
      {"destination, empty cell", PlayerPhaseChooseDestination, 0, false, 0},
      {"destination, occupied cell", PlayerPhaseChooseDestination, 0, true, 2},
      {"held, empty cell", PlayerPhaseIdleRoutine, 1, false, 1},
      {"held, occupied cell", PlayerPhaseIdleRoutine, 1, true, 2},
      {"other routine, empty cell", OtherPhaseRoutine, 0, false, 1},
      {"other routine, occupied cell", OtherPhaseRoutine, 0, true, 2},
  };
  MapUnit* active = Place(1, 0, 0);
  SetActiveUnitPointer(active);
  Place(2, 6, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two phases at once would leave it open which one the snapshot reads, so the one from the
    // case before goes first.
    ProcTerminateAllByScript(kPlayerPhaseScript);
    StartPlayerPhase(c.routine, c.hold);
    gMapScreenState.cursorX = c.occupied ? 6 : 7;
    gMapScreenState.cursorY = 6;
    const OverlaySnapshot* s = BuildOverlaySnapshot();
    // The phase counts as waiting only with a hold count of zero and in one of the two routines
    // that take cursor input.
    EXPECT_EQ(s->playerPhaseWaiting, c.hold == 0 && c.routine != OtherPhaseRoutine ? 1 : 0);
    EXPECT_EQ(s->hoveredValid, c.shown != 0 ? 1 : 0);
    if (c.shown != 0) {
      EXPECT_EQ(s->hovered.id, c.shown);
    }
  }
}

TEST_F(SecondScreenSnapshotTest, ForecastSidesShowWhatEachSideCanDo) {
  struct Case {
    const char* name;
    uint16_t weapon;
    uint8_t broke;
    int16_t critical;
    int strikes;
    int damage, hit, crit, shownStrikes;
  };
  // Damage is attack 12 less defence 5, so 7. Without a weapon the numbers are -1 and the two
  // strikes passed in become 0. A weapon that broke leaves the same empty field, but weaponBroke
  // keeps the numbers shown. A negative critical is raised to 0.
  const Case cases[] = {
      {"armed", 0x1E01, 0, 12, 2, 7, 80, 12, 2},
      {"no weapon", 0, 0, 12, 2, -1, -1, -1, 0},
      {"weapon broke in the battle", 0, 1, 12, 1, 7, 80, 12, 1},
      {"negative critical", 0x1E01, 0, -5, 1, 7, 80, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleUnit self{};
    BattleUnit opponent{};
    self.unit.character = CharacterSheetOf(1);
    // The top two bits of the id give the side: 0x81 is side 2.
    self.unit.id = 0x81;
    self.weapon = c.weapon;
    // The weapon's name comes from this field, so "T31" is expected even in the cases where weapon
    // is 0.
    self.weaponBefore = 0x1E01;
    self.weaponBroke = c.broke;
    self.attack = 12;
    self.battleHit = 80;
    self.battleCritical = c.critical;
    self.hpBefore = 0xFE;  // read as a signed byte
    opponent.defense = 5;
    OverlayBattleSide side{};
    FillOverlayBattleSide(&side, &self, &opponent, c.strikes, 1);
    EXPECT_EQ(side.damage, c.damage);
    EXPECT_EQ(side.hit, c.hit);
    EXPECT_EQ(side.critical, c.crit);
    EXPECT_EQ(side.strikes, c.shownStrikes);
    EXPECT_EQ(side.effective, 1);
    EXPECT_EQ(side.sideCode, 2);
    EXPECT_EQ(side.hp, -2);
    EXPECT_STREQ(side.name, "T11");
    EXPECT_STREQ(side.weaponName, "T31");
  }
  // A side without a character gets code 4, one past the real sides 0 to 3, and an empty name.
  BattleUnit nobody{};
  OverlayBattleSide side{};
  FillOverlayBattleSide(&side, &nobody, &nobody, 0, 0);
  EXPECT_EQ(side.sideCode, 4);
  EXPECT_EQ(side.name[0], '\0');
}

TEST_F(SecondScreenSnapshotTest, ForecastReadsTheWindowsMarksWhileItRuns) {
  gBattleActor = BattleUnit{};
  gBattleTarget = BattleUnit{};
  gBattleActor.unit.character = CharacterSheetOf(1);
  gBattleTarget.unit.character = CharacterSheetOf(1);
  gBattleActor.weapon = 0x1E01;
  gBattleTarget.weapon = 0x1E01;
  // Both battle units are filled in, but without the window process there is no forecast.
  EXPECT_EQ(BuildOverlaySnapshot()->forecastValid, 0);
  Proc* window = ProcSpawn(kForecastWindowScript, 3);
  // The window keeps its data in the process's user area. The marks set here are the strike counts
  // that come out below, the actor in forecast[0] and the target in forecast[1].
  auto* marks = reinterpret_cast<ForecastWindowProc*>(window->userArea);
  marks->actorMarks = 2;
  marks->targetMarks = 1;
  marks->actorEffective = 1;
  marks->targetEffective = 0;
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  ASSERT_EQ(s->forecastValid, 1);
  EXPECT_EQ(s->forecast[0].strikes, 2);
  EXPECT_EQ(s->forecast[0].effective, 1);
  EXPECT_EQ(s->forecast[1].strikes, 1);
  EXPECT_EQ(s->forecast[1].effective, 0);
  // The window still runs, but one side without a character is enough to drop the whole forecast.
  gBattleTarget.unit.character = nullptr;
  EXPECT_EQ(BuildOverlaySnapshot()->forecastValid, 0);
}

TEST_F(SecondScreenSnapshotTest, ForecastReadsTheMarksAnOpenWindowComputed) {
  gBattleActor = BattleUnit{};
  gBattleTarget = BattleUnit{};
  for (BattleUnit* side : {&gBattleActor, &gBattleTarget}) {
    side->unit.character = CharacterSheetOf(1);
    side->unit.unitClass = ClassSheetOf(1);
    side->weapon = side->weaponBefore = 0x1E01;
  }
  // A lead of 15 in attack speed earns the actor its second strike; the target stays at one.
  gBattleActor.attackSpeed = 20;  // strikes twice
  gBattleTarget.attackSpeed = 5;
  InitDefaultFont();
  OpenBattleForecast(nullptr);
  Proc* window = ProcFindByScript(kForecastWindowScript);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(BuildOverlaySnapshot()->forecast[0].strikes, 0)
      << "nothing computed before the window is prepared";
  // The window's two steps are called directly and in this order, so the marks come from the
  // window's own calculation and not from the test.
  InitForecastWindow(window);
  PrepareForecastWindow(window);
  const OverlaySnapshot* s = BuildOverlaySnapshot();
  ASSERT_EQ(s->forecastValid, 1);
  EXPECT_EQ(s->forecast[0].strikes, 2);
  EXPECT_EQ(s->forecast[1].strikes, 1);
}

TEST_F(SecondScreenSnapshotTest, CursorJumpsAreConsumedAndAppliedOnlyWhileThePhaseWaits) {
  struct Case {
    const char* name;
    ProcRoutine routine;  // null: no player phase
    int hold;
    int shownX;  // cursor pixel position
    int x, y;
    bool applied;
  };
  // In the gliding case the cursor's shown position is 4 pixels while its tile is at 0, so it has
  // not arrived yet. Columns run from 0 to 29, which makes kWidth the first one off the map.
  const Case cases[] = {
      {"idle", PlayerPhaseIdleRoutine, 0, 0, 29, 19, true},
      {"choosing a destination", PlayerPhaseChooseDestination, 0, 0, 3, 2, true},
      {"no player phase", nullptr, 0, 0, 3, 2, false},
      {"held", PlayerPhaseIdleRoutine, 1, 0, 3, 2, false},
      {"in a menu", OtherPhaseRoutine, 0, 0, 3, 2, false},
      {"gliding", PlayerPhaseIdleRoutine, 0, 4, 3, 2, false},
      {"off the map", PlayerPhaseIdleRoutine, 0, 0, kWidth, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcTerminateAllByScript(kPlayerPhaseScript);
    // The idle case starts a camera glide; left running, it would be taken for the next case's
    // own.
    ProcTerminateAllByScript(kCameraGlideScript);
    Proc* phase = c.routine ? StartPlayerPhase(c.routine, c.hold) : nullptr;
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    SetCursorTile(0, 0);
    // Set after SetCursorTile, so that the shown position can differ from the tile just chosen.
    gMapScreenState.cursorShownX = static_cast<int16_t>(c.shownX);
    gMapScreenState.cursorShownY = 0;
    RequestCursorJump(c.x, c.y);
    ASSERT_TRUE(CursorJumpPending());
    ApplyCursorJump();
    // A request that cannot be carried out is dropped, not kept, so an old tap cannot move the
    // cursor once the phase waits again.
    EXPECT_FALSE(CursorJumpPending()) << "consumed even when dropped";
    EXPECT_EQ(gMapScreenState.cursorX, c.applied ? c.x : 0);
    EXPECT_EQ(gMapScreenState.cursorY, c.applied ? c.y : 0);
    if (phase != nullptr) {
      const Proc* glide = ProcFindByScript(kCameraGlideScript);
      // The far corner needs the camera to move: the scroll runs under the phase.
      const bool scrolls = c.applied && c.x == 29;
      EXPECT_EQ(glide != nullptr, scrolls);
      if (glide != nullptr) {
        // As a child of the phase the glide belongs to the process that waits for the cursor.
        EXPECT_EQ(glide->parent, phase);
      }
    }
  }
}

TEST_F(SecondScreenSnapshotTest, ViewRectangleStaysOnTheMap) {
  // Without a wide frame there are no extra columns: the view is the 240
  // console pixels, cut where they leave the 480-pixel map.
  struct Case {
    const char* name;
    int cameraX, cameraY;
    int left, width, top;
  };
  // The view spans cameraX to cameraX + 240 and is cut to 0..480. From -16 it ends at 224, which
  // leaves 224 pixels from 0; from 300 it would end at 540, which leaves 180.
  const Case cases[] = {
      {"inside", 32, 48, 32, 240, 48},
      {"left of the map", -16, 0, 0, 224, 0},
      {"past the right edge", 300, 16, 300, 180, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    gMapScreenState.cameraY = static_cast<int16_t>(c.cameraY);
    const OverlaySnapshot* s = BuildOverlaySnapshot();
    EXPECT_EQ(s->viewLeft, c.left);
    EXPECT_EQ(s->viewWidth, c.width);
    EXPECT_EQ(s->viewTop, c.top);
  }
}

TEST_F(SecondScreenSnapshotTest, ALaterRequestReplacesAnEarlierOne) {
  StartPlayerPhase(PlayerPhaseIdleRoutine, 0);
  SetCursorTile(0, 0);
  // The shown position matches the tile, so the cursor is not gliding and the request can be
  // applied.
  gMapScreenState.cursorShownX = gMapScreenState.cursorShownY = 0;
  RequestCursorJump(1, 1);
  RequestCursorJump(2, 3);
  // There is room for one pending request, so a single call goes straight to (2, 3) without
  // passing through (1, 1).
  ApplyCursorJump();
  EXPECT_EQ(gMapScreenState.cursorX, 2);
  EXPECT_EQ(gMapScreenState.cursorY, 3);
}

}  // namespace
