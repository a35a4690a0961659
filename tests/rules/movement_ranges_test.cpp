/*
 * Runs the movement fill and the painting of reach on small maps drawn as text, then compares the
 * grids with results worked out by hand. The usual order is: build the chapter, fill the movement
 * map, clear the aux and range maps, lift the unit off the unit map, paint. Painting and path
 * building read the costs the fill left behind, and several checks read whichever grid is the
 * working map at that moment. Other tests trace a path against hidden tiles and run the danger
 * display, which does its own fills.
 */
#include "rules/movement_ranges.h"

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "rules/action_data.h"
#include "rules/flood_fill.h"
#include "rules/items.h"
#include "rules/traps.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kMovementRangesSword = 1;  // range 1-1
constexpr int kSpear = 2;                // range 1-2
constexpr int kLongBow = 3;              // range 1-4
constexpr int kSiege = 4;                // range 3-15
constexpr int kHealStaff = 5;            // range 1-1
constexpr int kFarStaff = 6;             // range 0: the unit's staff range

uint16_t MovementRangesHeld(int kind) { return static_cast<uint16_t>(0x1E00 | kind); }

class MovementRangesTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutRangedItem(kMovementRangesSword, kItemWeapon, 0x11);
    PutRangedItem(kSpear, kItemWeapon, 0x12);
    PutRangedItem(kLongBow, kItemWeapon, 0x14);
    PutRangedItem(kSiege, kItemWeapon, 0x3F);
    PutRangedItem(kHealStaff, kItemStaff, 0x11);
    PutRangedItem(kFarStaff, kItemStaff, 0x10);
  }

  // The range byte holds the least distance in its high half and the greatest in its low half:
  // 0x12 is 1 to 2 and 0x3F is 3 to 15. The far staff's 0x10 has a greatest distance of 0, which
  // stands for the unit's own staff range.
  void PutRangedItem(int kind, uint32_t attributes, int range) {
    ItemSheet sheet = Item(kind, attributes, 0, 30, 10);
    sheet.range = static_cast<uint8_t>(range);
    rom_.PutItem(kind, sheet);
  }

  // The tiles of the working map holding `value`, as distances from (x, y).
  static std::set<int> DistancesHolding(int x, int y, int value) {
    // Reads the working map, not a named grid, so the caller must know which one the last call
    // left selected. One matching tile is enough to enter a distance, so a ring with gaps gives
    // the same set as a whole one.
    std::set<int> distances;
    for (int ty = 0; ty < gBattleMapGrids.height; ++ty) {
      for (int tx = 0; tx < gBattleMapGrids.width; ++tx) {
        if (WorkingMap()[ty][tx] == value) distances.insert(std::abs(tx - x) + std::abs(ty - y));
      }
    }
    return distances;
  }

  static std::vector<std::string> OpenRows(int width, int height, int ux, int uy) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    rows[static_cast<size_t>(uy)][static_cast<size_t>(ux)] = 'A';
    return rows;
  }
};

