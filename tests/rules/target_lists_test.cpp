/*
 * Runs the target list builders on small maps drawn as text and compares the lists they leave
 * behind. A case builds its chapter, adjusts units, traps or terrain, refreshes the unit and fog
 * grids and then calls a builder with unit 0x01 as the subject. The builders report through the
 * global candidate list, which is copied into plain values so that order, tile, unit id and extra
 * value are all checked. The first test covers the builders one by one, and the second looks
 * closer at how class 0x51 affects trading.
 */
#include "rules/target_lists.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "mapplay/menus/target_candidates.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kTargetListsSword = 1;  // range 1-1
constexpr int kTargetListsSpear = 2;  // range 1-2
constexpr int kLoot = 7;              // of the stealable type

// Value copy of a candidate with memberwise equality. Entries without a unit, such as walls and
// free tiles, carry unit id 0.
struct TargetListsCandidate {
  int x, y, unitId, extra;
  bool operator==(const TargetListsCandidate&) const = default;
};

// Lets a failed comparison print readable entries. The switch back to decimal keeps the hex base
// from leaking into the extra value.
std::ostream& operator<<(std::ostream& out, const TargetListsCandidate& c) {
  return out << "{" << c.x << ", " << c.y << ", 0x" << std::hex << c.unitId << std::dec << ", " << c.extra
             << "}";
}

// Builds an inventory word: item kind in the low byte, uses in the high byte. Kind 1 gives 0x1E01,
// and 0x1E is the 30 uses that PutRangedItem gives its sheets.
uint16_t TargetListsHeld(int kind) { return static_cast<uint16_t>(0x1E00 | kind); }

// A unit carried by another: off the map grids.
MapUnit* Offstage(int id) {
  // This slot is not part of the drawn map, so its character and class are set by hand. Linking
  // the rescue fields is left to the caller.
  MapUnit* unit = UnitBySlot(id);
  unit->character = CharacterSheetOf(1);
  unit->unitClass = ClassSheetOf(1);
  unit->state = kUnitCarried | kUnitHidden;
  // 255 lies off the map, so a candidate for this unit has to take its tile from the carrier.
  unit->x = unit->y = 255;
  return unit;
}

// Reads the list in its stored order, since the order is part of what the cases check.
std::vector<TargetListsCandidate> TargetListsCandidates() {
  std::vector<TargetListsCandidate> list;
  for (int i = 0; i < CountTargetCandidates(); ++i) {
    const TargetCandidate* c = GetTargetCandidate(i);
    list.push_back({c->x, c->y, c->unitId, c->extra});
  }
  return list;
}

class TargetListsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutRangedItem(kTargetListsSword, 0x11);
    PutRangedItem(kTargetListsSpear, 0x12);
    rom_.PutClass(kClassNeverCarried, Class(kClassNeverCarried));
    // One use and the stealable type: the steal cases hold it as 0x0107.
    rom_.PutItem(kLoot, Item(kLoot, 0, kWeaponTypeStealable, 1, 100));
    // The table starts out closed to all terrain, then opens plain and forest, so that a listed
    // tile can be traced to one of these two costs.
    std::array<int8_t, rules_rom::kTerrainCount> dropCosts;
    dropCosts.fill(-1);
    dropCosts[ascii_terrain::kPlain] = 1;
    // Zero sits between passable and forbidden. The empty-tiles case has a forest at (0, 1) and
    // expects it to be left out, so a tile needs a cost above 0 there, while the open-tiles case
    // lists the same forest.
    dropCosts[ascii_terrain::kForest] = 0;
    rom_.PutFixedCostTable(rules_rom::kDropSearchCostTable, dropCosts);
  }

  // Registers a weapon whose range byte holds the minimum in the high half and the maximum in the
  // low half: 0x12 reaches 1 to 2 tiles.
  void PutRangedItem(int kind, int range) {
    ItemSheet sheet = Item(kind, kItemWeapon, 0, 30, 10);
    sheet.range = static_cast<uint8_t>(range);
    rom_.PutItem(kind, sheet);
  }
};

