// The unit, fog and hidden grids rebuilt from the units, their vision and
// the light sources, and the units' vision range.
#include <gtest/gtest.h>

#include <string>

#include "rules/unit_states.h"
#include "tests/harness/map/map_fixture.h"

namespace {

constexpr int kUnitFogPlain = 1;
constexpr int kDarkener = 2;
constexpr int kThief = 3;
// First id of the enemy side, 129.
constexpr int kEnemy = 0x81;

class UnitFogTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    rom_.PutCharacter(kUnitFogPlain, Character(kUnitFogPlain, 1));
    CharacterSheet darkener = Character(kDarkener, 1);
    // A unit with this ability keeps its own tile dark, even under a light source.
    darkener.abilities = 0x4000000;
    rom_.PutCharacter(kDarkener, darkener);
    CharacterSheet thief = Character(kThief, 1);
    thief.abilities = kAbilityThief;
    rom_.PutCharacter(kThief, thief);
    rom_.PutClass(1, Class(1));
    AddChapterMap(0, {});
    StderrCapture log;
    LoadMap(0);
  }

  // Fills the record by hand instead of loading a definition, so a test controls exactly the
  // position and state bits. The record is wiped first, which leaves the other fields at their
  // cleared values.
  static MapUnit* Place(int id, int character, int x, int y, uint32_t state = 0) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->state = state;
    return unit;
  }

  // The grids are indexed row first; these helpers take x before y like the rest of the test.
  static int Fog(int x, int y) { return gBattleMapGrids.FogMap[y][x]; }
  static int UnitAt(int x, int y) { return gBattleMapGrids.UnitMap[y][x]; }
  static int HiddenAt(int x, int y) { return gBattleMapGrids.HiddenMap[y][x]; }
};

