// The routines the AI scripts call: each table of cases puts a few units
// on a small map and reads the AiResult bytes and the decision back.
#include "mapplay/ai/ai_script_routines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ai_script_data.h"
#include "engine/core/play_state.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_retreat.h"
#include "mapplay/ai/ai_scripts.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// In the nesting test below, a leader that runs this script too has its own leader asked in turn,
// while a unit on the attack script names a target itself.
constexpr int kFollowLeaderScript = 13;
constexpr int kAttackScript = 0;
constexpr int kAiScriptRoutinesSword = 1;  // range 1
constexpr int kAiScriptRoutinesHealStaff = 75;
constexpr int kStaffType = 4;
constexpr int kLastCharacter = 8;  // characters 1..8 are in the ROM
constexpr int kSleepStatus = 2;    // one of the kinds the area item skips
constexpr int kPoisonStatus = 5;   // one it does not

// Fixture that writes the item and character sheets once and then builds small maps as often as a
// test needs. Ids from 0x81 up are the side whose decisions are tested, and ids from 1 up are the
// player units it faces. A test that calls Build sets items, characters, status and turn
// afterwards, because Build places the units and resets the phase, the turn and the decision.
class AiScriptRoutinesTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    // Units find each other by character number, so every character they
    // name must be in the ROM.
    for (int c = 2; c <= kLastCharacter; ++c) rom_.PutCharacter(c, Character(c, kFootClass));
    ItemSheet sword = Item(kAiScriptRoutinesSword, kItemWeapon, 0, 40, 0);
    // The high digit of a range is the least distance and the low digit the greatest: 0x11 reaches
    // exactly 1 tile, while 0x12 on the area item below covers the ring of 1 to 2 tiles.
    sword.range = 0x11;
    sword.might = 5;
    sword.hit = 80;
    rom_.PutItem(kAiScriptRoutinesSword, sword);
    ItemSheet area = Item(kAreaItemKind, kItemStaff, kStaffType, 5, 0);
    area.range = 0x12;
    rom_.PutItem(kAreaItemKind, area);
    ItemSheet heal = Item(kAiScriptRoutinesHealStaff, kItemStaff, kStaffType, 20, 0);
    heal.range = 0x11;
    rom_.PutItem(kAiScriptRoutinesHealStaff, heal);
    // Puts a at (0, 0), b at (2, 1) and p at (5, 3). SmallRoutines relies on b's tile for its
    // rectangles.
    Build({"a.....", "..b...", "......", ".....p"}, {{'a', 0x81}, {'b', 0x82}, {'p', 1}});
    // Leaders are looked up by character number, so the two units need different ones. This has to
    // follow Build, which places the units in their slots.
    UnitBySlot(0x81)->character = CharacterSheetOf(2);
    UnitBySlot(0x82)->character = CharacterSheetOf(3);
  }

  // The chapter with the decision state of a fresh unit; every unit has
  // the same plain stats.
  void Build(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units) {
    BuildChapter(rows, units);
    for (const AsciiUnit& u : units) {
      MapUnit* unit = UnitBySlot(u.id);
      // Equal stats leave position, items and resistance as what tells units apart, so the
      // expected targets and hit chances in the tables stay easy to work out.
      unit->power = unit->skill = unit->speed = 5;
    }
    // One test runs Build for each of its cases, so grid, phase and decision are reset here;
    // otherwise the answer of one case could pass for the answer of the next.
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    gAiPhase = {};
    // Starts at 1 so that a routine which restarts the stages, by setting the index to 0, leaves a
    // visible change.
    gAiPhase.stageIndex = 1;
    // Turn 2 is the ordinary case. In turn 1 the area item routine finds nothing and the summon
    // check passes whatever the map holds, so tests of that turn set it themselves.
    gPlayState.turn = 2;
    ClearAiDecision();
  }

  // Makes one unit the decider in both places that name it, the current id and the active unit
  // pointer. They have to agree; the leader test checks that both are back on the decider after a
  // nested query.
  static void Decide(int id) {
    gAiCurrentUnitId = static_cast<uint8_t>(id);
    SetActiveUnitPointer(UnitBySlot(id));
  }

  // Makes a unit follow a leader, named by character number and not by unit id, in the last
  // support slot. A number of 0 means that it has no leader. The script position goes back to 0 so
  // that a nested run starts at the first entry.
  static MapUnit* Follower(int id, int leaderCharacter) {
    MapUnit* unit = UnitBySlot(id);
    unit->ai1Script = kFollowLeaderScript;
    unit->ai1Position = 0;
    unit->supports[kSupportSlots - 1] = static_cast<uint8_t>(leaderCharacter);
    return unit;
  }
};

