// The trap list: appending, removing and finding entries, walls, blockers,
// light sources, and the trap phase's hazards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "events/event_flags.h"
#include "mapplay/menus/target_candidates.h"
#include "rules/battle_setup.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/map_effect_rom.h"

namespace {

using TrapsCandidate = std::tuple<int, int, int, int>;  // x, y, unit id, extra

// Every test gets a freshly set-up map with a reset process system and with character 1 and class
// 1 in the ROM, which are the sheets that Place hands to its units.
class TrapsTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ProcSystemInit();
    InitDefaultFont();  // the trap hits show HP windows
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    PutEndingTrapEffectAnimations(rom_.Builder());  // the trap effects wait for theirs
  }

  // Stores the plan as chapter 0 and loads that chapter. The log object lives just as long as the
  // load, so stderr is captured for that step and no longer.
  void Load(const MapPlan& plan) {
    AddChapterMap(0, plan);
    StderrCapture log;
    LoadMap(0);
  }

  // Wiping the slot first keeps fields of an earlier unit from leaking into the new one. The unit
  // map grid is not written here, and hp is stored as int8_t, so values above 127 do not fit.
  static MapUnit* Place(int id, int x, int y, int hp = 30) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = unit->hp = static_cast<int8_t>(hp);
    return unit;
  }

  // Runs one trap phase, with its effects on each unit hit, to its end in
  // process tree 3.
  static void RunTrapPhase() {
    ProcSpawn(kTrapPhaseScript, 3);
    // The limit of 300 frames turns a phase that hangs into a test failure instead of an endless
    // loop.
    for (int frame = 0; frame < 300 && ProcFindByScript(kTrapPhaseScript); ++frame)
      ProcRunTree(gProcTreeRoots[3]);
    // A failed ASSERT leaves just this helper; the calling test goes on with its own checks.
    ASSERT_EQ(ProcFindByScript(kTrapPhaseScript), nullptr);
  }

  // The candidate list outlives the phase script, so it can be read after RunTrapPhase and shows
  // what the last phase collected, in order.
  static std::vector<TrapsCandidate> Candidates() {
    std::vector<TrapsCandidate> list;
    for (int n = 0; n < CountTargetCandidates(); ++n) {
      const TargetCandidate* c = GetTargetCandidate(n);
      list.emplace_back(c->x, c->y, c->unitId, c->extra);
    }
    return list;
  }

  static std::vector<int> Kinds() {
    std::vector<int> kinds;
    // A full list has no end marker, because kTrapListSize entries fill every slot. The index must
    // therefore be tested before the entry is read: one past the last index gives a null pointer.
    for (int n = 0; n < kTrapListSize && GetTrapEntry(n)->kind != kTrapEnd; ++n)
      kinds.push_back(GetTrapEntry(n)->kind);
    return kinds;
  }
};

TEST_F(TrapsTest, RemovingTheFirstOfThreeKeepsTheOthersInOrder) {
  ClearTrapList();
  AddTrap(1, 1, kTrapMapObject, 0);
  AddTrap(2, 2, kTrapValueObject, 7);
  AddTrap(3, 3, kTrapLight, 2);
  // Removing entry 0 shifts the later ones down by one: the value object goes from index 1 to 0,
  // the light from 2 to 1, and the end marker to 2.
  RemoveTrap(GetTrapEntry(0));
  EXPECT_EQ(GetTrapEntry(0)->kind, kTrapValueObject);
  EXPECT_EQ(GetTrapEntry(0)->data[0], 7);
  EXPECT_EQ(GetTrapEntry(1)->kind, kTrapLight);
  EXPECT_EQ(GetTrapEntry(1)->x, 3);
  EXPECT_EQ(GetTrapEntry(2)->kind, kTrapEnd);
}