// The player at (2, 2) sees 3 tiles, counted as x distance plus y distance: (4, 3) is at 3 and
// seen, (4, 4) is at 4 and not. State bit 0x200 marks an enemy out of sight. When it comes into
// view in the player phase the bit is replaced by 0x100 and other bits stay, so 0x600 becomes
// 0x500. In the enemy phase enemies stay on the unit grid even when unseen, and losing 0x200 does
// not set 0x100.
TEST_F(UnitFogTest, EnemiesUnderFog) {
  struct Case {
    const char* what;
    int fog;
    int phase;
    int enemyX, enemyY;
    int character;
    uint32_t stateBefore;
    int lightRadius;  // a light source on the enemy's tile, 0 none
    bool entered;
    bool hidden;
    uint32_t stateAfter;
  };
  const Case cases[] = {
      {"no fog, far away", 0, 0x00, 12, 8, kUnitFogPlain, 0, 0, true, false, 0},
      {"no fog, marked before", 0, 0x00, 12, 8, kUnitFogPlain, 0x200, 0, true, false, 0x100},
      {"fog, far away", 3, 0x00, 12, 8, kUnitFogPlain, 0, 0, false, true, 0x200},
      {"fog, in sight", 3, 0x00, 4, 3, kUnitFogPlain, 0, 0, true, false, 0},
      {"fog, just out of sight", 3, 0x00, 4, 4, kUnitFogPlain, 0, 0, false, true, 0x200},
      {"fog, other-army phase", 3, 0x40, 12, 8, kUnitFogPlain, 0, 0, false, true, 0x200},
      {"enemy phase, far away", 3, 0x80, 12, 8, kUnitFogPlain, 0, 0, true, false, 0x200},
      {"enemy phase, in sight", 3, 0x80, 4, 3, kUnitFogPlain, 0x200, 0, true, false, 0},
      {"no fog, enemy phase", 0, 0x80, 12, 8, kUnitFogPlain, 0x200, 0, true, false, 0x200},
      {"light source", 3, 0x00, 12, 8, kUnitFogPlain, 0, 1, true, false, 0},
      {"fogged before, seen now", 3, 0x00, 4, 3, kUnitFogPlain, 0x200 | 0x400, 0, true, false, 0x500},
      {"darkens its own tile", 3, 0x00, 4, 2, kDarkener, 0, 0, false, true, 0x200},
      {"darkener under a light", 3, 0x00, 12, 8, kDarkener, 0, 1, false, true, 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Light sources from an earlier case would otherwise still light the map.
    ClearTrapList();
    WipeAllUnitRecords();
    gPlayState.fogVision = static_cast<uint8_t>(c.fog);
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    Place(1, kUnitFogPlain, 2, 2);
    MapUnit* enemy = Place(kEnemy, c.character, c.enemyX, c.enemyY, c.stateBefore);
    if (c.lightRadius) AddTrap(c.enemyX, c.enemyY, kTrapLight, c.lightRadius);
    RefreshUnitAndFogMaps();
    EXPECT_EQ(UnitAt(2, 2), 1);
    EXPECT_EQ(UnitAt(c.enemyX, c.enemyY), c.entered ? kEnemy : 0);
    EXPECT_EQ(HiddenAt(c.enemyX, c.enemyY) & kHiddenEnemy, c.hidden ? kHiddenEnemy : 0);
    EXPECT_EQ(enemy->state, c.stateAfter);
  }
}

TEST_F(UnitFogTest, FogCountsVisionAndLight) {
  // Without fog each tile starts at 1, and the light adds 1 within distance 2. So (11, 6) is
  // reached, while (11, 7) at distance 3 is not.
  gPlayState.fogVision = 0;
  AddTrap(10, 5, kTrapLight, 2);
  RefreshUnitAndFogMaps();
  EXPECT_EQ(Fog(0, 0), 1);
  EXPECT_EQ(Fog(10, 5), 2);
  EXPECT_EQ(Fog(10, 7), 2);
  EXPECT_EQ(Fog(11, 6), 2);
  EXPECT_EQ(Fog(11, 7), 1);
  EXPECT_EQ(gBattleMapGrids.FogMap[-1][10], 1) << "the fill covers the margins";

  // With fog the tiles start at 0 and each unit adds 1 to what it sees. (5, 2) is 3 and 2 tiles
  // from the two units and counts 2; (6, 2) is 4 and 3 away and counts 1. The light from above is
  // still there.
  gPlayState.fogVision = 3;
  Place(1, kUnitFogPlain, 2, 2);
  Place(2, kUnitFogPlain, 3, 2);
  RefreshUnitAndFogMaps();
  EXPECT_EQ(Fog(2, 2), 2);
  EXPECT_EQ(Fog(5, 2), 2);
  EXPECT_EQ(Fog(6, 2), 1);
  EXPECT_EQ(Fog(7, 2), 0);
  EXPECT_EQ(Fog(0, 0), 0);
  EXPECT_EQ(Fog(10, 5), 1);
  EXPECT_EQ(gBattleMapGrids.FogMap[-1][2], 0) << "vision is clipped to the map";
}

// A hidden unit gives no vision either, so the enemy at (4, 3) stays unseen although it is only 3
// tiles from (2, 2). An x of 255 puts a unit off the map, and an enemy there must not get the
// out-of-sight bit.
TEST_F(UnitFogTest, HiddenUnitsAndUnitsOffTheMapLeaveNoMark) {
  gPlayState.fogVision = 3;
  Place(1, kUnitFogPlain, 2, 2, kUnitHidden);
  Place(2, kUnitFogPlain, 255, 0);
  Place(kEnemy, kUnitFogPlain, 4, 3);
  Place(kEnemy + 1, kUnitFogPlain, 255, 255);
  Place(kEnemy + 2, kUnitFogPlain, 6, 6, kUnitHidden);
  RefreshUnitAndFogMaps();
  EXPECT_EQ(UnitAt(2, 2), 0);
  EXPECT_EQ(Fog(2, 2), 0);
  EXPECT_EQ(UnitAt(4, 3), 0) << "nobody sees it";
  EXPECT_EQ(UnitAt(6, 6), 0);
  EXPECT_EQ(HiddenAt(6, 6), 0);
  EXPECT_EQ(UnitBySlot(kEnemy + 1)->state, 0u);
}

TEST_F(UnitFogTest, HiddenTileObjectsAreMarkedWhereNobodyStands) {
  AddTrap(7, 7, kTrapHiddenTile, 0);
  AddTrap(2, 2, kTrapHiddenTile, 0);
  // Lies off the map, so the rebuild has to skip it.
  AddTrap(200, 2, kTrapHiddenTile, 0);
  Place(1, kUnitFogPlain, 2, 2);
  RefreshUnitAndFogMaps();
  EXPECT_EQ(HiddenAt(7, 7), kHiddenTileObject);
  // The player standing on this tile suppresses the mark.
  EXPECT_EQ(HiddenAt(2, 2), 0);
}

// The range is the chapter's vision, plus 5 for a thief, plus bits 8-11 of the status. Status
// 0x0F23 adds 15 and its low byte nothing, so 2 + 5 + 15 = 22.
TEST_F(UnitFogTest, VisionRange) {
  struct Case {
    const char* what;
    int fog;
    int character;
    uint16_t status;
    int range;
  };
  const Case cases[] = {
      {"the chapter's vision", 3, kUnitFogPlain, 0, 3},
      {"thieves see 5 further", 3, kThief, 0, 8},
      {"a torch nibble", 3, kUnitFogPlain, 0x0400, 7},
      {"torch and thief", 2, kThief, 0x0F23, 22},
      {"no fog", 0, kUnitFogPlain, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gPlayState.fogVision = static_cast<uint8_t>(c.fog);
    MapUnit* unit = Place(1, c.character, 0, 0);
    unit->status = c.status;
    EXPECT_EQ(UnitVisionRange(unit), c.range);
  }
}

}  // namespace