// Two ways of having no target must stay distinguishable: a leader number of 0 leaves the result
// bytes as they were, while a number that nobody on the map carries sets the second byte to 1.
// Both return 0.
TEST_F(AiScriptRoutinesTest, QueryWithoutLeaderWritesNothingAndAbsentLeaderSaysSo) {
  MapUnit* unit = Follower(0x81, 0);
  gAiCurrentUnitId = 0x81;
  // 7 is a marker that neither path writes, so finding it again proves that the bytes were left
  // alone.
  gAiPhase.result[0] = 7;
  gAiPhase.result[1] = 7;
  EXPECT_EQ(AiQueryLeaderTarget(nullptr), 0);
  EXPECT_EQ(gAiPhase.result[0], 7);
  EXPECT_EQ(gAiPhase.result[1], 7);
  unit->supports[kSupportSlots - 1] = 99;
  EXPECT_EQ(AiQueryLeaderTarget(nullptr), 0);
  EXPECT_EQ(gAiPhase.result[1], 1);
}

TEST_F(AiScriptRoutinesTest, SmallRoutines) {
  MapUnit* unit = UnitBySlot(0x82);  // at (2, 1)
  gAiCurrentUnitId = 0x82;
  struct Rect {
    uint8_t args[4];
    int want;
  };
  // The four bytes are left, top, right and bottom, with the borders included. For the unit at (2,
  // 1) the one-tile rectangle {2, 1, 2, 1} holds it, {3, 0, 5, 3} begins one column too far right
  // and {0, 2, 5, 3} one row too low.
  const Rect rects[] = {{{2, 1, 2, 1}, 1}, {{0, 0, 5, 3}, 1}, {{3, 0, 5, 3}, 0}, {{0, 2, 5, 3}, 0}};
  for (const Rect& r : rects) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(r.args, r.args + 4)));
    // The return value is not the answer: it is 0 for inside and outside alike, and the answer is
    // left in the first result byte for a later script entry to test.
    EXPECT_EQ(AiTestInRectangle(r.args), 0);
    EXPECT_EQ(gAiPhase.result[0], r.want);
  }
  unit->aiCounter = 6;
  EXPECT_EQ(AiLoadCounter(nullptr), 0);
  EXPECT_EQ(gAiPhase.result[0], 6);
  gAiPhase.stageIndex = 2;
  EXPECT_EQ(AiRestartStages(nullptr), 0);
  EXPECT_EQ(gAiPhase.stageIndex, 0);
  // Same layout as a successful AiAreaItemBestTile leaves behind: found, x, y, target, item slot.
  // The recorder turns these bytes into a decision, so both routines have to agree on the order.
  const uint8_t answer[] = {1, 4, 5, 0x83, 2};
  for (int i = 0; i < 5; ++i) gAiPhase.result[i] = answer[i];
  EXPECT_EQ(AiRecordAreaItemAttack(nullptr), 1);
  EXPECT_EQ(gAiDecision.kind, kAiDecisionAttackWithSlot);
  EXPECT_EQ(gAiDecision.x, 4);
  EXPECT_EQ(gAiDecision.y, 5);
  EXPECT_EQ(gAiDecision.target, 0x83);
  EXPECT_EQ(gAiDecision.slot, 2);
  // The summon overwrites the attack recorded just before, and the decision names the current
  // unit, 0x82.
  EXPECT_EQ(AiRecordSummon(nullptr), 1);
  EXPECT_EQ(gAiDecision.kind, kAiDecisionSecondSummon);
  EXPECT_EQ(gAiDecision.unit, 0x82);
}

