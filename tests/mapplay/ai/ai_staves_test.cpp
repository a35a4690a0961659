// The computer players' staves: whom a healer picks and by which threshold,
// which staff's choice stands by rank, the area heal's counts and the byte
// keys of the silence and sleep staves.
#include "mapplay/ai/ai_staves.h"

#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_retreat.h"
#include "rules/items.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kAiStavesSword = 1;
constexpr int kAiStavesTome = 5;  // magic, range 1-2
constexpr int kAiStavesHealStaff = 75;
constexpr int kRangeHealStaff = 78;
constexpr int kAreaHealStaff = 79;
constexpr int kSilenceStaff = 81;
constexpr int kSleepStaff = 82;
constexpr int kWarpStaff = 84;
constexpr int kUnusedStaff = 86;  // outside the used kinds
// Serves both as the staff sheets' weapon type and as the index into weaponExp that Build fills,
// so the two stay in step.
constexpr int kAiStavesStaffType = 4;
constexpr int kTomeType = 5;
constexpr int kHealer = 0x81;

// Packs an item word with the kind in the low byte and 20 in the high byte: kind 75 (0x4B) becomes
// 0x144B. The kind has to stay below 256 or it would spill into the count.
uint16_t AiStavesFull(int kind) { return static_cast<uint16_t>(kind | 20 << 8); }

// The target filter for the silence and sleep tests. It goes by the side bits of the id, so units
// 1 and 2 pass and the healer 0x81 does not. The healing and warp tests pass nullptr instead.
bool AcceptsPlayerUnits(const MapUnit* unit) { return (unit->id & kSideMask) == kSidePlayer; }

class AiStavesTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ItemSheet sword = Item(kAiStavesSword, kItemWeapon, 0, 30, 10);
    // The high nibble is the minimum range and the low nibble the maximum, so 0x11 is adjacent
    // tiles and the tome's 0x12 is one to two tiles.
    sword.range = 0x11;
    rom_.PutItem(kAiStavesSword, sword);
    ItemSheet tome = Item(kAiStavesTome, kItemWeapon | kItemMagic, kTomeType, 30, 10);
    tome.range = 0x12;
    rom_.PutItem(kAiStavesTome, tome);
    // Rank 0 is the neutral start. A test about ranks writes the sheet again through PutStaff.
    for (int kind : {kAiStavesHealStaff, kRangeHealStaff, kAreaHealStaff, kSilenceStaff, kSleepStaff,
                     kWarpStaff, kUnusedStaff})
      PutStaff(kind, 0);
    // The phase state is global and outlives a test. Zeroing it also sets unitScratch to 0, which
    // selects the default healing rules.
    gAiPhase = AiPhaseState{};
    ClearAiDecision();
    // AiFindTargetWithFilter takes no unit, so the one that decides has to be named here, and the
    // phase below has to match its side.
    gAiCurrentUnitId = kHealer;
    gPlayState.phase = kSideEnemy;
  }

  // Stores the whole sheet anew, so a second call for the same kind replaces its rank. All staves
  // get range 1 here, whatever their kind.
  void PutStaff(int kind, int rank) {
    ItemSheet staff = Item(kind, kItemStaff, kAiStavesStaffType, 20, 10);
    staff.range = 0x11;
    staff.requiredRank = static_cast<uint8_t>(rank);
    rom_.PutItem(kind, staff);
  }

  // The healer can use every staff; the aux map (the threat) is clear.
  void Build(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units) {
    // The chapter comes first because the lines below look up the healer in it. The rows and units
    // must therefore include one with id kHealer.
    BuildChapter(rows, units);
    // 100 lies above the highest staff rank the tests use, 60, so rank decides between staves and
    // does not bar one.
    UnitBySlot(kHealer)->weaponExp[kAiStavesStaffType] = 100;
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    // Cases run in a loop on one global decision; without this a target found by the previous case
    // could still be there.
    ClearAiDecision();
  }
};