// The order in the name is that of the tile scan. Entries found another way come after it or
// follow their own order: walls and snags follow the units, the chest underfoot follows the doors,
// and the subject's own passenger comes last.
TEST_F(TargetListsTest, BuildersListTheirCandidatesBottomToTopRightToLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> map;
    std::vector<AsciiUnit> units;
    std::function<void()> arrange;  // after the chapter is built
    std::function<void(MapUnit*)> build;
    std::vector<TargetListsCandidate> expected;
  };
  // In the sword case the scan meets (1, 2) first, then (0, 1), then (1, 0). The unit at (2, 1) is
  // adjacent too, but id 0x41 counts as allied with 0x01.
  const Case cases[] = {
      {"sword: every unit not allied",
       {".B.", "CAF", ".D."},
       {{'A', 0x01}, {'B', 0x81}, {'C', 0x82}, {'D', 0x83}, {'F', 0x41}},
       [] {},
       [](MapUnit* a) { MakeTargetListForWeapon(a, 0x1E00 | kTargetListsSword); },
       {{1, 2, 0x83, 0}, {0, 1, 0x82, 0}, {1, 0, 0x81, 0}}},
      {"spear: a two-row wall and a snag",
       {".A#", "s.#"},
       {{'A', 0x01}},
       [] {
         // One trap entry at the top tile stands for both wall rows, so (2, 1) is listed with the
         // same 20 although it has no entry of its own. With the subject at (1, 0), that lower row
         // and the snag are both two tiles away, which the spear reaches.
         AddTrap(2, 0, kTrapWall, 20);
         AddTrap(0, 1, kTrapWall, 7);
       },
       [](MapUnit* a) { MakeTargetListForWeapon(a, 0x1E00 | kTargetListsSpear); },
       {{2, 0, 0, 20}, {2, 1, 0, 20}, {0, 1, 0, 7}}},
      {"a wall out of reach is not listed",
       {"A.#", "..#"},
       {{'A', 0x01}},
       [] { AddTrap(2, 0, kTrapWall, 20); },
       [](MapUnit* a) { MakeTargetListForWeapon(a, 0x1E00 | kTargetListsSword); },
       {}},
      {"ballista: extra 1 for units, snags still listed",
       {".F...", ".A.B.", "s...."},
       {{'A', 0x01}, {'B', 0x81}, {'F', 0x41}},
       [] {
         // The ballista lies on the subject's own tile and holds the spear's item kind, which sets
         // the reach to 1 to 2. The unit at (3, 1) and the snag at (0, 2) are both two tiles away;
         // the unit's extra is 1, while the snag keeps its 5.
         AddTrap(1, 1, kTrapBallista, kTargetListsSpear);
         AddTrap(0, 2, kTrapWall, 5);
       },
       [](MapUnit* a) { MakeTargetListForBallista(a); },
       {{3, 1, 0x81, 1}, {0, 2, 0, 5}}},
      {"no ballista under the unit: nothing",
       {".A.B."},
       {{'A', 0x01}, {'B', 0x81}},
       [] {},
       [](MapUnit* a) { MakeTargetListForBallista(a); },
       {}},
      {"rescue: allies that are free to carry",
       {".D.", "CAB", ".E."},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x03, kClassNeverCarried}, {'D', 0x04}, {'E', 0x81}},
       [] {
         // Four neighbours, one candidate: 0x03 is out by its class, 0x04 because it already
         // carries someone, and 0x81 because it is not allied.
         UnitBySlot(0x01)->conBonus = 10;
         UnitBySlot(0x04)->state = kUnitCarrying;
       },
       [](MapUnit* a) { MakeTargetListForRescue(a); },
       {{2, 1, 0x02, 0}}},
      {"a class 0x51 unit rescues nobody",
       {"AB."},
       {{'A', 0x01, kClassNeverCarried}, {'B', 0x02}},
       [] { UnitBySlot(0x01)->conBonus = 10; },
       [](MapUnit* a) { MakeTargetListForRescue(a); },
       {}},
      {"drop: free tiles the passenger can enter",
       {"#..", "A..", "..."},
       {{'A', 0x01}},
       [] {
         // The passenger is not drawn on the map and has to be set up here, class included, since
         // the drop asks where the passenger can go rather than the carrier.
         MapUnit* passenger = UnitBySlot(0x02);
         passenger->character = CharacterSheetOf(1);
         passenger->unitClass = ClassSheetOf(kFootClass);
         passenger->state = kUnitCarried | kUnitHidden;
         passenger->x = passenger->y = 255;
         // The carrier names its passenger by unit id; the builder finds the passenger through it.
         // Of the tiles around (0, 1), the wall above is closed and the left side is off the map,
         // leaving (0, 2) and (1, 1).
         UnitBySlot(0x01)->rescue = 0x02;
         UnitBySlot(0x01)->state = kUnitCarrying;
       },
       [](MapUnit* a) { MakeTargetListForDrop(a); },
       {{0, 2, 0, 0}, {1, 1, 0, 0}}},
      {"adjacent heal: hurt allies not carried",
       {".E.", "CAB", ".D."},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x03}, {'D', 0x81}, {'E', 0x41}},
       [] {
         // Three neighbours are hurt, but 0x81 is not allied and 0x41 is marked as carried. The
         // ally 0x03 is left at its starting hp and is not listed either.
         UnitBySlot(0x02)->hp = 10;
         UnitBySlot(0x81)->hp = 10;
         UnitBySlot(0x41)->hp = 10;
         UnitBySlot(0x41)->state = kUnitCarried;
       },
       [](MapUnit* a) { MakeTargetListForAdjacentHeal(a); },
       {{2, 1, 0x02, 0}}},
      {"status cure: allies with a status",
       {"CAB"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x41}},
       [] { UnitBySlot(0x41)->status = kStatusSleep; },
       [](MapUnit* a) { MakeTargetListForStatusCure(a); },
       {{0, 0, 0x41, 0}}},
      {"trade: a carrier and its passenger, and the subject's own passenger",
       {"CAB", ".D."},
       {{'A', 0x01, 1, 1, {TargetListsHeld(kTargetListsSword)}},
        {'B', 0x02},
        {'C', 0x03, kClassNeverCarried},
        {'D', 0x81}},
       [] {
         // Carrier and passenger are linked in both directions. The passenger is listed right
         // after its carrier and at the carrier's tile, (2, 0).
         MapUnit* carried = Offstage(0x04);
         UnitBySlot(0x02)->state = kUnitCarrying;
         UnitBySlot(0x02)->rescue = 0x04;
         carried->rescue = 0x02;
         // The subject's own passenger appears at the subject's tile, (1, 0), and after the
         // neighbours. The one sword held by the subject is enough for all these trades, as the
         // others hold nothing.
         MapUnit* own = Offstage(0x05);
         UnitBySlot(0x01)->state = kUnitCarrying;
         UnitBySlot(0x01)->rescue = 0x05;
         own->rescue = 0x01;
       },
       [](MapUnit* a) { MakeTargetListForTrade(a); },
       {{2, 0, 0x02, 0}, {2, 0, 0x04, 0}, {1, 0, 0x05, 0}}},
      {"trade: nobody holds an item",
       {"AB"},
       {{'A', 0x01}, {'B', 0x02}},
       [] {},
       [](MapUnit* a) { MakeTargetListForTrade(a); },
       {}},
      {"ranged heal lists the hurt user itself",
       {"CA.B"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x81}},
       [] {
         // All three are hurt, so allegiance alone keeps 0x81 off the list. The user takes its
         // normal place in the scan, after the unit to its right.
         UnitBySlot(0x01)->hp = 5;
         UnitBySlot(0x02)->hp = 5;
         UnitBySlot(0x81)->hp = 5;
       },
       [](MapUnit* a) { MakeTargetListForRangedHeal(a); },
       {{3, 0, 0x02, 0}, {1, 0, 0x01, 0}}},
      {"ranged ally staff never lists the user",
       {"CA.B"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x81}},
       [] { UnitBySlot(0x01)->hp = 5; },
       [](MapUnit* a) { MakeTargetListForRangedAllyStaff(a); },
       {{3, 0, 0x02, 0}}},
      {"steal compares the active unit's speed",
       {"AB.T"},
       {{'A', 0x01}, {'B', 0x81}, {'T', 0x03}},
       [] {
         // The subject is slower than the target (5 against 8) while the active unit is faster (10
         // against 8). A builder that read the subject's speed would list nobody.
         UnitBySlot(0x01)->speed = 5;
         UnitBySlot(0x03)->speed = 10;
         UnitBySlot(0x81)->speed = 8;
         UnitBySlot(0x81)->items[0] = static_cast<uint16_t>(0x0100 | kLoot);
         SetActiveUnit(UnitBySlot(0x03));
       },
       [](MapUnit* a) { MakeTargetListForSteal(a); },
       {{1, 0, 0x81, 0}}},
      {"steal: a target of equal speed is robbed",
       {"AB.T"},
       {{'A', 0x01}, {'B', 0x81}, {'T', 0x03}},
       [] {
         // The boundary of the speed check: 8 against 8 still counts as fast enough.
         UnitBySlot(0x03)->speed = 8;
         UnitBySlot(0x81)->speed = 8;
         UnitBySlot(0x81)->items[0] = static_cast<uint16_t>(0x0100 | kLoot);
         SetActiveUnit(UnitBySlot(0x03));
       },
       [](MapUnit* a) { MakeTargetListForSteal(a); },
       {{1, 0, 0x81, 0}}},
      {"steal: a faster target keeps its items",
       {"AB.T"},
       {{'A', 0x01}, {'B', 0x81}, {'T', 0x03}},
       [] {
         // One point slower than the target, with the same stealable item, so speed is the sole
         // reason for the empty list.
         UnitBySlot(0x03)->speed = 7;
         UnitBySlot(0x81)->speed = 8;
         UnitBySlot(0x81)->items[0] = static_cast<uint16_t>(0x0100 | kLoot);
         SetActiveUnit(UnitBySlot(0x03));
       },
       [](MapUnit* a) { MakeTargetListForSteal(a); },
       {}},
      {"summon skips tiles under fog",
       {"...", ".A.", "..."},
       {{'A', 0x01}},
       [] {},
       [](MapUnit* a) {
         // The fog is set here and not in the arrange step because the refresh between the two
         // works on the fog grid as well. Rows come first in the grid, so [1][2] is tile (2, 1)
         // and [0][1] is tile (1, 0); the other two neighbours stay at 0 and are skipped.
         gPlayState.fogVision = 1;
         FillMapGrid(gBattleMapGrids.FogMap, 0);
         gBattleMapGrids.FogMap[1][2] = 1;
         gBattleMapGrids.FogMap[0][1] = 1;
         MakeTargetListForSummon(a);
         // Fog vision is global, so it is switched off again before the next case.
         gPlayState.fogVision = 0;
       },
       {{2, 1, 0, 0}, {1, 0, 0, 0}}},
      {"open tiles: enterable, free, no trap but light",
       {"...", "fA.", ".B."},
       {{'A', 0x01}, {'B', 0x02}},
       [] { AddTrap(1, 0, kTrapLight, 2); },
       [](MapUnit* a) { MakeTargetListForOpenTiles(a); },
       {{2, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}},
      {"empty tiles: the fixed cost table, no trap at all",
       {"...", "fA.", ".B."},
       {{'A', 0x01}, {'B', 0x02}},
       [] { AddTrap(1, 0, kTrapLight, 2); },
       [](MapUnit* a) { MakeTargetListForEmptyTiles(a); },
       {{2, 1, 0, 0}}},
      {"lock picking: doors of both kinds and the chest underfoot",
       {".A."},
       {{'A', 0x01}},
       [] {
         // Terrain is written straight into the grid as [y][x]. The chest is on the subject's own
         // tile and is reported after both doors, each entry carrying its terrain as the extra's
         // neighbour, the unit id.
         gBattleMapGrids.TerrainMap[0][0] = kTerrainDoorOther;
         gBattleMapGrids.TerrainMap[0][2] = kTerrainDoor;
         gBattleMapGrids.TerrainMap[0][1] = kTerrainChest;
       },
       [](MapUnit* a) { MakeTargetListForUnlock(a); },
       {{2, 0, kTerrainDoor, 0}, {0, 0, kTerrainDoorOther, 0}, {1, 0, kTerrainChest, 0}}},
      {"hurt allies for the staff in the player phase",
       {"ABCD"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x41}, {'D', 0x81}},
       [] {
         // The result follows unit ids and not the right-to-left scan: 0x02 comes before 0x41
         // although it stands further left. The user is hurt too but not listed, and 0x41
         // qualifies by its sleep status without being hurt.
         UnitBySlot(0x01)->hp = 5;
         UnitBySlot(0x02)->hp = 5;
         UnitBySlot(0x41)->status = kStatusSleep;
         UnitBySlot(0x81)->hp = 5;
       },
       [](MapUnit* a) { FindHurtAllyForStaff(a); },
       {{1, 0, 0x02, 0}, {2, 0, 0x41, 0}}},
      {"hurt allies for the staff in the enemy phase",
       {"ABCD"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x41}, {'D', 0x81}},
       [] {
         // Both sides have a hurt unit, so the phase decides which one is found.
         UnitBySlot(0x02)->hp = 5;
         UnitBySlot(0x81)->hp = 5;
       },
       [](MapUnit* a) {
         // With phase 0x80 the builder looks for allies of the acting side, although the subject
         // itself is 0x01. The phase is set just around the call and then put back for the code
         // that follows.
         gPlayState.phase = 0x80;
         FindHurtAllyForStaff(a);
         gPlayState.phase = 0;
       },
       {{3, 0, 0x81, 0}}},
  };
  // The refresh has to follow the arrange step, since states such as carried or hidden bear on
  // what the grids should hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(c.map, c.units);
    c.arrange();
    RefreshUnitAndFogMaps();
    MapUnit* subject = UnitBySlot(0x01);
    c.build(subject);
    EXPECT_EQ(gTargetListSubject, subject);
    // A failure also prints the range grid, which shows the tiles the builder worked from.
    EXPECT_EQ(TargetListsCandidates(), c.expected) << GridText(gBattleMapGrids.RangeMap);
  }
}