// The reach is the move times the scale over 16, rounded down, plus the weapon's range if the
// second byte asks for it. A scale of 8 gives 5 * 8 / 16 = 2, and the sword makes it 3, which
// takes in p only; 32 gives 10 + 1 = 11 and takes in all three. The ally at distance 3 is never
// part of the count.
TEST_F(AiScriptRoutinesTest, CountEnemiesInReachScalesTheMove) {
  struct Case {
    const char* name;
    uint8_t args[3];  // scale in sixteenths, by weapon, result index
    bool armed;
    int want;
  };
  // The decider moves 5 and its sword reaches 1; p, q and r stand 3, 4 and
  // 7 tiles away, its ally b 3 tiles away.
  const Case cases[] = {
      {"half a move and the sword reach 3", {8, 1, 0}, true, 1},
      {"a double move with the sword reaches all", {32, 1, 0}, true, 3},
      {"half a move without the weapon reaches 2", {8, 0, 1}, true, 0},
      {"a whole move without the weapon", {16, 0, 2}, true, 2},
      {"no weapon to use counts the flood", {8, 1, 3}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"a..pq..r...", "..b........"},
          {{'a', 0x81, kFootClass, 1, {}}, {'b', 0x82}, {'p', 1}, {'q', 2}, {'r', 3}});
    if (c.armed) UnitBySlot(0x81)->items[0] = kAiScriptRoutinesSword;
    Decide(0x81);
    // The third argument picks the result byte to write. The marker 99 makes an expected count of
    // 0 prove that the routine wrote it and did not merely find a cleared byte.
    gAiPhase.result[c.args[2]] = 99;
    EXPECT_EQ(AiCountEnemiesInReach(c.args), 0);
    EXPECT_EQ(gAiPhase.result[c.args[2]], c.want);
    EXPECT_EQ(gAiDecision.decided, 0);
  }
}

