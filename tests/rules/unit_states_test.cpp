/*
 * Checks the rules that read or change the state of units on the map: rescue pairs, drop cells,
 * movement costs, the active unit, changes of side, status countdowns, phase starts, counts and
 * item queries. The fixture prepares class and cost tables, a test installs them and then puts
 * units into the global record table, and TestMap supplies grids where the rule looks at the map.
 * Records, grids, play state and action data are globals shared by the cases of a test, so the
 * loops wipe or reset what a previous case may have changed.
 */
#include "rules/unit_states.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "mapplay/map_fade.h"
#include "mapplay/menus/target_candidates.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "tests/harness/rules_fixture.h"

namespace {

using CostTable = std::array<int8_t, rules_rom::kTerrainCount>;

CostTable Costs(int8_t value) {
  CostTable table;
  table.fill(value);
  return table;
}

// A byte grid in the battle map's layout: height + 8 rows of width + 2
// bytes, the handle pointing at the fifth row pointer.
struct UnitStatesTestGrid {
  // Row pointer r addresses byte r * (width + 2), and the handle skips four rows, so Handle()[y]
  // is row y + 4. A 7 x 7 grid has 15 rows of 9 bytes, and rows -4 to 10 can be indexed. The
  // pointers refer to this object's own bytes, so a copy would still point into the original.
  UnitStatesTestGrid(int width, int height, uint8_t value)
      : bytes((height + 8) * (width + 2), value), rows(height + 8) {
    for (int r = 0; r < height + 8; ++r) rows[r] = &bytes[r * (width + 2)];
  }
  uint8_t** Handle() { return rows.data() + 4; }

  std::vector<uint8_t> bytes;
  std::vector<uint8_t*> rows;
};

// The seven grids of a small battle map, installed as the current one.
struct TestMap {
  // Points the global grids at this object's members, so a test keeps the object alive while it
  // calls map rules. All cells start at 0, which means no unit and plain terrain. Put does not
  // write to the unit grid; a test that needs an occupied cell sets it through Unit().
  TestMap(int w, int h)
      : units(w, h, 0),
        terrain(w, h, 0),
        movement(w, h, 0),
        range(w, h, 0),
        fog(w, h, 0),
        hidden(w, h, 0),
        aux(w, h, 0) {
    gBattleMapGrids.width = static_cast<int16_t>(w);
    gBattleMapGrids.height = static_cast<int16_t>(h);
    gBattleMapGrids.UnitMap = units.Handle();
    gBattleMapGrids.TerrainMap = terrain.Handle();
    gBattleMapGrids.MovementMap = movement.Handle();
    gBattleMapGrids.RangeMap = range.Handle();
    gBattleMapGrids.FogMap = fog.Handle();
    gBattleMapGrids.HiddenMap = hidden.Handle();
    gBattleMapGrids.AuxMap = aux.Handle();
  }
  // The global would otherwise keep pointers into the destroyed grids and pass them to the next
  // case or test.
  ~TestMap() { gBattleMapGrids = {}; }
  uint8_t& Unit(int x, int y) { return units.Handle()[y][x]; }
  uint8_t& Terrain(int x, int y) { return terrain.Handle()[y][x]; }
  uint8_t& Movement(int x, int y) { return movement.Handle()[y][x]; }
  uint8_t& Hidden(int x, int y) { return hidden.Handle()[y][x]; }

  UnitStatesTestGrid units, terrain, movement, range, fog, hidden, aux;
};

// Terrain ids of the fixture's cost tables.
constexpr int kUnitStatesPlain = 0;
constexpr int kFree = 1;             // cost 0 for class 1
constexpr int kUnitStatesWall = 2;   // cost -1 everywhere
constexpr int kUnitStatesWater = 3;  // only the drop search and the flier enter it
constexpr int kWeather = 4;          // its cost tells the table apart

constexpr int kFlierClass = 2;

class UnitStatesTest : public RulesTest {
 protected:
  // Leaves rom_.Install() to the tests, because some of them put more sheets, items or texts in
  // place first.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();  // a torch's redraw starts the map fade
    ClassSheet foot = Class(1);
    CostTable clear = Costs(1), weather4 = Costs(1), rain = Costs(1);
    // The three weather tables share these exceptions and differ at kWeather alone, where the cost
    // read back (1, 2 or 3) shows which table was chosen.
    for (CostTable* table : {&clear, &weather4, &rain}) {
      (*table)[kFree] = 0;
      (*table)[kUnitStatesWall] = -1;
      (*table)[kUnitStatesWater] = -1;
    }
    clear[kWeather] = 1;
    weather4[kWeather] = 2;
    rain[kWeather] = 3;
    rom_.AddClassMoveCosts(foot, clear, weather4, rain);
    rom_.PutClass(1, foot);
    ClassSheet flier = Class(kFlierClass);
    CostTable air = Costs(1);
    // Only walls stop the flier, so it can carry a unit over water that the foot class cannot
    // enter.
    air[kUnitStatesWall] = -1;
    rom_.AddClassMoveCosts(flier, air, air, air);
    rom_.PutClass(kFlierClass, flier);
    for (int c = 1; c <= 12; ++c) rom_.PutCharacter(c, Character(c, 1));
    // All terrain but kWeather is barred, and its cost of 9 appears in no other table, so the
    // ballista table cannot be mistaken for a weather table.
    CostTable ballista = Costs(-1);
    ballista[kWeather] = 9;
    rom_.PutFixedCostTable(rules_rom::kBallistaCostTable, ballista);
    // The search crosses water, unlike the foot class. A cell can therefore be reached by the drop
    // search and still be unfit for the carried unit, which is what the placement tests rely on.
    CostTable search = Costs(1);
    search[kUnitStatesWall] = -1;
    rom_.PutFixedCostTable(rules_rom::kDropSearchCostTable, search);
  }