TEST_F(AiStavesTest, HealerThresholdFollowsUnitScratch) {
  struct Case {
    const char* name;
    int scratch;
    int hp;  // of 20
    bool retreating;
    bool heals;
  };
  // With scratch 0 the retreat flag alone counts: 2 of 20 HP is passed over, 19 of 20 is healed.
  // With scratch 50 the HP share counts instead: 10 of 20 is exactly 50 % and still qualifies,
  // while 12 of 20 is 60 % and fails even though the ally retreats.
  const Case cases[] = {
      {"default rules ignore a hurt ally that is not retreating", 0, 2, false, false},
      {"default rules heal a retreating ally", 0, 19, true, true},
      {"a threshold of 50 heals an ally at 10 %", 50, 2, false, true},
      {"a threshold of 50 heals an ally at exactly 50 %", 50, 10, false, true},
      {"a threshold of 50 skips an ally at 60 %", 50, 12, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ally stands at (2, 0) with free tiles to its right, left and below, so the expected
    // stand at (3, 0) shows the order in which equal tiles are taken.
    Build({"E.A..", "....."}, {{'E', kHealer, 1, 1, {AiStavesFull(kAiStavesHealStaff)}}, {'A', 0x82}});
    MapUnit* ally = UnitBySlot(0x82);
    ally->hp = static_cast<int8_t>(c.hp);
    ally->aiFlags = c.retreating ? kAiRetreating : 0;
    gAiPhase.unitScratch = static_cast<uint8_t>(c.scratch);
    EXPECT_EQ(AiFindTargetWithFilter(nullptr), c.heals);
    if (c.heals) {
      EXPECT_EQ(gAiDecision.kind, kAiDecisionStaff);
      EXPECT_EQ(gAiDecision.target, 0x82);
      EXPECT_EQ(gAiDecision.slot, 0);
      // The first of right, left, below, above on equal values.
      EXPECT_EQ(gAiDecision.x, 3);
      EXPECT_EQ(gAiDecision.y, 0);
    }
  }
}

TEST_F(AiStavesTest, LaterStaffOfLowerRankKeepsTheEarlierChoice) {
  struct Case {
    const char* name;
    int firstRank;
    int secondRank;
    int secondKind;
    int status;
    int slot;  // -1: nothing recorded
  };
  // On equal ranks the later slot wins, so an earlier staff survives only against a strictly lower
  // rank: 50 then 0 keeps slot 0, 50 then 50 moves to slot 1.
  const Case cases[] = {
      {"a lower rank later does not replace", 50, 0, kRangeHealStaff, 0, 0},
      {"an equal rank later replaces", 50, 50, kRangeHealStaff, 0, 1},
      {"a higher rank later replaces", 0, 60, kRangeHealStaff, 0, 1},
      {"a kind outside the used set is skipped", 0, 0, kUnusedStaff, 0, 0},
      {"a silenced user uses none", 0, 0, kRangeHealStaff, kStatusSilence, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sheets are rewritten for each case, since the ranks of the case before would otherwise
    // remain in the item table.
    PutStaff(kAiStavesHealStaff, c.firstRank);
    PutStaff(c.secondKind, c.secondRank);
    Build(
        {"E.A..", "....."},
        {{'E', kHealer, 1, 1, {AiStavesFull(kAiStavesHealStaff), AiStavesFull(c.secondKind)}}, {'A', 0x82}});
    // A hurt, retreating ally gives both healing staves a valid target, so the recorded slot
    // depends on rank, kind and the healer's status.
    UnitBySlot(0x82)->hp = 3;
    UnitBySlot(0x82)->aiFlags = kAiRetreating;
    UnitBySlot(kHealer)->status = static_cast<uint16_t>(c.status);
    EXPECT_EQ(AiFindTargetWithFilter(nullptr), c.slot >= 0);
    if (c.slot >= 0) {
      EXPECT_EQ(gAiDecision.slot, c.slot);
    }
  }
}

TEST_F(AiStavesTest, AreaHealNeedsThreeRetreatingAndTwoInRange) {
  struct Case {
    const char* name;
    std::string row;
    int retreating;  // of A, B, C in that order
    bool heals;
  };
  // The two counts fail separately. In the first row A and B are close but C does not retreat; in
  // the last all three retreat but B and C are at the far end, which leaves one in range.
  const Case cases[] = {
      {"two retreating in the faction", "EAB....................C", 2, false},
      {"three retreating, two in range", "EAB....................C", 3, true},
      {"three retreating, one in range", "EA....................BC", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({c.row},
          {{'E', kHealer, 1, 1, {AiStavesFull(kAreaHealStaff)}}, {'A', 0x82}, {'B', 0x83}, {'C', 0x84}});
    // A, B and C hold consecutive slots from 0x82, so a count of 2 marks A and B and leaves C
    // alone.
    for (int i = 0; i < c.retreating; ++i) UnitBySlot(0x82 + i)->aiFlags = kAiRetreating;
    EXPECT_EQ(AiFindTargetWithFilter(nullptr), c.heals);
    if (c.heals) {
      EXPECT_EQ(gAiDecision.kind, kAiDecisionStaff);
      // The area heal names no single unit, so the target stays 0 and the kind alone tells that a
      // staff was chosen.
      EXPECT_EQ(gAiDecision.target, 0);
    }
  }
}

TEST_F(AiStavesTest, OffensiveStaffKeysWrapAtEightBits) {
  struct Case {
    const char* name;
    int staff;
    int powerP, levelP;  // P's key wraps past 255; Q's does not
    int powerQ, levelQ;
  };
  // In full integers P would win both cases, 280 against 220 and 300 against 150. Kept in a byte,
  // P's keys drop to 24 and 44, and the higher key is Q's.
  const Case cases[] = {
      // Hit 100: P (100 + 40) x 2 = 280 -> 24; Q (100 + 10) x 2 = 220.
      {"silence", kSilenceStaff, 40, 1, 10, 1},
      // Hit 100: P 100 + 200 = 300 -> 44; Q 100 + 50 = 150.
      {"sleep", kSleepStaff, 0, 200, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both targets carry a tome because the silence staff passes over units without magic. The
    // sleep case uses the same setup.
    Build({"E....PQ", "......."}, {{'E', kHealer, 1, 1, {AiStavesFull(c.staff)}},
                                   {'P', 1, 1, 1, {AiStavesFull(kAiStavesTome)}},
                                   {'Q', 2, 1, 1, {AiStavesFull(kAiStavesTome)}}});
    UnitBySlot(kHealer)->power = 20;  // hit capped at 100 at these distances
    UnitBySlot(1)->power = static_cast<int8_t>(c.powerP);
    // 200 does not fit a signed byte and is held as -56. The key comes out the same modulo 256
    // either way: 100 + 200 = 300 and 100 - 56 both give 44.
    UnitBySlot(1)->level = static_cast<int8_t>(static_cast<uint8_t>(c.levelP));
    UnitBySlot(2)->power = static_cast<int8_t>(c.powerQ);
    UnitBySlot(2)->level = static_cast<int8_t>(c.levelQ);
    EXPECT_TRUE(AiFindTargetWithFilter(AcceptsPlayerUnits));
    EXPECT_EQ(gAiDecision.kind, kAiDecisionStaff);
    EXPECT_EQ(gAiDecision.target, 2);
    // Standing within the staff's reach of the target, on a free tile.
    EXPECT_EQ(gBattleMapGrids.UnitMap[gAiDecision.y][gAiDecision.x] == 0 ||
                  gBattleMapGrids.UnitMap[gAiDecision.y][gAiDecision.x] == kHealer,
              true);
  }
}

TEST_F(AiStavesTest, OffensiveStavesSkipTargetsAlreadyAffected) {
  Build({"E....P.", "......."},
        {{'E', kHealer, 1, 1, {AiStavesFull(kSleepStaff)}}, {'P', 1, 1, 1, {AiStavesFull(kAiStavesSword)}}});
  UnitBySlot(kHealer)->power = 20;
  // Staff, target and distance stay the same across the next two checks, so the status alone turns
  // the result from false to true.
  UnitBySlot(1)->status = kStatusSleep;
  EXPECT_FALSE(AiFindTargetWithFilter(AcceptsPlayerUnits));
  UnitBySlot(1)->status = 0;
  EXPECT_TRUE(AiFindTargetWithFilter(AcceptsPlayerUnits));
  // A unit without magic is no silence target.
  ClearAiDecision();
  // Swaps the staff in place without rebuilding the map. The target holds just a sword, and its
  // status is already 0, so the missing magic is what rules it out.
  UnitBySlot(kHealer)->items[0] = AiStavesFull(kSilenceStaff);
  EXPECT_FALSE(AiFindTargetWithFilter(AcceptsPlayerUnits));
}

TEST_F(AiStavesTest, WarpSendsAnAllyTowardsAnySideNotItsOwn) {
  struct Case {
    const char* name;
    int otherId;  // the unit at 'X'
    int allyLevel;
    uint8_t allyFlags;
    bool warps;
  };
  // The last three cases each break one condition of a working warp: the other unit's side, the
  // ally's level, or its retreat flag.
  const Case cases[] = {
      {"an other-army unit is an enemy", 0x41, 5, 0, true},
      {"so is a player unit", 1, 5, 0, true},
      {"a unit of the own side is none", 0x83, 5, 0, false},
      {"a level-0 ally is not warped", 0x41, 0, 0, false},
      {"a retreating ally is not warped", 0x41, 5, kAiRetreating, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"E.G.....X..........."},
          {{'E', kHealer, 1, 0, {AiStavesFull(kWarpStaff)}}, {'G', 0x82, 1, c.allyLevel}, {'X', c.otherId}});
    // The healer itself, of level 0, is never the one warped.
    UnitBySlot(0x82)->aiFlags = c.allyFlags;
    EXPECT_EQ(AiFindTargetWithFilter(nullptr), c.warps);
    if (c.warps) {
      EXPECT_EQ(gAiDecision.target, 0x82);
      // The ally stands at x 2, so the healer takes the tile to its right, as in the healing test.
      EXPECT_EQ(gAiDecision.x, 3);
      // The cheapest free tile outside the healer's reach that the ally
      // reaches, the enemy one step beyond it.
      EXPECT_EQ(gAiDecision.tileX, 7);
      EXPECT_EQ(gAiDecision.tileY, 0);
    }
  }
}

constexpr int kThiefClass = 3;  // ability 4, walks onto chests
constexpr int kChestSkillClass = 51;
constexpr int kAiStavesChest = 33;

class AiSpecialItemsTest : public AiStavesTest {
 protected:
  void SetUp() override {
    AiStavesTest::SetUp();
    // A copy of the foot costs in which chest terrain costs 1, so that a chest can itself be a
    // tile to stand on.
    std::array<int8_t, rules_rom::kTerrainCount> costs = FootCosts();
    costs[kAiStavesChest] = 1;
    for (int number : {kThiefClass, kChestSkillClass}) {
      ClassSheet sheet = Class(number);
      sheet.movement = 5;
      // The chest skill class gets no ability bit, so its case below passes by class number and
      // not by ability.
      sheet.abilities = number == kThiefClass ? 0x4 : 0;
      rom_.AddClassMoveCosts(sheet, costs, costs, costs);
      rom_.PutClass(number, sheet);
    }
    rom_.PutItem(kLockpick, Item(kLockpick, 0, 9, 20, 10));
    rom_.PutItem(kAiStavesSword + 1, Item(kAiStavesSword + 1, 0, 0, 20, 10));  // weapon type 0
  }
};

TEST_F(AiSpecialItemsTest, FullThiefTurnsToTheExitsBehindTheFlagGates) {
  struct Case {
    const char* name;
    int klass;
    uint32_t chapterFlags;
    int items;
    int lockpick;  // its kind
    uint8_t flagsBefore;
    bool turns;
  };
  // Bit 0x2 of the chapter flags opens the lockpick gate; 0x5 sets the bits on both sides of it
  // and leaves it closed. Five items count as full, four do not.
  const Case cases[] = {
      {"a full thief with the lockpick flag", kThiefClass, 0x2, 5, kLockpick, 0, true},
      {"the lockpick gate closed", kThiefClass, 0x5, 5, kLockpick, 0, false},
      {"a thief with room left", kThiefClass, 0x2, 4, kLockpick, 0, false},
      {"already heading for the exits", kThiefClass, 0x2, 5, kLockpick, kAiUsesExitPoints, false},
      {"an item of weapon type 0 is no special item", kThiefClass, 0x2, 5, kAiStavesSword + 1, 0, false},
      {"the chest skill needs no flag", kChestSkillClass, 0, 5, kAiStavesSword, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the inventory with swords and then puts the tested kind in slot 0, so at most one item
    // can be the special one.
    std::vector<uint16_t> items(static_cast<size_t>(c.items), AiStavesFull(kAiStavesSword));
    items[0] = AiStavesFull(c.lockpick);
    Build({"T....", "....."}, {{'T', kHealer, c.klass, 1, items}});
    MapUnit* unit = UnitBySlot(kHealer);
    unit->aiFlags = c.flagsBefore;
    gAiPhase.chapterAiFlags = c.chapterFlags;
    // Any value but 0 would do: a turn resets the stage to 0, and a refusal has to leave the 3
    // untouched.
    gAiPhase.stageIndex = 3;
    EXPECT_EQ(AiTrySpecialItems(), c.turns);
    EXPECT_EQ(gAiPhase.stageIndex, c.turns ? 0 : 3);
    // A unit already heading for the exits is refused but keeps its flag, hence the second half of
    // the condition.
    EXPECT_EQ((unit->aiFlags & kAiUsesExitPoints) != 0, c.turns || c.flagsBefore != 0);
  }
}

TEST_F(AiSpecialItemsTest, DoorKeyStandsNextToTheNearestDoor) {
  struct Case {
    const char* name;
    std::string row;
    int standX;  // -1: none
  };
  const Case cases[] = {
      {"the near side of the door", "K...d...", 3},
      {"the nearer of two doors", "K...d..d", 3},
      {"a door behind a wall", "K..#d...", -1},
      {"no door", "K.......", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The map is a single row, so a wall at x 3 cuts off the door at x 4 with no way round.
    Build({c.row}, {{'K', kHealer}});
    int x = -1;
    int y = -1;
    EXPECT_EQ(AiDoorKeyGoal(UnitBySlot(kHealer), &x, &y), c.standX >= 0);
    if (c.standX >= 0) {
      EXPECT_EQ(x, c.standX);
      EXPECT_EQ(y, 0);
    }
  }
}

TEST_F(AiSpecialItemsTest, ThiefGoals) {
  struct Case {
    const char* name;
    std::string row;
    int flags;
    bool found;
    int standX, goalX;
    int result0;
  };
  // 'c' marks a chest; 'd' is a door.
  const Case cases[] = {
      {"a chest within movement", "T..c......", 0, true, 3, 3, 0},
      {"a door: its cheapest neighbour", "T.....d...", 0, true, 5, 6, 0},
      {"a chest beyond movement stands on itself", "T.........c", 0, true, 10, 10, 0},
      {"nothing to open", "T.........", 0, false, 0, 0, 5},
      {"chests excluded by flag 4 still count", "T..c......", 4, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({c.row}, {{'T', kHealer, kThiefClass, 1, {AiStavesFull(kLockpick)}}});
    // Chests are written into the terrain grid after Build, which lays out the map. Row 0 is
    // enough because these maps have one row.
    for (int x = 0; x < static_cast<int>(c.row.size()); ++x) {
      if (c.row[static_cast<size_t>(x)] == 'c') gBattleMapGrids.TerrainMap[0][x] = kAiStavesChest;
    }
    // Clears what the previous case left, so that the 5 for an empty map cannot be mistaken for
    // the result of the excluded chest, which is 0.
    gAiPhase.result[0] = gAiPhase.result[1] = 0;
    // -1 is no map coordinate, so an output the call failed to write would not match in the found
    // cases.
    int sx = -1;
    int sy = -1;
    int gx = -1;
    int gy = -1;
    EXPECT_EQ(AiThiefGoalTwoPass(UnitBySlot(kHealer), c.flags, &sx, &sy, &gx, &gy), c.found);
    if (c.found) {
      EXPECT_EQ(sx, c.standX);
      EXPECT_EQ(gx, c.goalX);
      EXPECT_EQ(sy, 0);
      EXPECT_EQ(gy, 0);
    } else {
      // Both failures set result[1] to 1, and result[0] tells them apart: 5 when there is nothing
      // to open, 0 when a chest exists but the flags exclude it.
      EXPECT_EQ(gAiPhase.result[0], c.result0);
      EXPECT_EQ(gAiPhase.result[1], 1);
    }
  }
}

}  // namespace