// The unit's counter is the index of the next route point. It moves on only when that point can be
// reached this turn: from (1, 1) with counter 0 the goal is (3, 1) and the counter becomes 1. From
// (7, 5) the same point is 8 tiles away, so the unit walks 5 of them and keeps 0. An index at or
// past the end marker starts the route again.
TEST_F(AiScriptRoutinesTest, PatrolWalksRouteZeroAndStartsItAgain) {
  struct Case {
    const char* name;
    int x, y;  // the patroller
    int counter;
    int route;
    bool armed;
    int enemyX, enemyY;
    int wantStep;
    int wantCounter;
    int wantX, wantY;  // -1: no decision
    int wantResult;    // AiResult[0]
  };
  // Route 0 runs (3, 1), (3, 5), (7, 5), (7, 1).
  const Case cases[] = {
      {"a point in reach is the goal and the next one is counted", 1, 1, 0, 0, false, 0, 5, 1, 1, 3, 1, 0},
      {"the third point", 5, 5, 2, 0, false, 0, 0, 1, 3, 7, 5, 0},
      {"after the last point the route starts again", 7, 2, 4, 0, false, 0, 5, 1, 1, 3, 1, 0},
      {"a counter past the end starts it again", 3, 4, 9, 0, false, 0, 0, 1, 1, 3, 1, 0},
      // The closest tiles tie at 3 from the point; the top-most wins.
      {"a point out of reach keeps the counter", 7, 5, 0, 0, false, 0, 0, 1, 0, 6, 1, 0},
      {"route 2 does not exist", 1, 1, 0, 2, false, 0, 5, 0, 0, -1, -1, 0},
      {"an enemy in the attack area is counted instead", 1, 1, 0, 0, true, 5, 3, 0, 0, -1, -1, 1},
      {"armed with nobody in reach patrols", 7, 0, 3, 0, true, 0, 5, 1, 4, 7, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eight columns by six rows are just enough for route 0, whose farthest corner is (7, 5).
    std::vector<std::string> rows(6, std::string(8, '.'));
    rows[c.y][c.x] = 'a';
    rows[c.enemyY][c.enemyX] = 'p';
    Build(rows, {{'a', 0x81}, {'p', 1}});
    MapUnit* unit = UnitBySlot(0x81);
    // The route number sits in the high byte of the word. Number 2 is one past the last of the two
    // routes, so that case returns 0 without a decision or a change of counter.
    unit->aiWord = static_cast<uint16_t>(c.route << 8);
    unit->aiCounter = static_cast<uint8_t>(c.counter);
    if (c.armed) unit->items[0] = kAiScriptRoutinesSword;
    Decide(0x81);
    // 1 goes with a recorded move. 0 means no move was made, either because the route does not
    // exist or because an armed unit has an enemy in its attack area: from (1, 1) to (5, 3) is 6
    // tiles, 5 of movement plus 1 of sword.
    EXPECT_EQ(AiPatrol(nullptr), c.wantStep);
    EXPECT_EQ(unit->aiCounter, c.wantCounter);
    EXPECT_EQ(gAiPhase.result[0], c.wantResult);
    if (c.wantX < 0) {
      EXPECT_EQ(gAiDecision.decided, 0);
      continue;
    }
    ASSERT_EQ(gAiDecision.decided, 1);
    EXPECT_EQ(gAiDecision.kind, kAiDecisionMove);
    EXPECT_EQ(gAiDecision.x, c.wantX);
    EXPECT_EQ(gAiDecision.y, c.wantY);
  }
}

// The leader's target comes in through the first result byte and is tried first, even with another
// enemy closer: at x 4 it is 2 tiles off and still chosen over the adjacent one at x 1. With the
// target at x 11, 9 tiles away, an enemy at x 5 on the way is attacked instead, but one at x 0
// lies behind and is ignored in favour of a move.
TEST_F(AiScriptRoutinesTest, AttackOnTheLeadersTarget) {
  struct Case {
    const char* name;
    int target;           // AiResult[0]
    int targetX, otherX;  // of players 1 and 2, on row 1
    int wantKind;         // -1: nothing recorded
    int wantTarget;
  };
  // The attacker stands at (2, 1) and reaches 6 tiles.
  const Case cases[] = {
      {"no target: the stage ends with nothing", 0, 4, 0, -1, 0},
      {"the target in reach is attacked, not the other", 1, 4, 1, kAiDecisionAttack, 1},
      {"out of reach: another enemy on its side", 1, 11, 5, kAiDecisionAttack, 2},
      {"out of reach, the other behind: a move towards it", 1, 11, 0, kAiDecisionMove, 0},
      {"a target that has gone: nothing", 3, 11, 5, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows = {"............", "..a.........", "............"};
    rows[1][c.targetX] = 't';
    rows[1][c.otherX] = 'o';
    Build(rows, {{'a', 0x81, kFootClass, 1, {kAiScriptRoutinesSword}},
                 {'t', 1, kFootClass, 1, {kAiScriptRoutinesSword}},
                 {'o', 2, kFootClass, 1, {kAiScriptRoutinesSword}}});
    Decide(0x81);
    gAiPhase.result[0] = static_cast<uint8_t>(c.target);
    // Returns 1 in all five cases, also when nothing was recorded, so the decided flag is what
    // tells the outcomes apart.
    EXPECT_EQ(AiAttackLeaderTarget(nullptr), 1);
    if (c.wantKind < 0) {
      EXPECT_EQ(gAiDecision.decided, 0);
      continue;
    }
    ASSERT_EQ(gAiDecision.decided, 1);
    EXPECT_EQ(gAiDecision.kind, c.wantKind);
    EXPECT_EQ(gAiDecision.target, c.wantTarget);
    if (c.wantKind == kAiDecisionMove) {
      // Five steps along the row towards the target.
      EXPECT_EQ(gAiDecision.x, 7);
      EXPECT_EQ(gAiDecision.y, 1);
    }
  }
}

// Asking a leader for its target means working out the leader's own decision, which may ask a
// further leader. A unit met again in that chain must end the query with target 0, or it would
// recurse without end. In the last case 0x81 asks 0x82, which asks 0x83; that one attacks p, and
// its id 1 comes back through both.
TEST_F(AiScriptRoutinesTest, LeaderQueriesEndOnSelfLeadersAndCyclesAndStillNest) {
  struct Case {
    const char* name;
    int leaderOf[3];  // leader characters of 0x81, 0x82, 0x83 (characters 2, 3, 4)
    int wantTarget;
  };
  const Case cases[] = {
      {"a self-leader", {2, 0, 0}, 0},
      {"two units leading each other", {3, 2, 0}, 0},
      {"three in a ring", {3, 4, 2}, 0},
      {"distinct leaders nest: the leader's leader names the target", {3, 4, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"a.b.c", "..p.."}, {{'a', 0x81, kFootClass, 1, {kAiScriptRoutinesSword}},
                               {'b', 0x82, kFootClass, 1, {kAiScriptRoutinesSword}},
                               {'c', 0x83, kFootClass, 1, {kAiScriptRoutinesSword}},
                               {'p', 1}});
    for (int i = 0; i < 3; ++i) {
      MapUnit* unit = UnitBySlot(0x81 + i);
      unit->character = CharacterSheetOf(2 + i);
      Follower(0x81 + i, c.leaderOf[i]);
      // A unit without a leader gets the plain attack script, so the end of a chain has a target
      // of its own to name.
      if (!c.leaderOf[i]) unit->ai1Script = kAttackScript;
    }
    MapUnit* decider = UnitBySlot(0x81);
    Decide(0x81);
    gAiPhase.result[0] = gAiPhase.result[1] = 7;
    EXPECT_EQ(AiQueryLeaderTarget(nullptr), 0);
    EXPECT_EQ(gAiPhase.result[0], c.wantTarget);
    // The nested runs borrow the decision, the current id, the active unit and the script
    // positions. After the query all of these must be as the decider left them, or it would go on
    // with another unit's state.
    EXPECT_EQ(gAiDecision.decided, 0);
    EXPECT_EQ(gAiCurrentUnitId, 0x81);
    EXPECT_EQ(ActiveUnit(), decider);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UnitBySlot(0x81 + i)->ai1Position, 0) << "unit " << i;

    // The whole first stage ends too, through the script's own loop.
    ClearAiDecision();
    AiStageFirstScript();
    EXPECT_EQ(gAiCurrentUnitId, 0x81);
    EXPECT_EQ(ActiveUnit(), decider);
  }
}

// A tile needs enough targets in the ring and enough of them at or above the sure-hit chance. With
// the limit at 48, q at 48 just counts; one point of resistance lowers it to 43, and p at 52 is
// then the only sure target. A success leaves found, x, y, target and slot in the first five
// bytes. A failure writes only the first two, and in the rows past turn 1 the second is the number
// of targets that counted.
TEST_F(AiScriptRoutinesTest, AreaItemTileNeedsEnoughTargetsAndSureHits) {
  struct Case {
    const char* name;
    uint8_t args[3];  // least targets, least sure targets, sure hit
    int turn;
    int qStatus;
    int pResistance, qResistance;
    bool carried;  // the area item, in slot 1
    uint8_t want[6];
  };
  // From (4, 1) the item's ring (1-2) holds p and q, and it is the first
  // such tile in scan order; hit chances are 52 on p and 48 on q, less 5
  // per point of resistance.
  const Case cases[] = {
      {"both sure: the first in the ring's scan order is remembered",
       {2, 1, 48},
       2,
       0,
       0,
       0,
       true,
       {1, 4, 1, 2, 1, 2}},
      {"only p sure", {2, 1, 48}, 2, 0, 0, 1, true, {1, 4, 1, 1, 1, 2}},
      {"too few sure targets", {2, 2, 48}, 2, 0, 0, 1, true, {0, 2, 9, 9, 9, 9}},
      {"too few targets", {3, 1, 48}, 2, 0, 0, 0, true, {0, 2, 9, 9, 9, 9}},
      {"a sleeping target does not count", {2, 1, 48}, 2, kSleepStatus, 0, 0, true, {0, 1, 9, 9, 9, 9}},
      {"a poisoned one does", {2, 1, 48}, 2, kPoisonStatus, 0, 0, true, {1, 4, 1, 2, 1, 2}},
      {"nothing in the first turns", {2, 1, 48}, 1, 0, 0, 0, true, {0, 0, 9, 9, 9, 9}},
      {"nothing written without the item", {2, 1, 48}, 2, 0, 0, 0, false, {9, 9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"a.....", "...p.q"}, {{'a', 0x81}, {'p', 1}, {'q', 2}});
    MapUnit* unit = UnitBySlot(0x81);
    // The sword takes slot 0 so that the slot byte of the answer, 1, can't be mistaken for a
    // default of 0.
    unit->items[0] = kAiScriptRoutinesSword;
    if (c.carried) unit->items[1] = kAreaItemKind;
    UnitBySlot(1)->resistance = static_cast<int8_t>(c.pResistance);
    UnitBySlot(2)->resistance = static_cast<int8_t>(c.qResistance);
    UnitBySlot(2)->status = static_cast<uint16_t>(c.qStatus);
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    Decide(0x81);
    // 9 marks the bytes a case must not touch. Without the item all six stay at 9, so not even the
    // found byte is cleared.
    for (uint8_t& r : gAiPhase.result) r = 9;
    EXPECT_EQ(AiAreaItemBestTile(c.args), 0);
    EXPECT_EQ(std::vector<int>(gAiPhase.result, gAiPhase.result + 6), std::vector<int>(c.want, c.want + 6));
    EXPECT_EQ(gAiDecision.decided, 0);
  }
}

TEST_F(AiScriptRoutinesTest, SummonCheckCountsTargetsAndPlacedTemplates) {
  // The second summon's templates: (3, foot), (4, class 5), the end, then
  // (5, foot), which lies past the end.
  std::vector<uint8_t> templates(kSecondSummonTemplateCount * 20, 0);
  templates[0] = 3;
  templates[1] = kFootClass;
  templates[20] = 4;
  templates[21] = 5;
  templates[60] = 5;
  templates[61] = kFootClass;
  rom_.Builder().PutBytes(kSecondSummonTemplates, templates);
  struct Case {
    const char* name;
    int turn;
    int helpers[4];  // characters of the allies on row 1 (0: none)
    bool qAsleep;
    bool secondDead;
    int want;
  };
  // With q asleep only p is left of the two targets asked for; x, 4 tiles away, does not make up
  // for it. Two matching helpers already reach the limit, since the check needs fewer than two.
  const uint8_t args[] = {2, 2};  // at least two targets, fewer than two helpers
  const Case cases[] = {
      {"one helper placed", 2, {3, 0, 0, 0}, false, false, 1},
      {"two helpers placed", 2, {3, 3, 0, 0}, false, false, 0},
      {"a wrong class and an entry past the end do not count", 2, {3, 4, 5, 0}, false, false, 1},
      {"a dead helper does not count", 2, {3, 3, 0, 0}, false, true, 1},
      {"too few targets", 2, {0, 0, 0, 0}, true, false, 0},
      {"turn 1 summons whatever", 1, {3, 3, 0, 0}, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A player unit of character 3 in the foot class is no helper.
    Build({"p.a.q", "efgh.", "....x"},
          {{'a', 0x81}, {'p', 1}, {'q', 2}, {'x', 3}, {'e', 0x82}, {'f', 0x83}, {'g', 0x84}, {'h', 0x85}});
    UnitBySlot(3)->character = CharacterSheetOf(3);
    for (int i = 0; i < 4; ++i) {
      MapUnit* helper = UnitBySlot(0x82 + i);
      // Character 8 is in no template, so an unused ally stands on the map without counting as a
      // helper.
      helper->character = CharacterSheetOf(c.helpers[i] ? c.helpers[i] : kLastCharacter);
      // The template of character 4 asks for class 5, so the foot class makes this ally a match by
      // character but not by class.
      if (c.helpers[i] == 4) helper->unitClass = ClassSheetOf(kFootClass);
    }
    if (c.qAsleep) UnitBySlot(2)->status = kSleepStatus;
    if (c.secondDead) UnitBySlot(0x83)->state |= kUnitDead;
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    Decide(0x81);
    gAiPhase.result[1] = gAiPhase.result[2] = 9;
    EXPECT_EQ(AiSummonCheck(args), 0);
    EXPECT_EQ(gAiPhase.result[0], c.want);
    if (c.want) {
      EXPECT_EQ(gAiPhase.result[1], 2);
      EXPECT_EQ(gAiPhase.result[2], 0);
    }
  }
}

// Two allies of character 3 would block the summon if the templates of the previous test were
// there. With none to match, the helper count is 0 and the two targets alone let the check pass.
TEST_F(AiScriptRoutinesTest, SummonCheckWithoutTemplatesInTheRomCountsNoHelpers) {
  Build({"p.a.q", "ef..."}, {{'a', 0x81}, {'p', 1}, {'q', 2}, {'e', 0x82}, {'f', 0x83}});
  UnitBySlot(0x82)->character = CharacterSheetOf(3);
  UnitBySlot(0x83)->character = CharacterSheetOf(3);
  Decide(0x81);
  const uint8_t args[] = {2, 2};
  EXPECT_EQ(AiSummonCheck(args), 0);
  EXPECT_EQ(gAiPhase.result[0], 1);
}

// An ally is healed when its HP are at or below the percentage in the second argument: 10 of 20 is
// 50 % and passes, 11 of 20 is 55 % and does not. The zero maximum must neither trap on the
// division nor leave the ally out.
TEST_F(AiScriptRoutinesTest, AHealerDividesByAMaximumHpOfZero) {
  struct Case {
    const char* name;
    int hp;
    int maxHp;
    bool heals;
  };
  // A maximum of 0 divides to 1 % as the console's division does.
  const Case cases[] = {
      {"at half the maximum", 10, 20, true},
      {"above the threshold", 11, 20, false},
      {"a maximum of 0", 5, 0, true},
      {"a maximum and HP of 0", 0, 0, true},
  };
  const uint8_t args[] = {100, 50};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"h.A...p"}, {{'h', 0x81, kFootClass, 1, {kAiScriptRoutinesHealStaff}}, {'A', 0x82}, {'p', 1}});
    UnitBySlot(0x81)->weaponExp[kStaffType] = 100;
    MapUnit* ally = UnitBySlot(0x82);
    ally->hp = static_cast<int8_t>(c.hp);
    ally->maxHp = static_cast<int8_t>(c.maxHp);
    Decide(0x81);
    EXPECT_EQ(AiStaffOrAttack(args), 1);
    EXPECT_EQ(gAiPhase.unitScratch, 50);
    // Kind and flag are compared together because a case that does not heal may still end in
    // another decision.
    EXPECT_EQ(gAiDecision.decided == 1 && gAiDecision.kind == kAiDecisionStaff, c.heals);
    if (c.heals) {
      EXPECT_EQ(gAiDecision.target, 0x82);
    }
  }
}