  // Unit `id` of character `character`, at (x, y).
  MapUnit* Put(int id, int character, int x, int y) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->level = 1;
    unit->maxHp = unit->hp = 20;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    return unit;
  }
};

// Every unit in use that names a partner is named back by it, and the
// carrying and carried bits agree with the fields.
void ExpectRescueInvariant() {
  // Starts at 1 because 0 in the rescue field means no partner.
  for (int id = 1; id < kUnitSlotCount; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    // Some ids have no record behind them, and a record without a character is not in use.
    if (!unit || !unit->character) continue;
    SCOPED_TRACE(testing::Message() << "unit " << id);
    const bool linked = unit->rescue != 0;
    EXPECT_EQ(linked, (unit->state & (kUnitCarrying | kUnitCarried)) != 0);
    if (linked) {
      // A fatal assertion leaves this helper only; the calling test goes on with its next
      // statement.
      ASSERT_NE(UnitBySlot(unit->rescue), nullptr);
      EXPECT_EQ(UnitBySlot(unit->rescue)->rescue, id);
    }
  }
}

TEST_F(UnitStatesTest, RescueDropAndTransferKeepThePartnersPairedAndMarkActedOnlyInTheOwnPhase) {
  rom_.Install();
  struct Case {
    const char* name;
    int phase;
    int carriedId;
    bool transfer;
    int takerConBonus;  // the taker's aid is 4 + this; the carried unit's constitution 5
    // True where the phase belongs to the carried unit's side: id 2 in the player phase, id 66 in
    // the other army's phase.
    bool expectActed;
    bool expectCarryable;
  };
  const Case cases[] = {
      {"player dropped in the player phase", kSidePlayer, 2, false, 0, true, false},
      {"player dropped in the enemy phase", kSideEnemy, 2, false, 0, false, false},
      {"other army dropped in the player phase", kSidePlayer, 66, false, 0, false, false},
      {"other army dropped in its own phase", kSideOther, 66, false, 0, true, false},
      {"transfer in the own phase, taker too weak", kSidePlayer, 2, true, 0, true, false},
      {"transfer in another phase, taker strong enough", kSideOther, 2, true, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    // The three units stand on different cells, so a position copied from the wrong unit shows up
    // in the checks.
    MapUnit* rescuer = Put(1, 1, 4, 5);
    MapUnit* carried = Put(c.carriedId, 2, 9, 9);
    MapUnit* taker = Put(3, 3, 5, 5);
    taker->conBonus = static_cast<int8_t>(c.takerConBonus);

    RescueUnit(rescuer, carried);
    // Compares the whole state, so rescuing must not mark the rescuer as having acted.
    EXPECT_EQ(rescuer->state, kUnitCarrying);
    EXPECT_EQ(carried->state, kUnitCarried | kUnitHidden);
    EXPECT_EQ(carried->x, 4);
    EXPECT_EQ(carried->y, 5);
    ExpectRescueInvariant();

    if (c.transfer) {
      // The result only reports whether the taker is strong enough; the passenger changes hands
      // either way. With a bonus of 0 the aid is 4 against a constitution of 5 and the result is
      // false, with a bonus of 1 it is 5 against 5 and the result is true.
      EXPECT_EQ(TransferRescuedUnit(rescuer, taker), c.expectCarryable);
      EXPECT_EQ(rescuer->state & (kUnitCarrying | kUnitCarried), 0u);
      EXPECT_EQ(rescuer->rescue, 0);
      EXPECT_EQ(taker->rescue, carried->id);
      EXPECT_EQ(carried->state & (kUnitCarried | kUnitHidden), kUnitCarried | kUnitHidden);
      // The passenger takes over the taker's column, 5, in place of the rescuer's 4.
      EXPECT_EQ(carried->x, 5);
    } else {
      EXPECT_EQ(DropRescuedUnitAt(rescuer, 7, 8), carried);
      EXPECT_EQ(rescuer->state, 0u);
      EXPECT_EQ(carried->state & (kUnitCarried | kUnitCarrying | kUnitHidden), 0u);
      EXPECT_EQ(carried->x, 7);
      EXPECT_EQ(carried->y, 8);
    }
    EXPECT_EQ((carried->state & kUnitActed) != 0, c.expectActed);
    ExpectRescueInvariant();
  }
}

TEST_F(UnitStatesTest, DroppingWithNobodyCarriedChangesNothing) {
  rom_.Install();
  MapUnit* unit = Put(1, 1, 2, 2);
  unit->state = kUnitActed;
  EXPECT_EQ(DropRescuedUnitAt(unit, 3, 3), nullptr);
  EXPECT_EQ(unit->state, kUnitActed);
  // A transfer without a passenger returns false and must not link the taker to anything.
  EXPECT_FALSE(TransferRescuedUnit(unit, Put(2, 2, 0, 0)));
  EXPECT_EQ(UnitBySlot(2)->rescue, 0);
}

TEST_F(UnitStatesTest, RescuePartnerNameNamesThePartnerOrNobody) {
  CharacterSheet named = Character(4, 1);
  named.nameTextId = 700;
  rom_.PutCharacter(4, named);
  rom_.SetText(700, "Orla");
  // Text 1304 is what the name lookup falls back to when the unit has no partner.
  rom_.SetText(1304, "---");
  rom_.Install();
  MapUnit* unit = Put(1, 1, 0, 0);
  EXPECT_STREQ(RescuePartnerName(unit), "---");
  RescueUnit(unit, Put(2, 4, 0, 0));
  EXPECT_STREQ(RescuePartnerName(unit), "Orla");
}

TEST_F(UnitStatesTest, SyncingMovesTheCarriedUnitAndTheBallista) {
  rom_.Install();
  MapUnit* unit = Put(1, 1, 2, 3);
  MapUnit* carried = Put(2, 2, 0, 0);
  RescueUnit(unit, carried);
  unit->state |= kUnitOnBallista;
  // The entry is an index into gTrapList, so the ballista's trap record is the one that has to
  // move with the unit.
  unit->ballistaEntry = 5;
  unit->x = 6;
  unit->y = 7;
  SyncRescuedPosition(unit);
  EXPECT_EQ(carried->x, 6);
  EXPECT_EQ(carried->y, 7);
  EXPECT_EQ(gTrapList[5].x, 6);
  EXPECT_EQ(gTrapList[5].y, 7);

  // Only what the state names follows.
  unit->state = kUnitOnBallista;
  // The carrying bit is gone, but the test leaves the rescue field as it was. The passenger
  // staying at x 6 while the trap goes to 1 shows that the state bits decide, not the field.
  unit->x = 1;
  SyncRescuedPosition(unit);
  EXPECT_EQ(carried->x, 6);
  EXPECT_EQ(gTrapList[5].x, 1);
}

TEST_F(UnitStatesTest, ACarriedUnitIsPlacedOnTheNearestFreeCellWithTiesToTheLowestRowAndColumn) {
  rom_.Install();
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> units;   // occupied cells
    std::vector<std::pair<int, int>> hidden;  // hidden-enemy cells
    std::vector<std::pair<int, int>> water;   // the carried unit cannot enter
    std::vector<std::pair<int, int>> walls;   // nothing reaches them
    // -5, the value the outputs start with, means that no cell was found and nothing was written.
    int expectX, expectY;
  };
  // The carrier stands on water at (3, 3) of a 7 x 7 map; the active unit at (3, 2).
  const Case cases[] = {
      {"the row above is taken by the active unit", {}, {}, {}, {}, 2, 3},
      {"left taken", {{2, 3}}, {}, {}, {}, 4, 3},
      {"left hidden, right water", {}, {{2, 3}}, {{4, 3}}, {}, 3, 4},
      {"all four neighbours out: the fill passes the active unit", {{2, 3}, {4, 3}}, {}, {{3, 4}}, {}, 3, 1},
      {"walled in: cells the fill does not reach are not taken",
       {},
       {},
       {},
       {{2, 3}, {4, 3}, {3, 4}, {3, 2}},
       -5,
       -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMap map(7, 7);
    WipeAllUnitRecords();
    MapUnit* carrier = Put(1, 1, 3, 3);
    // The carrier must be able to stand on water, while the carried foot unit must not. Otherwise
    // the carrier's own cell would be the nearest one and would win in every case.
    carrier->unitClass = ClassSheetOf(kFlierClass);
    MapUnit* carried = Put(2, 2, 3, 3);
    RescueUnit(carrier, carried);
    MapUnit* active = Put(3, 3, 3, 2);
    SetActiveUnitPointer(active);
    map.Unit(3, 3) = 1;
    map.Unit(3, 2) = 3;
    map.Terrain(3, 3) = kUnitStatesWater;
    // Any id other than 0 makes the cell occupied; no record 9 is needed.
    for (auto [x, y] : c.units) map.Unit(x, y) = 9;
    for (auto [x, y] : c.hidden) map.Hidden(x, y) = kHiddenEnemy;
    for (auto [x, y] : c.water) map.Terrain(x, y) = kUnitStatesWater;
    for (auto [x, y] : c.walls) map.Terrain(x, y) = kUnitStatesWall;
    int x = -5, y = -5;
    PlaceRescuedUnitNearby(carrier, &x, &y);
    EXPECT_EQ(x, c.expectX);
    EXPECT_EQ(y, c.expectY);
    EXPECT_EQ(map.Unit(3, 2), 0) << "the active unit's cell is cleared afterwards";
    // Both cells were given unit ids above, and the placement itself leaves them empty.
    EXPECT_EQ(map.Unit(3, 3), 0);
    EXPECT_EQ(map.Movement(3, 3), 0) << "the fill starts at the carrier";
  }
}

TEST_F(UnitStatesTest, ACarrierOnEnterableGroundDropsOntoItsOwnCell) {
  rom_.Install();
  TestMap map(5, 5);
  MapUnit* carrier = Put(1, 1, 2, 2);
  RescueUnit(carrier, Put(2, 2, 2, 2));
  // The carrier's own id is on the cell, yet it does not count as occupied.
  map.Unit(2, 2) = 1;
  int x = -1, y = -1;
  PlaceRescuedUnitNearby(carrier, &x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
}

TEST_F(UnitStatesTest, WithNoFreeCellTheOutputsKeepTheirValues) {
  rom_.Install();
  TestMap map(3, 3);
  for (int y = 0; y < 3; ++y) {
    // The drop search can reach all of these cells, but the foot unit can enter none. This is the
    // opposite of the walled-in case, where cells were enterable but not reached.
    for (int x = 0; x < 3; ++x) map.Terrain(x, y) = kUnitStatesWater;
  }
  MapUnit* carrier = Put(1, 1, 1, 1);
  carrier->unitClass = ClassSheetOf(kFlierClass);
  RescueUnit(carrier, Put(2, 2, 1, 1));
  SetActiveUnitPointer(carrier);
  // Two different values that lie off the map, so an output written by mistake is noticed.
  int x = 41, y = 42;
  PlaceRescuedUnitNearby(carrier, &x, &y);
  EXPECT_EQ(x, 41);
  EXPECT_EQ(y, 42);
}

TEST_F(UnitStatesTest, MovementCostTablesFollowTheWeatherAndTheBallista) {
  rom_.Install();
  MapUnit* unit = Put(1, 1, 0, 0);
  struct Case {
    int weather;
    bool ballista;
    int expectCost;
  };
  // Weathers 1 and 2 both use the rain table and 4 has its own; the other values tried here use
  // the clear one. On a ballista the weather no longer matters: 4 and 0 both give 9.
  const Case cases[] = {{0, false, 1}, {1, false, 3}, {2, false, 3}, {3, false, 1}, {4, false, 2},
                        {5, false, 1}, {7, false, 1}, {4, true, 9},  {0, true, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weather " << c.weather << (c.ballista ? ", on a ballista" : ""));
    gPlayState.weather = static_cast<uint8_t>(c.weather);
    unit->state = c.ballista ? kUnitOnBallista : 0;
    const int8_t* table = UnitMoveCostTable(unit);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[kWeather], c.expectCost);
    EXPECT_EQ(table[kUnitStatesPlain], c.ballista ? -1 : 1);
  }
}

// Cost 0 is refused by the terrain test but accepted by the still-moving
// test and walked by the flood fill; -1 stops all three.
TEST_F(UnitStatesTest, CostZeroIsEnterableOnlyForTheStillMovingTestAndTheFill) {
  rom_.Install();
  TestMap map(3, 1);
  MapUnit* unit = Put(1, 1, 0, 0);
  SetActiveUnitPointer(unit);
  // With nothing left, a cost of 0 still fits and a cost of 1 does not. The wall's -1 is also
  // below the remaining 0, so the still-moving test has to reject negative costs separately.
  gActionData.movementSpent = static_cast<uint8_t>(unit->unitClass->movement);  // nothing left

  struct Case {
    int terrain;
    bool enter, stillMove, filled;
  };
  const Case cases[] = {{kFree, false, true, true},
                        {kUnitStatesWall, false, false, false},
                        {kUnitStatesPlain, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "terrain " << c.terrain);
    map.Terrain(1, 0) = static_cast<uint8_t>(c.terrain);
    EXPECT_EQ(CanUnitEnterTerrain(unit, c.terrain), c.enter);
    EXPECT_EQ(CanActiveUnitStillMove(), c.stillMove);
    GenerateMovementMapFromTile(0, 0, UnitMoveCostTable(unit));
    // 0xFF marks a cell the fill did not reach. The wall row follows one in which the same cell
    // was reached, so the fill must also reset the grid.
    EXPECT_EQ(map.Movement(1, 0) != 0xFF, c.filled);
  }
}

TEST_F(UnitStatesTest, StillMovingLooksAtTheFourNeighboursWithinTheRemainingMovement) {
  rom_.Install();
  struct Case {
    const char* name;
    int x, y;  // the unit on a 3 x 3 map of weather-4 terrain (cost 2 in weather 4)
    int moveBonus;
    int spent;
    std::vector<std::pair<int, int>> enemies;
    std::vector<std::pair<int, int>> allies;
    bool expect;
  };
  // Class movement 5.
  const Case cases[] = {
      {"room left", 1, 1, 0, 3, {}, {}, true},
      {"one short", 1, 1, 0, 4, {}, {}, false},
      {"the move bonus adds", 1, 1, 1, 4, {}, {}, true},
      {"enemies all round", 1, 1, 0, 0, {{0, 1}, {1, 0}, {2, 1}, {1, 2}}, {}, false},
      {"an ally can be passed", 1, 1, 0, 0, {{0, 1}, {1, 0}, {2, 1}}, {{1, 2}}, true},
      {"in a corner, both neighbours held", 0, 0, 0, 0, {{1, 0}, {0, 1}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMap map(3, 3);
    gPlayState.weather = 4;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) map.Terrain(x, y) = kWeather;
    }
    WipeAllUnitRecords();
    MapUnit* unit = Put(1, 1, c.x, c.y);
    unit->moveBonus = static_cast<int8_t>(c.moveBonus);
    SetActiveUnitPointer(unit);
    gActionData.movementSpent = static_cast<uint8_t>(c.spent);
    // 0x81 is id 129, an enemy record, and 0x45 below is id 69, of the other army, which a player
    // unit may pass.
    for (auto [x, y] : c.enemies) map.Unit(x, y) = 0x81;
    for (auto [x, y] : c.allies) map.Unit(x, y) = 0x45;
    EXPECT_EQ(CanActiveUnitStillMove(), c.expect);
  }
}

TEST_F(UnitStatesTest, BecomingTheActiveUnitResetsTheMoveRecords) {
  rom_.Install();
  TestMap map(8, 8);
  MapUnit* unit = Put(7, 1, 4, 6);
  map.Unit(4, 6) = 7;
  struct Case {
    const char* name;
    void (*call)(MapUnit*);
    bool resetsSubjectAndTrade;
  };
  // Both calls make the unit active, record its origin, hide it and clear its cell. Lifting
  // differs in keeping the action's subject, the movement already spent and the preset trade slot.
  const Case cases[] = {{"set active", SetActiveUnit, true}, {"lifted", LiftUnitForMove, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These starting values differ from the reset ones, so a field that is left alone can be told
    // from one that is reset.
    gActionData.subject = 99;
    gActionData.movementSpent = 3;
    gActionData.actionId = 5;
    gMapScreenState.doneThisTurn = 1;
    gMapScreenState.TradePresetSlot = 2;
    gMoveOrigin = {};
    // The previous call hid the unit and emptied its cell, so both are restored before the next
    // one.
    unit->state = 0;
    map.Unit(4, 6) = 7;
    c.call(unit);
    EXPECT_EQ(ActiveUnit(), unit);
    EXPECT_EQ(gMoveOrigin.unitId, 7);
    EXPECT_EQ(gMoveOrigin.x, 4);
    EXPECT_EQ(gMoveOrigin.y, 6);
    EXPECT_EQ(gActionData.actionId, 0);
    EXPECT_EQ(gMapScreenState.doneThisTurn, 0);
    EXPECT_EQ(gActionData.subject, c.resetsSubjectAndTrade ? 7 : 99);
    EXPECT_EQ(gActionData.movementSpent, c.resetsSubjectAndTrade ? 0 : 3);
    EXPECT_EQ(gMapScreenState.TradePresetSlot, c.resetsSubjectAndTrade ? 255 : 2);
    EXPECT_EQ(unit->state, kUnitHidden);
    EXPECT_EQ(map.Unit(4, 6), 0);
  }
}

TEST_F(UnitStatesTest, MovingTheActiveUnitShowsItWhileItLivesAndCarriesItsPassenger) {
  rom_.Install();
  struct Case {
    int hp;
    bool expectHidden;
  };
  // 30 is above the maximum of 20 and must come down to it; 0 stands for a unit that died during
  // its action.
  for (const Case& c : {Case{30, false}, Case{0, true}}) {
    SCOPED_TRACE(testing::Message() << "hp " << c.hp);
    WipeAllUnitRecords();
    MapUnit* unit = Put(1, 1, 1, 1);
    MapUnit* carried = Put(2, 2, 1, 1);
    RescueUnit(unit, carried);
    unit->hp = static_cast<int8_t>(c.hp);
    // This hides the unit. The move below has to show it again, which it does only while HP
    // remain.
    SetActiveUnit(unit);
    MoveActiveUnitTo(5, 6);
    EXPECT_EQ(unit->x, 5);
    EXPECT_EQ(unit->y, 6);
    EXPECT_EQ(unit->hp, c.hp > 20 ? 20 : c.hp) << "HP clamped to the maximum";
    EXPECT_NE(unit->state & kUnitActed, 0u);
    EXPECT_EQ((unit->state & kUnitHidden) != 0, c.expectHidden);
    EXPECT_EQ(carried->x, 5);
    EXPECT_EQ(carried->y, 6);
  }
}

TEST_F(UnitStatesTest, CopyingToAnotherSideMovesTheRecordAndItsLinks) {
  rom_.Install();
  struct Case {
    const char* name;
    int fromId;
    int base;
    int level;
    bool active;
    int expectId;
    int expectExp;
  };
  // Player ids 1 and 2 and enemy id 129 are taken.
  const Case cases[] = {
      {"enemy joins the player, exp starts", 130, kSidePlayer, 5, true, 3, 0},
      {"level 20 keeps no exp", 130, kSidePlayer, 20, false, 3, 255},
      {"player goes to the enemy", 1, kSideEnemy, 5, true, 130, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    Put(1, 1, 0, 0);
    Put(2, 2, 0, 0);
    Put(129, 3, 0, 0);
    // Id 1 already has a character from the lines above and is used as it stands; the enemy at 130
    // has to be put there first.
    MapUnit* unit = UnitBySlot(c.fromId)->character ? UnitBySlot(c.fromId) : Put(c.fromId, 4, 3, 4);
    unit->exp = 255;
    unit->level = static_cast<int8_t>(c.level);
    unit->state = kUnitDefinitionFlag | kUnitCarrying;
    MapUnit* passenger = Put(70, 5, 3, 4);
    passenger->state = kUnitCarried | kUnitHidden;
    // The pair is linked by hand across two sides. After the copy the passenger has to name the
    // new id, since the old record is empty.
    passenger->rescue = unit->id;
    unit->rescue = 70;
    const CharacterSheet* character = unit->character;
    // Without the active flag, unit 2 is active and must remain so; with it, the active pointer
    // has to follow the unit to its new record.
    SetActiveUnitPointer(c.active ? unit : UnitBySlot(2));

    MapUnit* moved = CopyUnitToFreeSlot(unit, c.base);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->id, c.expectId);
    EXPECT_EQ(moved, UnitBySlot(c.expectId));
    EXPECT_EQ(moved->character, character);
    EXPECT_EQ(moved->exp, c.expectExp);
    EXPECT_EQ(moved->state, kUnitCarrying) << "the definition flag is dropped";
    EXPECT_EQ(unit->character, nullptr);
    // The old record loses its character but keeps its id, so the slot can be used again.
    EXPECT_EQ(unit->id, c.fromId);
    EXPECT_EQ(passenger->rescue, c.expectId);
    EXPECT_EQ(ActiveUnit(), c.active ? moved : UnitBySlot(2));
  }
}

TEST_F(UnitStatesTest, CopyingToAFullSideDoesNothing) {
  rom_.Install();
  for (int id = kSideOther + 1; id <= kSideOther + kOtherRecordCount; ++id) Put(id, 1, 0, 0);
  MapUnit* unit = Put(5, 2, 0, 0);
  EXPECT_FALSE(HasFreeUnitSlotAfter(kSideOther));
  // A null result leaves the source record in place, so the unit is not lost when the side is
  // full.
  EXPECT_EQ(CopyUnitToFreeSlot(unit, kSideOther), nullptr);
  EXPECT_EQ(unit->character, CharacterSheetOf(2));
}

TEST_F(UnitStatesTest, StatusesTickForTheMovingSideOnly) {
  rom_.Install();
  struct Case {
    const char* name;
    int id;
    uint32_t state;
    // Four nibbles, from the top: barrier, torch, turns left, kind of status. 0x3311 ticks to
    // 0x2201: barrier 3 to 2, torch 3 to 2, turns 1 to 0, while the kind stays 1.
    uint16_t status;
    uint16_t expectStatus;
    // Set when the turns run out in this tick. The kind is still in the status then, and the unit
    // is listed as a candidate with its position.
    bool expectCandidate;
    // Follows the torch nibble alone; barrier and turns can count down without a redraw.
    bool expectRedraw;
  };
  const Case cases[] = {
      {"barrier wears off", 1, 0, 0x3000, 0x2000, false, false},
      {"torch burns down", 1, 0, 0x0200, 0x0100, false, true},
      {"a status with turns left", 1, 0, 0x0021, 0x0011, false, false},
      {"a status that ends", 1, 0, 0x0011, 0x0001, true, false},
      {"every nibble at once", 1, 0, 0x3311, 0x2201, true, true},
      {"kind 10 never counts down", 1, 0, 0x003A, 0x003A, false, false},
      {"kind 10 still loses its torch", 1, 0, 0x013A, 0x003A, false, true},
      {"dead", 1, kUnitDead, 0x3311, 0x3311, false, false},
      {"not deployed", 1, kUnitUndeployed, 0x3311, 0x3311, false, false},
      {"carried", 1, kUnitCarried, 0x3311, 0x3311, false, false},
      {"gone", 1, kUnitGone, 0x3311, 0x3311, false, false},
      {"carrying still ticks", 1, kUnitCarrying | kUnitActed, 0x0011, 0x0001, true, false},
      {"another side", 130, 0, 0x3311, 0x3311, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    gPlayState.phase = kSidePlayer;
    MapUnit* unit = Put(c.id, 1, 6, 7);
    unit->state = c.state;
    unit->status = c.status;
    AddTargetCandidate(1, 1, 1, 1);  // the tick starts a new list
    EXPECT_EQ(TickUnitStatuses(), c.expectRedraw);
    EXPECT_EQ(unit->status, c.expectStatus);
    // Fatal, because the checks below read entry 0 of the list.
    ASSERT_EQ(CountTargetCandidates(), c.expectCandidate ? 1 : 0);
    if (c.expectCandidate) {
      const TargetCandidate* candidate = GetTargetCandidate(0);
      EXPECT_EQ(candidate->x, 6);
      EXPECT_EQ(candidate->y, 7);
      EXPECT_EQ(candidate->unitId, c.id);
      EXPECT_EQ(candidate->extra, 0);
    }
  }
}

TEST_F(UnitStatesTest, ATorchRedrawsTheMapOnEachOfItsSidesPhaseStarts) {
  rom_.Install();
  MapUnit* unit = Put(65, 1, 0, 0);
  Put(1, 2, 0, 0)->status = 0x0300;  // another side's torch is not touched
  unit->status = 0x0300;
  gPlayState.phase = kSideOther;
  // The torch goes from 3 to 2, 1 and 0, and the tick that puts it out still asks for a redraw.
  // The fourth tick finds nothing to count and returns false.
  for (int left = 2; left >= 0; --left) {
    SCOPED_TRACE(left);
    EXPECT_TRUE(TickUnitStatuses());
    EXPECT_EQ(unit->status >> 8, left);
  }
  EXPECT_FALSE(TickUnitStatuses());
  EXPECT_EQ(UnitBySlot(1)->status, 0x0300);

  // The old picture goes to BG2 before the grids change, the new one to BG3
  // after; the fade blends between them and the sprites follow.
  void (*const expected[])() = {RenderMapBg2, RefreshUnitAndFogMaps, RenderMapBg3, StartLockedMapFade,
                                RefreshUnitSprites};
  // The steps are compared by position, so the expected list needs one entry for each step of the
  // table.
  for (int n = 0; n < kTorchRedrawStepCount; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(kTorchRedrawSteps[n], expected[n]);
  }
}

TEST_F(UnitStatesTest, SealingEnemiesReachTenCells) {
  CharacterSheet sealer = Character(10, 1);
  sealer.abilities = kAbilitySealsMagic;
  rom_.PutCharacter(10, sealer);
  rom_.Install();
  struct Case {
    const char* name;
    int enemyId;
    int character;
    int dx, dy;
    int status;
    bool expect;
  };
  // Distance is the sum of the column and row differences: 6 + 4 = 10 is within reach, 6 + 5 = 11
  // is not. The last row has no sealer at all; the unit's own status is enough, wherever the enemy
  // stands.
  const Case cases[] = {
      {"ten cells away", 130, 10, 6, 4, 0, true},
      {"eleven cells away", 130, 10, 6, 5, 0, false},
      {"eleven cells in a line", 130, 10, 0, 11, 0, false},
      {"an enemy without the ability", 130, 1, 1, 0, 0, false},
      {"an other-army sealer", 70, 10, 1, 0, 0, false},
      {"the sealing status", 130, 1, 20, 0, kStatusSilence, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MapUnit* unit = Put(1, 1, 12, 12);
    unit->status = static_cast<uint16_t>(c.status);
    Put(c.enemyId, c.character, 12 + c.dx, 12 - c.dy);
    EXPECT_EQ(IsUnitSealed(unit), c.expect);
  }
}

TEST_F(UnitStatesTest, PhaseStartsClearTheMovingSidesTurnBits) {
  rom_.Install();
  for (int phase : {kSidePlayer, kSideEnemy}) {
    SCOPED_TRACE(phase);
    WipeAllUnitRecords();
    gPlayState.phase = static_cast<uint8_t>(phase);
    MapUnit* player = Put(1, 1, 0, 0);
    MapUnit* enemy = Put(129, 2, 0, 0);
    // 0x442 holds the bits that end with the turn. The carrying bit and 0x100 are set as well, to
    // show that they survive.
    player->state = enemy->state = 0x442 | kUnitCarrying | 0x100;
    // Clears the turn bits, but only for units of the side whose phase it is.
    MarkDeployedCharactersForRecords();
    const MapUnit* moving = phase == kSidePlayer ? player : enemy;
    const MapUnit* waiting = phase == kSidePlayer ? enemy : player;
    EXPECT_EQ(moving->state, kUnitCarrying | 0x100u);
    EXPECT_EQ(waiting->state, 0x442 | kUnitCarrying | 0x100u);
  }
}

TEST_F(UnitStatesTest, ClearingTheHiddenBitStopsBeforeTheFourthSide) {
  rom_.Install();
  // The call removes 0x100 and must leave bit 0x1 alone. Id 193 belongs to the fourth side, which
  // it does not visit.
  for (int id : {1, 65, 129, 178, 193}) Put(id, 1, 0, 0)->state = 0x101;
  ClearAllUnitsHiddenBit();
  for (int id : {1, 65, 129, 178}) EXPECT_EQ(UnitBySlot(id)->state, 0x1u) << id;
  EXPECT_EQ(UnitBySlot(193)->state, 0x101u);
}

TEST_F(UnitStatesTest, ResettingPlayerStatesUnpairsAndClearsStatuses) {
  rom_.Install();
  MapUnit* unit = Put(1, 1, 0, 0);
  RescueUnit(unit, Put(2, 2, 0, 0));
  unit->state |= kUnitActed | kUnitDead;
  unit->status = 0x4325;
  MapUnit* enemy = Put(129, 3, 0, 0);
  enemy->state = kUnitActed;
  ResetPlayerUnitStates();
  EXPECT_EQ(unit->state, kUnitDead);
  // The partner loses its carried bit but keeps the hidden bit that the rescue gave it.
  EXPECT_EQ(UnitBySlot(2)->state, kUnitHidden);
  EXPECT_EQ(unit->rescue, 0);
  EXPECT_EQ(UnitBySlot(2)->rescue, 0);
  // The low byte, with kind and turns, is cleared; the high byte, with barrier and torch, stays.
  EXPECT_EQ(unit->status, 0x4300);
  EXPECT_EQ(enemy->state, kUnitActed);
}

TEST_F(UnitStatesTest, CountsSkipAbsentUnitsAndIdsWithoutRecords) {
  rom_.Install();
  Put(1, 1, 0, 0);
  Put(2, 1, 0, 0)->state = kUnitDead;
  Put(3, 1, 0, 0)->state = kUnitUndeployed;
  Put(4, 1, 0, 0)->state = kUnitGone;
  Put(5, 1, 0, 0)->state = kUnitCarried | kUnitActed;
  Put(129, 1, 0, 0);
  Put(130, 1, 0, 0)->state = kUnitUndeployed;
  Put(131, 1, 0, 0)->state = kUnitDead;
  Put(65, 1, 0, 0)->state = kUnitGone;
  Put(66, 1, 0, 0)->state = kUnitDead;
  // Units 1 and 5 count: being carried or having acted does not make a player unit unavailable,
  // while dead, undeployed and gone ones are left out.
  EXPECT_EQ(CountAvailablePlayerUnits(), 2);
  // Here 129 and the undeployed 130 count and only the dead 131 is dropped. Among the other army
  // below, 65 counts although it is gone.
  EXPECT_EQ(CountLivingEnemyUnits(), 2);
  EXPECT_EQ(CountLivingOtherUnits(), 1);

  EXPECT_TRUE(HasFreeUnitSlotAfter(kSidePlayer));
  for (int id = 1; id <= kPlayerRecordCount; ++id) Put(id, 1, 0, 0);
  // The search must not take an id without a record for a free slot.
  EXPECT_FALSE(HasFreeUnitSlotAfter(kSidePlayer)) << "id 63 has no record";
  EXPECT_TRUE(HasFreeUnitSlotAfter(kSideFourth));
}

TEST_F(UnitStatesTest, UsabilityCollectsWeaponsAndStaves) {
  rom_.PutItem(1, Item(1, kItemWeapon, 0, 30, 10));
  rom_.PutItem(2, Item(2, kItemStaff, 4, 10, 10));
  ItemSheet hard = Item(3, kItemWeapon, 1, 30, 10);
  hard.requiredRank = 200;
  rom_.PutItem(3, hard);
  rom_.PutItem(4, Item(4, 0, 9, 1, 10));
  rom_.Install();
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    int status;
    int expect;
  };
  // The result is a bit set: 2 for a usable weapon, 4 for a usable staff, 6 for both. In the
  // second row the weapon is in slot 1, behind an item that is neither, so the search cannot stop
  // at the first slot. Sleep takes away the staff bit only, so 6 becomes 2.
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"a weapon", {4, 1}, 0, 2},
      {"a staff", {2}, 0, 4},
      {"both", {1, 2}, 0, 6},
      {"a weapon beyond the rank", {3}, 0, 0},
      {"asleep: no staff", {1, 2}, kStatusSleep, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MapUnit* unit = Put(130, 1, 0, 0);
    for (size_t n = 0; n < c.items.size(); ++n) unit->items[n] = c.items[n];
    unit->status = static_cast<uint16_t>(c.status);
    EXPECT_EQ(UnitWeaponStaffUsability(unit), c.expect);
    // Unit 130 is the only enemy on record here, so the result for the side equals that of the
    // unit.
    EXPECT_EQ(EnemyWeaponStaffUsability(), c.expect);
  }
  // Unit 130 is still there from the last case and contributes 2; this staff adds 4, and the
  // side's result is 6.
  Put(131, 1, 0, 0)->items[0] = 2;
  Put(1, 1, 0, 0)->items[0] = 1;  // a player's weapon does not count for the enemy
  EXPECT_EQ(EnemyWeaponStaffUsability(), 6);
}

TEST_F(UnitStatesTest, UnlockItemsByTerrainAndThievery) {
  CharacterSheet thief = Character(11, 1);
  thief.abilities = kAbilityThief;
  rom_.PutCharacter(11, thief);
  rom_.Install();
  struct Case {
    const char* name;
    int character;
    std::vector<uint16_t> items;
    int terrain;
    int expect;
  };
  // The result is a slot, or -1. Terrain 30 takes kind 106 and terrain 33 takes 105 or 121, with
  // 105 preferred even in a later slot. 106 | 3 << 8 is kind 106 with 3 uses, so the match goes by
  // kind. For a thief, 107 comes before the key in slot 0; without it the key is used.
  const Case cases[] = {
      {"door key", 1, {1, 106 | 3 << 8}, 30, 1},
      {"door key at a chest", 1, {106}, 33, -1},
      {"chest key", 1, {121, 105}, 33, 1},
      {"the other chest key", 1, {1, 121}, 33, 1},
      {"keys elsewhere", 1, {106, 105}, 5, -1},
      {"a thief's lockpick first", 11, {106, 107}, 30, 1},
      {"a thief without a lockpick", 11, {106}, 30, 0},
      {"a lockpick without thievery", 1, {107}, 30, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Put(1, c.character, 0, 0);
    for (size_t n = 0; n < c.items.size(); ++n) unit->items[n] = c.items[n];
    EXPECT_EQ(FindUnlockItemSlot(unit, c.terrain), c.expect);
  }
}

TEST_F(UnitStatesTest, RescueIconsByAbility) {
  // When several bits are set, 0x400 wins over 0x1000, and 0x1000 over 0x800: 0x1C00 gives 129 and
  // 0x1800 gives 130. The order follows neither the highest nor the lowest bit. Other bits, such
  // as 0x200, give -1.
  const std::pair<uint32_t, int> cases[] = {{0, -1},       {0x400, 129},  {0x1000, 130}, {0x800, 131},
                                            {0x1C00, 129}, {0x1800, 130}, {0x200, -1}};
  for (auto [abilities, icon] : cases) EXPECT_EQ(RescueStateIconId(abilities), icon) << std::hex << abilities;
}

}  // namespace