// Fills: who passes whom, limits and the driver that ignores units.
TEST_F(MovementRangesTest, FillsPassTheirOwnSideAndStopAtEnemies) {
  // In the expected rows a digit is the cost to reach the tile and a dot is a tile the fill did
  // not reach.
  struct Case {
    const char* name;
    int moverId;
    std::vector<std::string> map;
    int limit;  // -1: the class's move
    bool ignoreUnits;
    std::vector<std::string> expected;
  };
  // With the class's move of 5, the last case spends 2 on the forest and 3 on the mountain, so
  // costs run 0, 2, 5 and the plain tile behind would need 6. In the first, B at column 2 is
  // walked through but the enemy at column 4 ends the fill after cost 3.
  const Case cases[] = {
      {"player passes own and other-army units, not enemies",
       0x01,
       {"A.B.C.", "######"},
       -1,
       false,
       {"0123..", "......"}},
      {"an enemy is stopped by players and the other army",
       0x81,
       {"A.B.C.", "######"},
       -1,
       false,
       {"01....", "......"}},
      {"limit 0 keeps only the start tile", 0x01, {"A.B.C.", "######"}, 0, false, {"0.....", "......"}},
      {"forest and mountain costs", 0x01, {"Afm..", "#####"}, -1, false, {"025..", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // B is the player's second unit (id 2) or the other army (0x41); C is an enemy.
    const int second = c.moverId == 0x01 ? 0x41 : 0x02;
    BuildChapter(c.map, {{'A', c.moverId}, {'B', second}, {'C', c.moverId == 0x01 ? 0x81 : 0x01}});
    const MapUnit* mover = UnitBySlot(c.moverId);
    if (c.limit < 0) {
      GenerateUnitMovementMap(mover);
    } else {
      GenerateUnitMovementMapWithValue(mover, c.limit);
    }
    EXPECT_EQ(GridRows(gBattleMapGrids.MovementMap), c.expected) << GridText(gBattleMapGrids.MovementMap);
    // Each fill also selects the movement map and resets the ring value; without the reset, a
    // later MarkMovementBorder would carry on from an earlier numbering.
    EXPECT_EQ(WorkingMap(), gBattleMapGrids.MovementMap);
    EXPECT_EQ(gMoveFillParams.ringValue, kReachableCost);
  }
}

TEST_F(MovementRangesTest, TheIgnoringDriverReaches124ThroughEveryone) {
  // The enemy at column 1 fills the only way east, since the second row is all wall. Cost 63 at
  // the far end therefore proves the fill went through it.
  std::vector<std::string> rows(1, std::string(64, '.'));
  rows[0][0] = 'A';
  rows[0][1] = 'C';
  rows.push_back(std::string(64, '#'));
  BuildChapter(rows, {{'A', 0x01}, {'C', 0x81}});
  GenerateMovementMapIgnoringUnits(UnitBySlot(0x01));
  EXPECT_EQ(gBattleMapGrids.MovementMap[0][1], 1);
  EXPECT_EQ(gBattleMapGrids.MovementMap[0][63], 63);
  // Forest costs 2: a 64-wide row of it reaches 124 and stops there.
  std::vector<std::string> forest(1, "A" + std::string(63, 'f'));
  forest.push_back(std::string(64, '#'));
  BuildChapter(forest, {{'A', 0x01}});
  GenerateMovementMapIgnoringUnits(UnitBySlot(0x01));
  // Column 62 costs 62 * 2 = 124, exactly the limit; column 63 would cost 126 and keeps 0xFF, the
  // mark of an unreached tile.
  EXPECT_EQ(gBattleMapGrids.MovementMap[0][62], 124);
  EXPECT_EQ(gBattleMapGrids.MovementMap[0][63], 0xFF);
}

TEST_F(MovementRangesTest, BorderPassesLeaveTwoRings) {
  BuildChapter({".......", "...A...", "......."}, {{'A', 0x01}});
  struct Case {
    int passes;
    std::vector<std::string> expected;  // x: ring 120, y: ring 121
  };
  // A limit of 1 reaches the centre and its four neighbours. The first pass puts 120 on unreached
  // tiles touching those, the second puts 121 around the 120s, and a third changes nothing
  // although the corners are still free.
  const Case cases[] = {
      {1, {"..x1x..", ".x101x.", "..x1x.."}},
      {2, {".yx1xy.", "yx101xy", ".yx1xy."}},
      {3, {".yx1xy.", "yx101xy", ".yx1xy."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.passes << " passes");
    GenerateUnitMovementMapWithValue(UnitBySlot(0x01), 1);
    for (int i = 0; i < c.passes; ++i) MarkMovementBorder();
    std::vector<std::string> rows;
    for (int y = 0; y < gBattleMapGrids.height; ++y) {
      std::string row;
      for (int x = 0; x < gBattleMapGrids.width; ++x) {
        const int v = gBattleMapGrids.MovementMap[y][x];
        row += v == 120 ? 'x' : v == 121 ? 'y' : v == 0xFF ? '.' : v < 10 ? static_cast<char>('0' + v) : '?';
      }
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.expected) << GridText(gBattleMapGrids.MovementMap);
  }
}

// Painting around one tile: every mask of the table and the staff kind.
TEST_F(MovementRangesTest, RangeKindsPaintTheirDistances) {
  // From the centre tile, 12 steps fit in each direction, so a band reaching 10 is painted whole
  // with unpainted tiles left beyond it.
  BuildChapter(OpenRows(25, 25, 12, 12), {{'A', 0x01}});
  MapUnit* unit = UnitBySlot(0x01);
  const int staff = UnitStaffRange(unit);
  ASSERT_GT(staff, 2);
  std::set<int> staffSet;
  for (int d = 1; d <= staff; ++d) staffSet.insert(d);
  auto band = [](int lo, int hi) {
    std::set<int> s;
    for (int d = lo; d <= hi; ++d) s.insert(d);
    return s;
  };
  struct Case {
    int kind;
    std::set<int> painted;
  };
  // Up to 7 the kinds behave as bits for distances 1, 2 and 3: 5 is 1 and 4, so it paints 1 and 3.
  // From 8 on they have to be looked up whole: 8 alone paints nothing, 9 paints 1 to 4, and 10, 11
  // and 14 are empty.
  const Case cases[] = {
      {1, {1}},
      {2, {2}},
      {3, band(1, 2)},
      {4, {3}},
      {5, {1, 3}},
      {6, band(2, 3)},
      {7, band(1, 3)},
      {8, {}},
      {9, band(1, 4)},
      {10, {}},
      {11, {}},
      {12, band(3, 10)},
      {13,
       [&] {
         std::set<int> s = band(3, 10);
         s.insert(1);
         return s;
       }()},
      {14, {}},
      {15, band(1, 10)},
      {20, {}},
      {32, staffSet},
      {0, {}},
      {33, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    MapAddItemRange(unit, c.kind);
    // Each tile may be painted once. A 2 would mean bands overlapping, and 0xFF a tile taken below
    // zero.
    EXPECT_EQ(DistancesHolding(12, 12, 1), c.painted);
    EXPECT_TRUE(DistancesHolding(12, 12, 2).empty());
    EXPECT_TRUE(DistancesHolding(12, 12, 0xFF).empty());
  }
}

TEST_F(MovementRangesTest, DiamondsClipAtTheMapEdgesAndWrap) {
  BuildChapter({"A..", "...", "..."}, {{'A', 0x01}});
  // Starting from 0xFF makes the byte wrap visible: adding 1 gives 0 on the corner and its two
  // neighbours, the part of the radius 1 diamond that lies on the map.
  FillMapGrid(gBattleMapGrids.RangeMap, 0xFF);
  MapAddInRange(0, 0, 1, 1);
  EXPECT_EQ(GridRows(gBattleMapGrids.RangeMap), (std::vector<std::string>{"00.", "0..", "..."}));
  // Radius 0 touches the centre alone, and adding 255 acts as subtracting 1 in a byte: 0 goes back
  // to 0xFF.
  MapAddInRange(0, 0, 0, 255);
  EXPECT_EQ(GridRows(gBattleMapGrids.RangeMap), (std::vector<std::string>{".0.", "0..", "..."}));
  MapSetInRange(2, 2, 1, 7);
  // A negative radius paints nothing, so the 0xFF in the centre stays.
  MapAddInRange(1, 1, -1, 1);
  EXPECT_EQ(GridRows(gBattleMapGrids.RangeMap), (std::vector<std::string>{".0.", "0.7", ".77"}));
  // A centre far off the map paints nothing and reads nothing.
  MapSetInRange(255, 255, 10, 3);
  EXPECT_EQ(GridRows(gBattleMapGrids.RangeMap), (std::vector<std::string>{".0.", "0.7", ".77"}));
}

// Weapon reach from every reachable tile, with occupied tiles and zones.
TEST_F(MovementRangesTest, ItemRangeShapeFromReachableTiles) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    bool lift;  // the unit lifted off the unit map
    bool zone;  // the aux map marks the right half
    std::vector<std::string> expected;
  };
  // With a limit of 1 the unit at column 1 can stand on columns 0, 1 and 2. Each such tile adds 1
  // to the tiles its weapon strikes, so the lifted sword unit gives 1, 2, 1, 1: column 1 is struck
  // from both 0 and 2. Left on the unit map, its own column no longer paints, and columns 0 and 2
  // lose their hit.
  const Case cases[] = {
      {"sword, unit in place",
       {MovementRangesHeld(kMovementRangesSword)},
       false,
       false,
       {".2.1...", "#######"}},
      {"sword, unit lifted", {MovementRangesHeld(kMovementRangesSword)}, true, false, {"1211...", "#######"}},
      {"spear", {MovementRangesHeld(kSpear)}, true, false, {"22221..", "#######"}},
      {"spear and long bow paint nothing",
       {MovementRangesHeld(kSpear), MovementRangesHeld(kLongBow)},
       true,
       false,
       {".......", "#######"}},
      {"siege weapon alone paints nothing",
       {MovementRangesHeld(kSiege)},
       true,
       false,
       {".......", "#######"}},
      {"zone keeps the far tile from painting",
       {MovementRangesHeld(kMovementRangesSword)},
       true,
       true,
       {"111....", "#######"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter({".A.....", "#######"}, {{'A', 0x01, 1, 1, c.items}});
    const MapUnit* unit = UnitBySlot(0x01);
    GenerateUnitMovementMapWithValue(unit, 1);
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    // A nonzero aux cell bars the tile as a place to strike from, though the unit can still walk
    // there: column 3 loses its hit and column 1 drops to 1.
    if (c.zone) gBattleMapGrids.AuxMap[0][2] = 1;
    // The painter skips tiles with a unit on them, and the mover's own tile is no exception, so it
    // is cleared first.
    if (c.lift) gBattleMapGrids.UnitMap[0][1] = 0;
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    PaintItemRangeShape(unit);
    // The painter leaves the movement map selected, not the range map it wrote.
    EXPECT_EQ(WorkingMap(), gBattleMapGrids.MovementMap);
    std::vector<std::string> rows = GridRows(gBattleMapGrids.RangeMap);
    // Only the row the unit walks on matters; walls print as painted counts too.
    rows[1] = "#######";
    for (char& ch : rows[0]) {
      if (ch == '0') ch = '.';
    }
    std::vector<std::string> expected = c.expected;
    for (char& ch : expected[0]) {
      if (ch == '0') ch = '.';
    }
    EXPECT_EQ(rows[0], expected[0]) << GridText(gBattleMapGrids.RangeMap);
  }
}

TEST_F(MovementRangesTest, BallistaUsersPaintTheReachOfBallistasInTheirArea) {
  struct Case {
    const char* name;
    uint32_t abilities;
    std::string expected;  // row 0 of the range map
  };
  // The unit carries nothing, so the marks come from the ballista at column 2 alone. It holds the
  // 1 to 2 range of the spear and is reached at cost 1, which marks columns 0, 1, 3 and 4.
  const Case cases[] = {
      {"ballista user", kAbilityBallistaUser, "11.11.."},
      {"anyone else", 0, "......."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassSheet sheet = Class(2);
    sheet.abilities = c.abilities;
    rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(2, sheet);
    BuildChapter({".A.....", "#######"}, {{'A', 0x01, 2}});
    AddTrap(2, 0, kTrapBallista, kSpear)->data[3] = 5;  // uses left
    const MapUnit* unit = UnitBySlot(0x01);
    GenerateUnitMovementMapWithValue(unit, 1);
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    PaintItemRangeShape(unit);
    std::string row = GridRows(gBattleMapGrids.RangeMap)[0];
    for (char& ch : row) {
      if (ch == '0') ch = '.';
    }
    EXPECT_EQ(row, c.expected) << GridText(gBattleMapGrids.RangeMap);
  }
}

TEST_F(MovementRangesTest, StaffRangeByKind) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    std::set<int> painted;  // distances from the lone reachable tile
  };
  const Case cases[] = {
      {"adjacent staff", {MovementRangesHeld(kHealStaff)}, {1}},
      {"no staff", {MovementRangesHeld(kMovementRangesSword)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(OpenRows(9, 9, 4, 4), {{'A', 0x01, 1, 1, c.items}});
    const MapUnit* unit = UnitBySlot(0x01);
    // Limit 0 leaves the unit's own tile as the single place to act from, so painted distances can
    // be measured from it.
    GenerateUnitMovementMapWithValue(unit, 0);
    gBattleMapGrids.UnitMap[4][4] = 0;
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    PaintStaffRange(unit);
    // Unlike PaintItemRangeShape, this leaves the range map selected, and DistancesHolding can
    // read it directly.
    EXPECT_EQ(WorkingMap(), gBattleMapGrids.RangeMap);
    EXPECT_EQ(DistancesHolding(4, 4, 1), c.painted);
  }
  // A staff of range 0 reaches the unit's staff range.
  BuildChapter(OpenRows(25, 25, 12, 12), {{'A', 0x01, 1, 1, {MovementRangesHeld(kFarStaff)}}});
  const MapUnit* unit = UnitBySlot(0x01);
  GenerateUnitMovementMapWithValue(unit, 0);
  gBattleMapGrids.UnitMap[12][12] = 0;
  FillMapGrid(gBattleMapGrids.AuxMap, 0);
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  PaintStaffRange(unit);
  // The set is ordered, so its last entry is the farthest painted distance; the check covers that
  // outer edge only.
  EXPECT_EQ(*DistancesHolding(12, 12, 1).rbegin(), UnitStaffRange(unit));
}

TEST_F(MovementRangesTest, SealingZonesMarkAroundFlaggedEnemies) {
  CharacterSheet sealer = Character(2, kFootClass);
  sealer.abilities = 0x4000000;
  rom_.PutCharacter(2, sealer);
  std::vector<std::string> rows(30, std::string(30, '.'));
  rows[0][0] = 'S';
  rows[29][29] = 'E';
  BuildChapter(rows, {{'S', 0x81}, {'E', 0x82}});
  UnitBySlot(0x81)->character = CharacterSheetOf(2);
  FillMapGrid(gBattleMapGrids.AuxMap, 0);
  MarkRangeOfFlaggedEnemies(1);
  // The zone covers the enemy's own tile at distance 0, which the weapon kinds leave out, and ends
  // at 10. E stands 58 steps away, so its zero shows that an unflagged enemy marks nothing.
  EXPECT_EQ(DistancesHolding(0, 0, 1), [] {
    std::set<int> s;
    for (int d = 0; d <= 10; ++d) s.insert(d);
    return s;
  }());
  EXPECT_EQ(gBattleMapGrids.AuxMap[29][29], 0);
}

// Step paths.
TEST_F(MovementRangesTest, PathsFollowTheFillBackToItsStart) {
  // One corridor with a single bend leaves one possible route, so no random tie break can change
  // the result.
  BuildChapter({"#####", "A...#", "###.#", "###.#"}, {{'A', 0x01}});
  GenerateUnitMovementMapWithValue(UnitBySlot(0x01), 10);
  uint8_t out[kMovePathBytes];
  BuildMovementPath(3, 3, out);
  EXPECT_EQ(std::vector<int>(out, out + 6),
            (std::vector<int>{kStepRight, kStepRight, kStepRight, kStepDown, kStepDown, kStepEnd}));
  out[0] = 99;
  BuildMovementPath(0, 1, out);
  EXPECT_EQ(out[0], kStepEnd);
}

TEST_F(MovementRangesTest, EqualRoutesDrawOncePerTie) {
  BuildChapter({"A..", "...", "..."}, {{'A', 0x01}});
  // On open ground (1, 1) costs 2 and both (0, 1) and (1, 0) cost 1, so the way back has two equal
  // choices there. From either, (0, 0) is the only cheaper neighbour.
  GenerateUnitMovementMapWithValue(UnitBySlot(0x01), 10);
  std::set<std::vector<int>> seen;
  for (int seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    SeedRandom(seed);
    // From (1, 1) back to (0, 0): one tie at (1, 1) (left or up), none after.
    RandomState start;
    CaptureRandomState(&start);
    // Drawing once and then rewinding gives the state that exactly one draw leaves, to compare
    // with the path's own use of the generator.
    NextRandom();
    RandomState afterOneDraw;
    CaptureRandomState(&afterOneDraw);
    RestoreRandomState(&start);
    uint8_t out[kMovePathBytes];
    BuildMovementPath(1, 1, out);
    RandomState after;
    CaptureRandomState(&after);
    // All three words must match: an extra or a missing draw would shift the random numbers that
    // follow for everything sharing this generator.
    EXPECT_EQ(after.s0, afterOneDraw.s0);
    EXPECT_EQ(after.s1, afterOneDraw.s1);
    EXPECT_EQ(after.s2, afterOneDraw.s2);
    const std::vector<int> path(out, out + 3);
    EXPECT_TRUE(path == (std::vector<int>{kStepRight, kStepDown, kStepEnd}) ||
                path == (std::vector<int>{kStepDown, kStepRight, kStepEnd}));
    seen.insert(path);
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MovementRangesTest, PathsOver71StepsAreRefused) {
  struct Case {
    int length;
    bool built;
  };
  for (const Case& c : {Case{71, true}, Case{72, false}}) {
    SCOPED_TRACE(testing::Message() << c.length << " steps");
    // A snake of length + 1 tiles on a 3-row map: the corridor turns at the ends.
    std::vector<std::string> rows = {"A" + std::string(36, '.') + std::string(27, '#'),
                                     std::string(36, '#') + "." + std::string(27, '#'), std::string(64, '.')};
    BuildChapter(rows, {{'A', 0x01}});
    GenerateUnitMovementMapWithValue(UnitBySlot(0x01), 120);
    // Steps: 36 right, 2 down, then left along the bottom row.
    const int x = 36 - (c.length - 38);
    // Confirms that the cost equals the step count, which holds because each plain tile costs 1;
    // without it a wrong column could pass as a refusal.
    ASSERT_EQ(gBattleMapGrids.MovementMap[2][x], c.length);
    uint8_t out[kMovePathBytes];
    BuildMovementPath(x, 2, out);
    if (c.built) {
      EXPECT_EQ(out[c.length], kStepEnd);
      EXPECT_EQ(out[c.length - 1], kStepLeft);
    } else {
      // A refusal writes the end marker first, just as a path to the start tile does, so the first
      // byte does not tell the two apart.
      EXPECT_EQ(out[0], kStepEnd);
    }
  }
}

// Walking a path against hidden obstacles.
TEST_F(MovementRangesTest, TracedPathsStopAtHiddenTrapsAndUnseenUnits) {
  struct Case {
    const char* name;
    uint32_t abilities;
    uint8_t hidden;  // at (2, 0)
    std::vector<int> script;
    int destX;
    int actionId;
  };
  // Each of these bits is enough by itself to walk over a trap, and none of them helps against an
  // unseen unit.
  const uint32_t passBits[] = {0x2000000, 0x1000, 0x800, 0x8};
  // The walker plans three steps right from column 0. A trap at column 2 ends the walk on it,
  // after two steps. An unseen unit there ends it at column 1, and the second step becomes a bump.
  // In both, the steps left over turn into end markers and the action changes to 0x1E.
  std::vector<Case> cases = {
      {"clear path", 0, 0, {kStepRight, kStepRight, kStepRight, kStepEnd}, 3, 0},
      {"trap stops the unit on it",
       0,
       kHiddenTileObject,
       {kStepRight, kStepRight, kStepEnd, kStepEnd},
       2,
       0x1E},
      {"unseen unit stops the unit before it",
       0,
       kHiddenEnemy,
       {kStepRight, kStepBump, kStepEnd, kStepEnd},
       1,
       0x1E},
  };
  for (uint32_t bit : passBits) {
    cases.push_back(
        {"trap passed", bit, kHiddenTileObject, {kStepRight, kStepRight, kStepRight, kStepEnd}, 3, 0});
    cases.push_back({"unseen unit bumped anyway",
                     bit,
                     kHiddenEnemy,
                     {kStepRight, kStepBump, kStepEnd, kStepEnd},
                     1,
                     0x1E});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " abilities 0x" << std::hex << c.abilities);
    CharacterSheet walker = Character(3, kFootClass);
    walker.abilities = c.abilities;
    rom_.PutCharacter(3, walker);
    BuildChapter({"A...", "####"}, {{'A', 0x01}});
    MapUnit* unit = UnitBySlot(0x01);
    unit->character = CharacterSheetOf(3);
    gBattleMapGrids.HiddenMap[0][2] = c.hidden;
    // Cleared for each case, since an interrupted one leaves 0x1E and the clear path expects 0.
    gActionData.actionId = 0;
    const uint8_t script[] = {kStepRight, kStepRight, kStepRight, kStepEnd};
    std::copy(std::begin(script), std::end(script), gBattleMapGrids.MoveScriptBuffer);
    TraceMovementPath(unit, 0, 0);
    EXPECT_EQ(std::vector<int>(gBattleMapGrids.MoveScriptBuffer, gBattleMapGrids.MoveScriptBuffer + 4),
              c.script);
    EXPECT_EQ(gActionData.destinationX, c.destX);
    EXPECT_EQ(gActionData.destinationY, 0);
    EXPECT_EQ(gActionData.actionId, c.actionId);
  }
}

// The danger display of the side that is not acting.
TEST_F(MovementRangesTest, DangerDisplayPaintsTheOtherSide) {
  struct Case {
    const char* name;
    int phase;
    bool fog;
    uint32_t enemyState;
    bool staffMode;
    bool enemyPainted;
    bool playerPainted;
  };
  const Case cases[] = {
      {"player phase shows enemies", 0x00, false, 0, false, true, false},
      {"other-army phase shows enemies", 0x40, false, 0, false, true, false},
      {"enemy phase shows players", 0x80, false, 0, false, false, true},
      {"unseen enemy under fog skipped", 0x00, true, 0, false, false, false},
      {"state 0x80 skipped", 0x00, false, 0x80, false, false, false},
      {"staff mode skips units without magic", 0x00, false, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    gPlayState.fogVision = 0;
    BuildChapter({"E..............P", "################"},
                 {{'E', 0x81, 1, 1, {MovementRangesHeld(kMovementRangesSword)}},
                  {'P', 0x01, 1, 1, {MovementRangesHeld(kMovementRangesSword)}}});
    UnitBySlot(0x81)->state = c.enemyState;
    if (c.fog) {
      gPlayState.fogVision = 1;
      FillMapGrid(gBattleMapGrids.FogMap, 0);
    }
    // A stray cost from an earlier fill; the display has to fill for each unit itself and not
    // paint from this tile.
    gBattleMapGrids.MovementMap[0][3] = 77;
    PaintEnemyAttackRanges(c.staffMode);
    // Each unit walks 5 and strikes 1 further, so the reaches never meet;
    // the lifted units are back on the unit map.
    EXPECT_EQ(gBattleMapGrids.UnitMap[0][0], 0x81);
    EXPECT_EQ(gBattleMapGrids.UnitMap[0][15], 0x01);
    EXPECT_EQ(gBattleMapGrids.RangeMap[0][0] != 0, c.enemyPainted) << GridText(gBattleMapGrids.RangeMap);
    EXPECT_EQ(gBattleMapGrids.RangeMap[0][15] != 0, c.playerPainted) << GridText(gBattleMapGrids.RangeMap);
    EXPECT_EQ(gBattleMapGrids.RangeMap[0][7], 0);
    EXPECT_EQ(gBattleMapGrids.RangeMap[0][8], 0);
  }
  gPlayState.phase = 0;
  gPlayState.fogVision = 0;
}

// Weather picks the class's cost table; a ballista rider uses the ballista's.
TEST_F(MovementRangesTest, WeatherAndBallistasChooseTheCostTable) {
  // Copies of the foot costs with forest alone changed, so the costs along a forest row tell which
  // table was read.
  auto forestAt = [](int cost) {
    std::array<int8_t, rules_rom::kTerrainCount> costs = FootCosts();
    costs[ascii_terrain::kForest] = static_cast<int8_t>(cost);
    return costs;
  };
  ClassSheet sheet = Class(2);
  sheet.movement = 5;
  rom_.AddClassMoveCosts(sheet, forestAt(2), forestAt(3), forestAt(4));
  rom_.PutClass(2, sheet);
  std::array<int8_t, rules_rom::kTerrainCount> ballista;
  ballista.fill(-1);
  ballista[ascii_terrain::kForest] = 1;
  rom_.PutFixedCostTable(rules_rom::kBallistaCostTable, ballista);
  struct Case {
    const char* name;
    int weather;
    bool onBallista;
    std::string expected;
  };
  // With a move of 5, forest cost 2 gives 0, 2, 4; cost 3 stops after 3, as 6 is too much; cost 4
  // stops after 4. The rows thus show weathers 0 and 3 on the first table, 1 and 2 on the third
  // and 4 on the second. On a ballista the fixed table gives 1 a tile in either weather tried.
  const Case cases[] = {
      {"clear", 0, false, "024.."},         {"rain", 1, false, "04..."},
      {"snow", 2, false, "04..."},          {"weather 3 walks as clear", 3, false, "024.."},
      {"weather 4", 4, false, "03..."},     {"ballista, clear", 0, true, "01234"},
      {"ballista, rain", 1, true, "01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.weather = static_cast<uint8_t>(c.weather);
    BuildChapter({"Affff", "#####"}, {{'A', 0x01, 2}});
    MapUnit* unit = UnitBySlot(0x01);
    if (c.onBallista) unit->state |= kUnitOnBallista;
    GenerateUnitMovementMap(unit);
    EXPECT_EQ(GridRows(gBattleMapGrids.MovementMap)[0], c.expected) << GridText(gBattleMapGrids.MovementMap);
  }
  gPlayState.weather = 0;
}

// Tiles that other units stand on are passed but never painted from.
TEST_F(MovementRangesTest, NoReachIsPaintedFromTilesOthersStandOn) {
  struct Case {
    const char* name;
    int moverId;
    int otherId;  // 0: nobody
    std::string expected;
  };
  // The other unit stands on column 2. It is walked through, yet nothing is painted from there, so
  // column 3 loses its mark and column 1 counts once. With nobody there the row is the usual 1, 2,
  // 1, 1.
  const Case cases[] = {
      {"enemy alone", 0x81, 0, "1211..."},
      {"enemy passing another enemy", 0x81, 0x82, "111...."},
      {"player passing the other army", 0x01, 0x41, "111...."},
      {"player passing its own side", 0x01, 0x02, "111...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AsciiUnit> units = {{'A', c.moverId, 1, 1, {MovementRangesHeld(kMovementRangesSword)}}};
    if (c.otherId) units.push_back({'B', c.otherId});
    BuildChapter({".AB....", "#######"}, units);
    const MapUnit* unit = UnitBySlot(c.moverId);
    GenerateUnitMovementMapWithValue(unit, 1);
    // Without this check, a fill blocked at column 2 would give the same painted row and hide the
    // difference.
    ASSERT_EQ(gBattleMapGrids.MovementMap[0][2], 1) << "the other unit's tile is reached";
    gBattleMapGrids.UnitMap[0][1] = 0;
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    PaintItemRangeShape(unit);
    std::string row = GridRows(gBattleMapGrids.RangeMap)[0];
    for (char& ch : row) {
      if (ch == '0') ch = '.';
    }
    EXPECT_EQ(row, c.expected) << GridText(gBattleMapGrids.RangeMap);
  }
}

// A ballista in a corner paints its rings clipped to the map.
TEST_F(MovementRangesTest, BallistaRingsClipAtTheMapEdges) {
  ClassSheet sheet = Class(2);
  sheet.abilities = kAbilityBallistaUser;
  rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
  rom_.PutClass(2, sheet);
  struct Case {
    const char* name;
    int ballistaX, ballistaY;
    int unitX, unitY;
  };
  const Case cases[] = {
      {"top left", 0, 0, 1, 0},
      {"bottom right", 11, 11, 10, 11},
      {"top right", 11, 0, 11, 1},
  };
  // Corner to corner the 12 by 12 map spans 22 steps, so all rings from 3 to 15 exist and tiles
  // remain beyond them to catch a reach that goes too far.
  std::set<int> rings;
  for (int d = 3; d <= 15; ++d) rings.insert(d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows(12, std::string(12, '.'));
    rows[static_cast<size_t>(c.unitY)][static_cast<size_t>(c.unitX)] = 'A';
    BuildChapter(rows, {{'A', 0x01, 2}});
    AddTrap(c.ballistaX, c.ballistaY, kTrapBallista, kSiege)->data[3] = 5;
    const MapUnit* unit = UnitBySlot(0x01);
    GenerateUnitMovementMapWithValue(unit, 1);
    // Only the ballista's own tile paints: the aux map marks every other tile.
    FillMapGrid(gBattleMapGrids.AuxMap, 1);
    gBattleMapGrids.AuxMap[c.ballistaY][c.ballistaX] = 0;
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    PaintItemRangeShape(unit);
    // PaintItemRangeShape leaves the movement map selected, and DistancesHolding reads the
    // selected one.
    SetWorkingMap(gBattleMapGrids.RangeMap);
    EXPECT_EQ(DistancesHolding(c.ballistaX, c.ballistaY, 1), rings) << GridText(gBattleMapGrids.RangeMap);
    EXPECT_TRUE(DistancesHolding(c.ballistaX, c.ballistaY, 2).empty());
  }
}

// A trap and an unseen unit on the same tile: the trap stops the unit unless
// it walks over traps, and then it bumps into the unit.
TEST_F(MovementRangesTest, BothHiddenBitsOnOneTile) {
  struct Case {
    const char* name;
    uint32_t abilities;
    std::vector<int> script;
    int destX;
  };
  // Without the ability the walk ends on column 2, before the unseen unit counts. With 0x800 the
  // trap is ignored, and the unseen unit holds the walker at column 1.
  const Case cases[] = {
      {"the trap comes first", 0, {kStepRight, kStepRight, kStepEnd, kStepEnd}, 2},
      {"past the trap, the unit bumps", 0x800, {kStepRight, kStepBump, kStepEnd, kStepEnd}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterSheet walker = Character(3, kFootClass);
    walker.abilities = c.abilities;
    rom_.PutCharacter(3, walker);
    BuildChapter({"A...", "####"}, {{'A', 0x01}});
    MapUnit* unit = UnitBySlot(0x01);
    unit->character = CharacterSheetOf(3);
    gBattleMapGrids.HiddenMap[0][2] = kHiddenTileObject | kHiddenEnemy;
    gActionData.actionId = 0;
    const uint8_t script[] = {kStepRight, kStepRight, kStepRight, kStepEnd};
    std::copy(std::begin(script), std::end(script), gBattleMapGrids.MoveScriptBuffer);
    TraceMovementPath(unit, 0, 0);
    EXPECT_EQ(std::vector<int>(gBattleMapGrids.MoveScriptBuffer, gBattleMapGrids.MoveScriptBuffer + 4),
              c.script);
    EXPECT_EQ(gActionData.destinationX, c.destX);
    EXPECT_EQ(gActionData.actionId, kActionMoveInterrupted);
  }
}

// The danger display in staff mode paints the staff users' reach only.
TEST_F(MovementRangesTest, DangerDisplayStaffMode) {
  struct Case {
    const char* name;
    uint16_t item;
    uint8_t staffRank;
    bool staffMode;
    int farthest;  // the farthest painted column, -1 none
  };
  // Reach 6 is five steps plus one for a range 1 item. A staff rank by itself paints nothing: the
  // item has to be a staff too, and a staff does not count in weapon mode.
  const Case cases[] = {
      {"staff user in staff mode", MovementRangesHeld(kHealStaff), 1, true, 6},
      {"staff user in weapon mode", MovementRangesHeld(kHealStaff), 1, false, -1},
      {"sword user with a staff rank in staff mode", MovementRangesHeld(kMovementRangesSword), 1, true, -1},
      {"sword user in weapon mode", MovementRangesHeld(kMovementRangesSword), 0, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.phase = 0;
    BuildChapter({"E..............P", "################"}, {{'E', 0x81, 1, 1, {c.item}}, {'P', 0x01}});
    UnitBySlot(0x81)->weaponExp[4] = c.staffRank;
    PaintEnemyAttackRanges(c.staffMode);
    int farthest = -1;
    for (int x = 0; x < 16; ++x) {
      if (gBattleMapGrids.RangeMap[0][x]) farthest = x;
    }
    EXPECT_EQ(farthest, c.farthest) << GridText(gBattleMapGrids.RangeMap);
    EXPECT_EQ(gBattleMapGrids.UnitMap[0][0], 0x81);
  }
}

}  // namespace