// A lockpick and four swords make five items, and a thief carrying that many is switched to the
// exit points: the flag is set, the stages go back to 0 and no decision is made, although an enemy
// stands next to it. With one sword fewer the same thief attacks.
TEST_F(AiScriptRoutinesTest, AFullThiefLeavesForTheExitsInsteadOfAttacking) {
  constexpr int kThiefClass = 3;  // ability 4
  ClassSheet thief = Class(kThiefClass);
  thief.abilities = 0x4;
  rom_.AddClassMoveCosts(thief, FootCosts(), FootCosts(), FootCosts());
  rom_.PutClass(kThiefClass, thief);
  rom_.PutItem(kLockpick, Item(kLockpick, 0, 9, 20, 10));
  struct Case {
    const char* name;
    int swords;
    bool leaves;
  };
  const Case cases[] = {
      {"a lockpick and four swords: the stages start again", 4, true},
      {"room left: the thief attacks", 3, false},
  };
  const uint8_t args[] = {100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An item word holds the kind in the low byte and the uses left in the high byte, here 20 for
    // the lockpick and 40 for a sword.
    std::vector<uint16_t> items{static_cast<uint16_t>(kLockpick | 20 << 8)};
    for (int i = 0; i < c.swords; ++i) items.push_back(kAiScriptRoutinesSword | 40 << 8);
    Build({"tp..."}, {{'t', 0x81, kThiefClass, 1, items}, {'p', 1}});
    gAiPhase.chapterAiFlags = 2;
    gAiPhase.stageIndex = 2;
    Decide(0x81);

    EXPECT_EQ(AiSpecialItemsOrAttack(args), 1);
    EXPECT_EQ((UnitBySlot(0x81)->aiFlags & kAiUsesExitPoints) != 0, c.leaves);
    if (c.leaves) {
      EXPECT_EQ(gAiDecision.decided, 0);
      EXPECT_EQ(gAiPhase.stageIndex, 0);
    } else {
      EXPECT_EQ(gAiDecision.decided, 1);
      EXPECT_EQ(gAiDecision.target, 1);
    }
  }
}