// Separates the two roles of the class: it bars a unit from trading itself, but not the passenger
// that such a unit carries.
TEST_F(TargetListsTest, Class0x51NeitherTradesNorIsTradedWith) {
  struct Case {
    const char* name;
    std::vector<std::string> map;
    std::vector<AsciiUnit> units;
    std::function<void()> arrange;
    std::vector<TargetListsCandidate> expected;
  };
  // In the first case both units hold a sword, so the empty list cannot come from a lack of items.
  const Case cases[] = {
      {"a class 0x51 subject trades with nobody",
       {"AB"},
       {{'A', 0x01, kClassNeverCarried, 1, {TargetListsHeld(kTargetListsSword)}},
        {'B', 0x02, 1, 1, {TargetListsHeld(kTargetListsSword)}}},
       [] {},
       {}},
      {"its own passenger of class 0x51 is not offered",
       {"A."},
       {{'A', 0x01, 1, 1, {TargetListsHeld(kTargetListsSword)}}},
       [] {
         // The subject is an ordinary class with an item here; its passenger alone has the barred
         // class, and no neighbour is there to add an entry.
         MapUnit* own = Offstage(0x05);
         own->unitClass = ClassSheetOf(kClassNeverCarried);
         own->rescue = 0x01;
         UnitBySlot(0x01)->state = kUnitCarrying;
         UnitBySlot(0x01)->rescue = 0x05;
       },
       {}},
      {"a carrier of class 0x51 still hands over its passenger",
       {"AB"},
       {{'A', 0x01, 1, 1, {TargetListsHeld(kTargetListsSword)}}, {'B', 0x02, kClassNeverCarried}},
       [] {
         // The neighbour is barred as a partner, yet its passenger is still listed, at the
         // carrier's tile (1, 0).
         MapUnit* carried = Offstage(0x04);
         carried->rescue = 0x02;
         UnitBySlot(0x02)->state = kUnitCarrying;
         UnitBySlot(0x02)->rescue = 0x04;
       },
       {{1, 0, 0x04, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(c.map, c.units);
    c.arrange();
    RefreshUnitAndFogMaps();
    MapUnit* subject = UnitBySlot(0x01);
    // The builder is called directly, since all cases of this test use the trade list.
    MakeTargetListForTrade(subject);
    EXPECT_EQ(TargetListsCandidates(), c.expected) << GridText(gBattleMapGrids.RangeMap);
  }
}

}  // namespace