TEST_F(TrapsTest, AFullListDropsTheNewEntryAndRegainsItsEndOnRemoval) {
  ClearTrapList();
  // Entry n gets x = n, so after a removal the x value shows which entry has moved where.
  for (int n = 0; n < kTrapListSize; ++n) ASSERT_NE(AddTrap(n, 0, kTrapMapObject, n), nullptr);
  EXPECT_EQ(AddTrap(9, 9, kTrapLight, 1), nullptr);
  EXPECT_EQ(GetTrapEntry(kTrapListSize - 1)->x, kTrapListSize - 1);
  // Entries 11 and up each move down one place. The last one lands at kTrapListSize - 2, and the
  // slot it leaves becomes the end marker, which makes room for one more append.
  RemoveTrap(GetTrapEntry(10));
  EXPECT_EQ(GetTrapEntry(10)->x, 11);
  EXPECT_EQ(GetTrapEntry(kTrapListSize - 2)->x, kTrapListSize - 1);
  EXPECT_EQ(GetTrapEntry(kTrapListSize - 1)->kind, kTrapEnd);
  EXPECT_NE(AddTrap(9, 9, kTrapLight, 1), nullptr);
  EXPECT_EQ(GetTrapEntry(kTrapListSize), nullptr);
}

TEST_F(TrapsTest, AppendingKeepsTheReusedEntrysLaterBytes) {
  ClearTrapList();
  AddTrapFull(1, 2, kTrapTileHazard, 0, 4, 5, 9);
  RemoveTrap(GetTrapEntry(0));
  TrapEntry* entry = AddTrap(3, 4, kTrapMapObject, 6);
  // The append must reuse slot 0, otherwise the check on its data bytes would look at memory that
  // the removed hazard never held.
  ASSERT_EQ(entry, GetTrapEntry(0));
  EXPECT_EQ(entry->data[0], 6);
  // Removal moved the old end marker's bytes in; a fresh constructor sets them all.
  AddTileHazard(7, 8, 2, 3);
  // The constructor stores the delay 2 in data[1] and the interval 3 in data[2]. The running
  // countdown in data[3] starts at the delay, so it is 2 here and not 3.
  const TrapEntry* hazard = GetTrapEntry(1);
  EXPECT_EQ(hazard->kind, kTrapTileHazard);
  EXPECT_EQ(hazard->data[1], 2);
  EXPECT_EQ(hazard->data[2], 3);
  EXPECT_EQ(hazard->data[3], 2);
  EXPECT_EQ(hazard->data[4], 10);
}

TEST_F(TrapsTest, MapChangeMarkers) {
  ClearTrapList();
  AddMapChangeMarker(5);
  AddMapChangeMarker(5);
  AddMapChangeMarker(7);
  EXPECT_TRUE(HasMapChangeMarker(7));
  EXPECT_FALSE(HasMapChangeMarker(6));
  // After a removal the walk skips the entry that moved into its place, so
  // of two neighbouring markers of one id the second stays.
  RemoveMapChangeMarker(5);
  EXPECT_EQ(Kinds(), (std::vector<int>{kTrapMapChange, kTrapMapChange}));
  EXPECT_EQ(GetTrapEntry(0)->data[0], 5);
  EXPECT_EQ(GetTrapEntry(1)->data[0], 7);
  // The first call removed the marker at index 0 and went on at index 1, by then the marker for 7.
  // This second walk meets the remaining 5 at index 0 and removes it.
  RemoveMapChangeMarker(5);
  EXPECT_FALSE(HasMapChangeMarker(5));
}