// Runs whole scripts from the game's tables through the stage functions, so the routines are tried
// with the arguments and the order of entries the scripts really give them. The cautious script
// shows the half move: 5 / 2 = 2 steps plus the sword reach 3 tiles, so an enemy at distance 3 is
// attacked and one at distance 5 is not.
TEST_F(AiScriptRoutinesTest, ShippedScriptsThatCallTheRoutines) {
  constexpr int kCautiousScript = 12;  // counts enemies in half a move
  constexpr int kSummonerScript = 20;  // area item, summon, else attack
  constexpr int kPatrolScript = 8;     // movement
  struct Case {
    const char* name;
    int actionScript;  // -1: the movement script runs
    std::vector<std::string> rows;
    int turn;
    int wantKind;  // -1: nothing recorded
    int wantX, wantY;
    bool wantStayInPlace;
  };
  const Case cases[] = {
      {"the summoner summons in turn 1",
       kSummonerScript,
       {"a.....", "...p.q"},
       1,
       kAiDecisionSecondSummon,
       0,
       0,
       false},
      {"later, with too few targets, it attacks",
       kSummonerScript,
       {"a.....", "...p.q"},
       2,
       kAiDecisionAttack,
       -1,
       -1,
       false},
      {"the cautious one attacks what is near",
       kCautiousScript,
       {"a..p..", "......"},
       2,
       kAiDecisionAttack,
       -1,
       -1,
       false},
      {"the cautious one holds its tile otherwise", kCautiousScript, {"a....p", "......"}, 2, -1, 0, 0, true},
      {"the patroller walks its route",
       -1,
       {"........", ".a......", "........"},
       2,
       kAiDecisionMove,
       3,
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.rows, {{'a', 0x81, kFootClass, 1, {kAiScriptRoutinesSword, kAreaItemKind}}, {'p', 1}, {'q', 2}});
    if (c.actionScript < 0) UnitBySlot(0x81)->items[0] = 0;
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    MapUnit* unit = UnitBySlot(0x81);
    // The patrol case runs only the second stage, so its action script is just a valid filler.
    unit->ai1Script = static_cast<uint8_t>(c.actionScript < 0 ? kAttackScript : c.actionScript);
    unit->ai2Script = kPatrolScript;
    unit->ai1Position = unit->ai2Position = 0;
    Decide(0x81);
    if (c.actionScript < 0) {
      AiStageSecondScript();
    } else {
      AiStageFirstScript();
    }
    EXPECT_EQ((gAiPhase.phaseFlags & kAiStayInPlace) != 0, c.wantStayInPlace);
    if (c.wantKind < 0) {
      EXPECT_EQ(gAiDecision.decided, 0);
      continue;
    }
    ASSERT_EQ(gAiDecision.decided, 1);
    EXPECT_EQ(gAiDecision.kind, c.wantKind);
    // A negative coordinate leaves the tile unchecked: for the attacks only the kind of decision
    // matters.
    if (c.wantX >= 0) {
      EXPECT_EQ(gAiDecision.x, c.wantX);
      EXPECT_EQ(gAiDecision.y, c.wantY);
    }
  }
}

}  // namespace
