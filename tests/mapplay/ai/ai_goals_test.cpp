// The computer players' goals: the threat map, the move planner and the
// free tile search of scripted movement.
#include "mapplay/ai/ai_goals.h"

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/unit_ai.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kAiGoalsSword = 1;  // range 1, might 5
constexpr int kBow = 2;           // range 2, might 7
constexpr int kAiGoalsStaff = 3;  // not a weapon
constexpr int kHeavy = 4;         // range 1, might 127

class AiGoalsTest : public AsciiChapterTest {
 protected:
  void Build(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units, int decider) {
    ItemSheet sheet = Item(kAiGoalsSword, kItemWeapon, 0, 40, 0);
    sheet.range = 0x11;
    sheet.might = 5;
    rom_.PutItem(kAiGoalsSword, sheet);
    sheet = Item(kBow, kItemWeapon, 0, 40, 0);
    sheet.range = 0x22;
    sheet.might = 7;
    rom_.PutItem(kBow, sheet);
    rom_.PutItem(kAiGoalsStaff, Item(kAiGoalsStaff, kItemStaff, 4, 10, 0));
    sheet = Item(kHeavy, kItemWeapon, 0, 40, 0);
    sheet.range = 0x11;
    sheet.might = 127;
    rom_.PutItem(kHeavy, sheet);
    BuildChapter(rows, units);
    for (const AsciiUnit& u : units) UnitBySlot(u.id)->power = 5;
    SetActiveUnitPointer(UnitBySlot(decider));
    gAiCurrentUnitId = static_cast<uint8_t>(decider);
    gAiPhase = AiPhaseState{};
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    ClearAiDecision();
  }
};