TEST_F(TrapsTest, WallsAreFoundFromAnyCellOfTheirColumn) {
  MapPlan plan;
  // The grid is 15 wide and 10 high, stored row by row, so tile (x, y) is at index y * 15 + x.
  plan.numbers.assign(15 * 10, 1);
  for (int y = 2; y <= 4; ++y) plan.numbers[y * 15 + 3] = kTerrainWall;
  plan.numbers[8] = kTerrainWall;  // a one-cell wall in row 0
  plan.numbers[15 + 9] = kTerrainSnag;
  plan.wallHp = 25;
  Load(plan);
  // Entries are made from the terrain of the loaded map, so the map has to be loaded first.
  SetWallAndSnagHp();
  ASSERT_EQ(Kinds(), (std::vector<int>{kTrapWall, kTrapWall, kTrapWall}));
  // Rows from the last, columns from the last.
  EXPECT_EQ(GetTrapEntry(0)->x, 3);
  // The three wall cells in rows 2 to 4 share one entry, placed at the topmost cell.
  EXPECT_EQ(GetTrapEntry(0)->y, 2);
  EXPECT_EQ(GetTrapEntry(1)->x, 9);
  EXPECT_EQ(GetTrapEntry(2)->x, 8);
  // A lookup from a lower wall cell leads up the column to the entry at (3, 2).
  EXPECT_EQ(GetTrapAt(3, 4), GetTrapEntry(0));
  EXPECT_EQ(GetTrapAt(3, 3), GetTrapEntry(0));
  // On a wall or snag the result is its HP: walls take 25 from the plan, while the snag has 20
  // whatever the plan's wallHp says. Open ground gives 0.
  EXPECT_EQ(GetMapChangeAtWithWalls(3, 4), 25);
  EXPECT_EQ(GetMapChangeAtWithWalls(9, 1), 20);
  EXPECT_EQ(GetMapChangeAtWithWalls(8, 0), 25);
  EXPECT_EQ(GetMapChangeAtWithWalls(5, 5), 0);
  EXPECT_EQ(FindTrapOfKindAt(9, 1, kTrapWall), GetTrapEntry(1));
  EXPECT_EQ(FindTrapOfKindAt(9, 1, kTrapLight), nullptr);
}

TEST_F(TrapsTest, ABlockerHoldsTerrainZeroForThreeTicks) {
  MapPlan plan;
  plan.numbers.assign(15 * 10, 7);
  Load(plan);
  AddBlocker(3, 3);
  EXPECT_EQ(TerrainAt(3, 3), 0);
  // The covered terrain, 7, is kept in data[0], because the tile itself now reads 0 and could not
  // tell what to put back.
  EXPECT_EQ(GetTrapEntry(0)->data[0], 7);
  // Restoring puts the old terrain back but keeps the entry, so ClearTerrainAtBlockers can set the
  // tile to 0 again and the timer still runs.
  RestoreTerrainAtBlockers();
  EXPECT_EQ(TerrainAt(3, 3), 7);
  ClearTerrainAtBlockers();
  for (int tick = 1; tick <= 2; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    TickTrapTimers();
    EXPECT_EQ(TerrainAt(3, 3), 0);
    EXPECT_EQ(Kinds().size(), 1u);
  }
  // The third tick ends the blocker: it gives the tile its terrain back and drops the entry.
  TickTrapTimers();
  EXPECT_EQ(TerrainAt(3, 3), 7);
  EXPECT_TRUE(Kinds().empty());
  AddBlocker(200, 3);  // a position from a suspend save outside the map
  // The column must not be clamped to the map's edge: (14, 3) is the last tile of that row and
  // keeps its terrain.
  EXPECT_EQ(TerrainAt(14, 3), 7);
}

TEST_F(TrapsTest, ALightSourceShrinksEachTickAndGoes) {
  Load({});
  gPlayState.fogVision = 1;
  AddTrap(5, 5, kTrapLight, 3);
  AddTrap(9, 9, kTrapLight, 1);  // goes at the first tick; the next entry moves into its place
  AddTrap(0, 0, kTrapLight, 2);
  // The other two lights cannot disturb row 5: the one at (9, 9) with radius 1 reaches up to row
  // 8, and the one at (0, 0) with radius 2 reaches down to row 2.
  for (int radius = 3; radius >= 1; --radius) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    RefreshUnitAndFogMaps();
    // With radius 3 the tile at x = 8 is lit and x = 9 is dark; the edge moves in by one after
    // each tick.
    EXPECT_EQ(gBattleMapGrids.FogMap[5][5 + radius], 1);
    EXPECT_EQ(gBattleMapGrids.FogMap[5][5 + radius + 1], 0);
    TickTrapTimers();
  }
  EXPECT_TRUE(Kinds().empty());
}

