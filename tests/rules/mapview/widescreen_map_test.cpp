/*
 * Checks the snapshot that FillWidescreenMapFacts takes of the game's map globals. The fixture
 * points those globals at arrays it owns, so the first test can compare the handed-out rows and
 * cells by address. The second spawns and ends the main loop process and fills the facts anew
 * after each change.
 */
#include "rules/mapview/widescreen_map.h"

#include "engine/core/proc.h"
#include "mapplay/battle_map_main.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/console_fixture.h"

namespace {

class WidescreenMapTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    // Twelve rows are the map's four plus four spare ones on either side. With the grid handles
    // set to entry 4, row indexes -4 to 7 stay inside the arrays.
    for (int y = 0; y < 8 + 4; ++y) {
      fogRows_[y] = fog_[y];
      moveRows_[y] = move_[y];
      rangeRows_[y] = range_[y];
    }
    // Metatile rows start at index 0 with no lead, unlike the other grids.
    for (int y = 0; y < 5; ++y) metatileRows_[y] = metatiles_[y];
    gBattleMapGrids.width = 7;
    gBattleMapGrids.height = 4;
    gBattleMapGrids.FogMap = fogRows_ + 4;
    gBattleMapGrids.MovementMap = moveRows_ + 4;
    gBattleMapGrids.RangeMap = rangeRows_ + 4;
    gMetatileMap = metatileRows_;
    gMapScreenState.flags = kMapFlagRangeSquares | kMapFlagCursorSound;
    // The numbers differ from one another and one is negative, so a swapped field or a lost sign
    // fails the test.
    gMapScreenState.cameraX = 37;
    gMapScreenState.cameraY = -5;
    gMapScreenState.drawOriginX = 2;
    gMapScreenState.drawOriginY = 1;
  }
  uint8_t fog_[12][9] = {}, move_[12][9] = {}, range_[12][9] = {};
  uint8_t* fogRows_[12];
  uint8_t* moveRows_[12];
  uint8_t* rangeRows_[12];
  uint16_t metatiles_[5][7] = {};
  uint16_t* metatileRows_[5];
};

TEST_F(WidescreenMapTest, HandsTheViewTheMapGridsAndCamera) {
  WidescreenMapFacts facts{};
  ASSERT_TRUE(FillWidescreenMapFacts(&facts));
  EXPECT_EQ(facts.width, 7);
  EXPECT_EQ(facts.height, 4);
  EXPECT_EQ(facts.tileConfig, GetTileConfigBuffer());
  EXPECT_EQ(facts.tileConfigBytes, static_cast<uint32_t>(GetTileConfigSize()));
  EXPECT_EQ(facts.metatile[2], metatiles_[2]);
  // Grid handles address rows from -4: row 0 is the fifth row.
  EXPECT_EQ(&facts.fog[0][0], &fog_[4][0]);
  EXPECT_EQ(&facts.movement[3][1], &move_[7][1]);
  EXPECT_EQ(&facts.range[1][6], &range_[5][6]);
  EXPECT_EQ(facts.mapScreenFlags, kMapFlagRangeSquares | kMapFlagCursorSound);
  EXPECT_EQ(facts.cameraX, 37);
  EXPECT_EQ(facts.cameraY, -5);
  EXPECT_EQ(facts.drawOriginX, 2);
  EXPECT_EQ(facts.drawOriginY, 1);
  // The view and the map agree on the range flag.
  EXPECT_EQ(kMapFlagRangeShown, kMapFlagRangeSquares);
}

TEST_F(WidescreenMapTest, TheMapRunsWhileItsMainLoopProcessDoes) {
  WidescreenMapFacts facts{};
  FillWidescreenMapFacts(&facts);
  EXPECT_FALSE(facts.battleMapRunning);

  Proc* loop = ProcSpawn(kBattleMapMainScript, 3);
  ASSERT_NE(loop, nullptr);
  FillWidescreenMapFacts(&facts);
  EXPECT_TRUE(facts.battleMapRunning);

  ProcTerminate(loop);
  FillWidescreenMapFacts(&facts);
  EXPECT_FALSE(facts.battleMapRunning);
}

}  // namespace