TEST_F(AiGoalsTest, TheThreatMapSumsTheReachOfTheOtherSide) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<AsciiUnit> units;
    std::vector<std::string> threat;  // digits: threat / 1
  };
  const Case cases[] = {
      // The sword reaches the wall's tile from x 4, never past it; an
      // allied unit adds nothing.
      {"one sword",
       {"p....#..Ae"},
       {{'p', 1, 1, 1, {kAiGoalsSword}},
        {'A', 129, 1, 1, {kAiGoalsSword}},
        {'e', 130, 1, 1, {kAiGoalsSword}}},
       {"5555550000"}},
      // The bow (might 7, the stronger) marks distance 2 only; its own
      // tile is hit from the tiles two away.
      {"the strongest weapon",
       {"p......A"},
       {{'p', 1, 1, 1, {kAiGoalsSword, kBow}}, {'A', 129, 1, 1, {kAiGoalsSword}}},
       {"66666666"}},
      {"no weapon",
       {"p...A"},
       {{'p', 1, 1, 1, {kAiGoalsStaff}}, {'A', 129, 1, 1, {kAiGoalsSword}}},
       {"00000"}},
      {"too far to meet",
       {"p...........A"},
       {{'p', 1, 1, 1, {kAiGoalsSword}}, {'A', 129, 1, 1, {}}},
       {"0000000000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.rows, c.units, 129);
    BuildAiThreatMap();
    EXPECT_EQ(GridRows(gBattleMapGrids.AuxMap), c.threat) << GridText(gBattleMapGrids.AuxMap);
  }
}

TEST_F(AiGoalsTest, ThreatSaturatesAt255) {
  Build({"pq.A"}, {{'p', 1, 1, 1, {kHeavy}}, {'q', 2, 1, 1, {kHeavy}}, {'A', 129, 1, 1, {}}}, 129);
  UnitBySlot(1)->power = 127;
  UnitBySlot(2)->power = 127;
  BuildAiThreatMap();
  // Each adds 127; the two together stop at 255.
  EXPECT_EQ(gBattleMapGrids.AuxMap[0][3], 254);
  Build({"pqr.A"},
        {{'p', 1, 1, 1, {kHeavy}}, {'q', 2, 1, 1, {kHeavy}}, {'r', 3, 1, 1, {kHeavy}}, {'A', 129, 1, 1, {}}},
        129);
  for (int id : {1, 2, 3}) UnitBySlot(id)->power = 127;
  BuildAiThreatMap();
  EXPECT_EQ(gBattleMapGrids.AuxMap[0][4], 255);
}

// The player summary at a computer phase's start: the far-reach bit is for
// weapons only, and the count of other units near takes those on the map.
TEST_F(AiGoalsTest, ThePlayerSummaryMarksFarWeaponsAndCountsUnitsOnTheMap) {
  constexpr int kFarStaff = 5;
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    bool carriedFoe;  // the foe at 3 is lifted off the unit map
    uint8_t farBit;
    int near;
  };
  const Case cases[] = {
      {"a bow", {kBow}, false, 0x40, 2},
      {"a staff of range 2", {kFarStaff}, false, 0, 2},
      {"a carried foe", {kAiGoalsSword}, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemSheet staff = Item(kFarStaff, kItemStaff, 4, 10, 0);
    staff.range = 0x22;
    rom_.PutItem(kFarStaff, staff);
    Build({"pA.B"}, {{'p', 1, 1, 1, c.items}, {'A', 129, 1, 1, {}}, {'B', 130, 1, 1, {}}}, 129);
    if (c.carriedFoe) gBattleMapGrids.UnitMap[0][3] = 0;
    UnitBySlot(1)->aiFlags = 0;
    PrepareAiUnits();
    EXPECT_EQ(UnitBySlot(1)->aiFlags & 0x40, c.farBit);
    EXPECT_EQ(UnitBySlot(1)->aiCounter, c.near);
  }
}

TEST_F(AiGoalsTest, EnsureBuildsOncePerDecision) {
  Build({"p..A"}, {{'p', 1, 1, 1, {kAiGoalsSword}}, {'A', 129, 1, 1, {}}}, 129);
  EnsureAiThreatMap();
  EXPECT_EQ(gAiPhase.threatMapReady, 1);
  EXPECT_EQ(gBattleMapGrids.AuxMap[0][3], 5);
  gBattleMapGrids.AuxMap[0][3] = 9;
  EnsureAiThreatMap();
  EXPECT_EQ(gBattleMapGrids.AuxMap[0][3], 9);
}

TEST_F(AiGoalsTest, ThePlannerMovesToTheClosestReachableTile) {
  struct Case {
    const char* name;
    int goalX, goalY;
    int threatLimit;
    bool threatenAll;
    bool recorded;
    int x, y;
  };
  // A at (6, 1) moves 5; the water at (0, 0) is walled in.
  const std::vector<std::string> rows = {
      "~#......",
      "##....A.",
      "........",
  };
  const Case cases[] = {
      {"the goal on its own tile", 6, 1, 0, true, true, 6, 1},
      {"straight towards the goal", 0, 2, 255, false, true, 2, 2},
      // Beyond the flood every tile ties with the own tile at 255.
      {"a goal beyond 124", 0, 0, 255, false, true, 2, 0},
      {"limit 0 with every tile threatened", 0, 2, 0, true, false, 0, 0},
      {"limit 255 accepts every threat", 0, 2, 255, true, true, 2, 2},
      {"a threat equal to the limit is accepted", 0, 2, 3, true, true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(rows, {{'A', 129, 1, 1, {}}}, 129);
    if (c.threatenAll) FillMapGrid(gBattleMapGrids.AuxMap, 3);
    PlanAiMoveToward(c.goalX, c.goalY, kAiDecisionMove, c.threatLimit, false);
    EXPECT_EQ(gAiDecision.decided, c.recorded ? 1 : 0);
    if (!c.recorded) continue;
    EXPECT_EQ(gAiDecision.kind, kAiDecisionMove);
    EXPECT_EQ(gAiDecision.x, c.x);
    EXPECT_EQ(gAiDecision.y, c.y);
  }
}

TEST_F(AiGoalsTest, OverAllPlansThroughImpassableTerrain) {
  // Walking, the goal is out of the flood and the top-left reachable tile
  // wins; over all terrain the water counts one step.
  for (bool overAll : {false, true}) {
    SCOPED_TRACE(overAll ? "over all" : "walking");
    Build({"..~~...", "..~~..A"}, {{'A', 129, 1, 1, {}}}, 129);
    if (overAll) {
      PlanAiMoveTowardOverAll(0, 1, kAiDecisionMove, 255, false);
    } else {
      PlanAiMoveToward(0, 1, kAiDecisionMove, 255, false);
    }
    EXPECT_EQ(gAiDecision.decided, 1);
    EXPECT_EQ(gAiDecision.x, 4);
    EXPECT_EQ(gAiDecision.y, overAll ? 1 : 0);
  }
}

TEST_F(AiGoalsTest, NearestFilteredUnitAndEnemiesNear) {
  Build({"p..A..q.r"}, {{'p', 1, 1, 1, {}}, {'q', 2, 1, 1, {}}, {'r', 3, 1, 1, {}}, {'A', 129, 1, 1, {}}},
        129);
  int x = -1;
  int y = -1;
  // p and q both lie 3 away; ties go to the later tile in scan order.
  ASSERT_TRUE(AiFindNearestFiltered([](const MapUnit* unit) { return unit->id < 0x80; }, &x, &y));
  EXPECT_EQ(x, 0);
  ASSERT_TRUE(AiFindNearestFiltered([](const MapUnit* unit) { return unit->id == 3; }, &x, &y));
  EXPECT_EQ(x, 8);
  EXPECT_FALSE(AiFindNearestFiltered([](const MapUnit* unit) { return unit->id == 129; }, &x, &y));
  EXPECT_EQ(AiCountEnemiesNear(3, 0), 2);
  EXPECT_EQ(AiCountEnemiesNear(8, 0), 1);
}

TEST_F(AiGoalsTest, TheFreeTileSearch) {
  struct Case {
    const char* name;
    int x, y;
    bool found;
    int freeX, freeY;
  };
  const Case cases[] = {
      {"a free tile", 3, 3, true, 3, 3},
      {"an occupied tile", 2, 2, true, 2, 3},
      // Two tiles one step away: the later in scan order, the left one.
      {"a tie", 2, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"#####", "#.a.#", "#~b~#", "#...#"}, {{'a', 1}, {'b', 2}}, 1);
    // A free tile is answered without a flood.
    FillMapGrid(gBattleMapGrids.RangeMap, 77);
    int x = -1;
    int y = -1;
    EXPECT_EQ(FindNearestFreeTileForUnit(UnitBySlot(1), c.x, c.y, &x, &y), c.found);
    EXPECT_EQ(x, c.freeX);
    EXPECT_EQ(y, c.freeY);
    if (c.x == c.freeX && c.y == c.freeY) {
      EXPECT_EQ(gBattleMapGrids.RangeMap[0][0], 77);
    }
  }
}

}  // namespace