TEST_F(TrapsTest, AHazardFiresAfterItsDelayAndThenEveryInterval) {
  Load({});
  Place(1, 5, 5, 100);  // survives all four hits
  // A living enemy away from the hazard keeps the phase from raising event flag 6, which it does
  // when no enemy is left.
  Place(0x81, 12, 2);
  AddTileHazard(5, 5, 1, 3);
  std::vector<int> fired;
  for (int phase = 1; phase <= 10; ++phase) {
    RunTrapPhase();
    if (!Candidates().empty()) fired.push_back(phase);
  }
  // The delay of 1 runs out in phase 1. The countdown then restarts at 3, so the next hits come in
  // phases 4, 7 and 10.
  EXPECT_EQ(fired, (std::vector<int>{1, 4, 7, 10}));
  // These come from phase 10. The hazard's own candidate, with unit id 0, stands before the unit
  // it hits.
  EXPECT_EQ(Candidates(), (std::vector<TrapsCandidate>{{5, 5, 0, 4}, {5, 5, 1, 10}}));
}

TEST_F(TrapsTest, TrapPhaseCandidates) {
  struct Case {
    const char* what;
    int kind, x, y, direction;
    std::vector<std::pair<int, int>> units;  // ids 1, 2, ... in order
    std::vector<TrapsCandidate> expected;
  };
  // A line starts beside its trap and hits units two and three tiles away, but not the one four
  // tiles away. Its own entry carries an extra that depends on the direction: 100 up, 101 down,
  // 103 right. A column lists its victims from the top row down, so unit 2 in row 2 precedes unit
  // 1 in row 8. An empty column still gives its own entry, whereas an empty tile hazard gives
  // none.
  const std::vector<Case> cases = {
      {"tile with a unit", kTrapTileHazard, 4, 4, 0, {{4, 4}}, {{4, 4, 0, 4}, {4, 4, 1, 10}}},
      {"tile without a unit", kTrapTileHazard, 4, 4, 0, {{4, 5}}, {}},
      {"line right", kTrapLineHazard, 4, 4, 1, {{6, 4}, {8, 4}}, {{4, 4, 0, 103}, {6, 4, 1, 3}}},
      {"line down", kTrapLineHazard, 4, 4, 2, {{4, 7}}, {{4, 4, 0, 101}, {4, 7, 1, 3}}},
      {"line left at the edge", kTrapLineHazard, 0, 0, 0, {{1, 0}}, {}},
      {"line up at the edge", kTrapLineHazard, 3, 0, 3, {{3, 1}}, {}},
      {"line right past the edge", kTrapLineHazard, 13, 9, 1, {{14, 9}}, {{13, 9, 0, 103}, {14, 9, 1, 3}}},
      {"line up near the edge", kTrapLineHazard, 2, 1, 3, {{2, 0}}, {{2, 1, 0, 100}, {2, 0, 1, 3}}},
      {"column", kTrapColumnHazard, 6, 0, 0, {{6, 8}, {6, 2}}, {{6, 0, 0, 7}, {6, 2, 2, 10}, {6, 8, 1, 10}}},
      {"empty column", kTrapColumnHazard, 6, 0, 0, {{5, 8}}, {{6, 0, 0, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case repeats the whole setup, so units, traps and candidates of the case before cannot
    // show up in its result.
    ConsoleTest::SetUp();
    ProcSystemInit();
    InitDefaultFont();  // the trap hits show HP windows
    rom_ = RulesRom();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    PutEndingTrapEffectAnimations(rom_.Builder());
    Load({});
    for (size_t n = 0; n < c.units.size(); ++n)
      Place(static_cast<int>(n) + 1, c.units[n].first, c.units[n].second);
    // A delay of 1 makes the trap go off in the single phase run below, and the interval of 2 is
    // what the countdown must hold afterwards.
    if (c.kind == kTrapTileHazard) AddTileHazard(c.x, c.y, 1, 2);
    if (c.kind == kTrapLineHazard) AddLineHazard(c.x, c.y, c.direction, 1, 2);
    if (c.kind == kTrapColumnHazard) AddColumnHazard(c.x, 1, 2);
    RunTrapPhase();
    EXPECT_EQ(Candidates(), c.expected);
    EXPECT_EQ(GetTrapEntry(0)->data[3], 2) << "the countdown starts again";
  }
}

TEST_F(TrapsTest, TrapPhaseRaisesTheFlagWhenNoEnemyIsLeft) {
  Load({});
  Place(1, 1, 1);
  // A dead unit still in its slot does not count as an enemy left, so the flag goes up.
  Place(0x81, 3, 3)->state = kUnitDead;
  RunTrapPhase();
  EXPECT_TRUE(EventFlagIsSet(6));
  // The flag stays up until lowered; without this the second phase could not show that a living
  // enemy prevents it.
  LowerEventFlag(6);
  Place(0x82, 4, 4);
  RunTrapPhase();
  EXPECT_FALSE(EventFlagIsSet(6));
}

TEST_F(TrapsTest, UnitsLeaveTheObjectTerrainStateWhenTheMapChanges) {
  MapPlan plan;
  plan.numbers.assign(15 * 10, 5);
  plan.numbers[2 * 15 + 2] = 34;
  Load(plan);
  MapUnit* off = Place(1, 1, 1);
  off->state = 0x81 | 0x200;
  MapUnit* on = Place(2, 2, 2);
  on->state = 0x81;
  RefreshUnitsAfterMapChange();
  // Off terrain 34 the bits 0x81 are cleared and 0x100 is set, while the unrelated 0x200 stays:
  // 0x281 becomes 0x300. The unit standing on 34 keeps its state.
  EXPECT_EQ(off->state, 0x300u);
  EXPECT_EQ(on->state, 0x81u);
  EXPECT_EQ(gBattleMapGrids.UnitMap[1][1], 1);
  EXPECT_EQ(gBattleMapGrids.UnitMap[2][2], 0) << "still hidden";
}

TEST_F(TrapsTest, AMountedBallistaIsFollowedPastARemovedEarlierEntry) {
  ClearTrapList();
  AddTrap(3, 3, kTrapHiddenTile, 0);
  AddTrapFull(5, 5, kTrapBallista, 54, 0, 0, 0)->data[3] = 5;  // uses
  AddTileHazard(8, 8, 1, 3);
  // This is a copy, not a pointer, because the removal below moves the entries and the hazard's
  // bytes are compared afterwards.
  const TrapEntry hazard = *GetTrapEntry(2);
  MapUnit* unit = Place(1, 5, 5);
  MountBallista(unit);
  ASSERT_EQ(unit->ballistaEntry, 1);

  // The ballista moves from index 1 to 0, and the hazard moves into index 1, the place the unit
  // recorded when it mounted. Dismounting by that number alone would change the hazard.
  RemoveTrap(GetTrapEntry(0));
  UnmountBallista(unit);
  const TrapEntry* ballista = GetTrapEntry(0);
  EXPECT_EQ(ballista->kind, kTrapBallista);
  EXPECT_EQ(ballista->x, 5);
  EXPECT_EQ(ballista->y, 5);
  EXPECT_EQ(ballista->data[2], 0) << "free";
  EXPECT_EQ(std::memcmp(GetTrapEntry(1), &hazard, sizeof hazard), 0);
  EXPECT_EQ(unit->state & kUnitOnBallista, 0u);
}

TEST_F(TrapsTest, BallistaEntriesGiveTheirItemKind) {
  ClearTrapList();
  AddTrap(1, 1, kTrapMapObject, 0);
  AddTrap(2, 2, kTrapBallista, 54);
  // The argument is an index into the trap list, not a position; an index without a ballista entry
  // gives 0.
  EXPECT_EQ(BallistaEntryDataByte(1), 54);
  EXPECT_EQ(BallistaEntryDataByte(99), 0);
}

}  // namespace