namespace {

constexpr int kRaider = 2;  // walks plain, villages and chests
constexpr int kVillage = 3;
constexpr int kChest = 33;
constexpr int kChestKey = 105;

class AiRaidTest : public AiGoalsTest {
 protected:
  void BuildRaid(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units,
                 std::initializer_list<std::pair<int, int>> villages,
                 std::initializer_list<std::pair<int, int>> chests) {
    std::array<int8_t, rules_rom::kTerrainCount> costs = FootCosts();
    costs[kVillage] = costs[kChest] = 1;
    PutWalkingClass(kRaider, 5, costs);
    rom_.PutItem(kChestKey, Item(kChestKey, 0, 0, 1, 0));
    Build(rows, units, 129);
    for (const auto& [x, y] : villages) gBattleMapGrids.TerrainMap[y][x] = kVillage;
    for (const auto& [x, y] : chests) gBattleMapGrids.TerrainMap[y][x] = kChest;
  }
};

TEST_F(AiRaidTest, RaidTilesTakeChestsOnlyWithAKey) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    int x;
    int keySlot;
    bool exitBit;
  };
  const Case cases[] = {
      {"no key: the village", {}, 0, 0, false},
      {"a key: the nearer chest", {kAiGoalsSword, kChestKey}, 2, 1, false},
      {"a full inventory turns to the exits",
       {kAiGoalsSword, kAiGoalsSword, kAiGoalsSword, kAiGoalsSword, kChestKey},
       0,
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildRaid({"....A"}, {{'A', 129, kRaider, 1, c.items}}, {{0, 0}}, {{2, 0}});
    int x = -1;
    int y = -1;
    int slot = -1;
    ASSERT_TRUE(AiFindRaidTile(&x, &y, &slot));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(slot, c.keySlot);
    EXPECT_EQ((UnitBySlot(129)->aiFlags & 0x8) != 0, c.exitBit);
    EXPECT_TRUE(AiIsRaidTile(0, 0));
    EXPECT_EQ(AiIsRaidTile(2, 0), c.keySlot != 0);
    EXPECT_FALSE(AiIsRaidTile(1, 0));
  }
}

TEST_F(AiRaidTest, AnOccupiedVillageIsTakenOnlyWhenNoOtherIs) {
  // The player unit on the near village shuts it to the first search; the
  // far one is taken while one is free.
  int x = -1;
  int y = -1;
  int slot = -1;
  BuildRaid({"..p.A", "....."}, {{'p', 1}, {'A', 129, kRaider, 1, {}}}, {{0, 0}, {2, 0}}, {});
  ASSERT_TRUE(AiFindRaidTile(&x, &y, &slot));
  EXPECT_EQ(x, 0);
  BuildRaid({"..p.A", "....."}, {{'p', 1}, {'A', 129, kRaider, 1, {}}}, {{2, 0}}, {});
  ASSERT_TRUE(AiFindRaidTile(&x, &y, &slot));
  EXPECT_EQ(x, 2);
}

TEST_F(AiGoalsTest, TheCharacterGoalIsTheLastUnitInReach) {
  struct Case {
    const char* name;
    uint32_t nearState;
    bool found;
    int x;
    int result;
  };
  // Two units of character 1: id 1 at x 1, id 2 at x 5 (farther); id 3
  // at x 11 lies out of the flood.
  const Case cases[] = {
      {"the last in slot order, not the nearest", 0, true, 5, 0},
      {"a dead one ends the search", kUnitDead, false, -1, 1},
      {"a carried one is taken and noted", kUnitCarried, true, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rom_.PutCharacter(2, Character(2, kFootClass));
    Build({".a...b.A...c"}, {{'a', 1}, {'b', 2}, {'A', 129, 1, 1, {}}, {'c', 3}}, 129);
    UnitBySlot(129)->character = CharacterSheetOf(2);
    gBattleMapGrids.TerrainMap[0][9] = ascii_terrain::kWall;
    UnitBySlot(1)->state |= c.nearState;
    int x = -1;
    int y = -1;
    EXPECT_EQ(AiFindCharacterGoal(1, &x, &y), c.found);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(gAiPhase.result[0], c.result);
  }
}

}  // namespace
