// The computer players' attack choice: the score of a forecast, the tile
// chosen for a target, the ties between weapons and targets, steals and
// map objects.
#include "mapplay/ai/ai_attack.h"

#include <array>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/items.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

TEST(AiScoreTest, ScoresFollowTheWeightRow) {
  struct Case {
    const char* name;
    AiScoreTerms terms;
    uint32_t score;
  };
  // Fields: row, target HP, damage, hit, target armed, counter damage,
  // counter hit, own HP, support, threat, turn.
  const Case cases[] = {
      // K 50, R 20: 20 + 50 + H 1 - (M -10) = 81.
      {"a kill", {0, 0, 0, 0, false, 0, 0, 20, 0, 0, 0}, 81 * 40},
      // Row 4 weighs neither HP nor class: 50 + P 6 + 10.
      {"a kill whatever the weights", {4, 0, 0, 0, false, 0, 0, 20, 0, 0, 3}, 66 * 40},
      // K 20, H 1 against Q 20, M 40, V 19: the total falls back to K.
      {"a total at or below 0 gives K", {0, 20, 10, 100, true, 50, 100, 1, 0, 160, 0}, 20},
      // D 30 doubles to 60, capped at 40; R -5 counts 0.
      {"the damage cap", {0, 25, 30, 100, false, 0, 0, 20, 0, 0, 0}, 51 * 40},
      // R 2 x 2, K 4, support 15 x 2 capped at 10, H 2 x 1.
      {"the support cap", {1, 18, 5, 80, false, 0, 0, 20, 15, 0, 0}, 30 * 40},
      // R 38 + K 5 + N 3 + H 4 + P 30 - (Q 62 -> 20 + M 60 -> 40).
      {"the counter and threat caps", {13, 1, 10, 50, true, 30, 100, 20, 3, 255, 30}, 20 * 40},
      // Negative damage on either side counts 0.
      {"no damage either way", {0, 20, -5, 100, true, -3, 100, 20, 0, 0, 0}, 1 * 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AiComputeAttackScore(c.terms), c.score);
  }
}

TEST(AiScoreTest, TheClassValueIsTheByteAfterTheRow) {
  const int expected[][2] = {{0, 1}, {1, 1}, {2, 2}, {29, 2}, {30, 1}, {31, 1}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e[0]);
    EXPECT_EQ(AiClassGroupValue(e[0], 52), e[1]);
  }
}

TEST(AiScoreTest, EveryClassFallsInNoGroup) {
  for (int klass = 0; klass < 256; ++klass) {
    SCOPED_TRACE(klass);
    ASSERT_EQ(AiClassGroupOf(klass), kAiClassGroupCount);
  }
}

constexpr int kLongWeapon = 1;   // range 1-2
constexpr int kShortWeapon = 2;  // range 1
constexpr int kPlainWeapon = 3;  // range 1, might 0
constexpr int kWalker = 2;       // moves 5, forest bonuses set per test
constexpr int kThief = 3;        // moves 5, steals
constexpr uint32_t kAbilitySteal = 0x4;
constexpr int kRider = 4;           // moves 5, may ride ballistas
constexpr int kBallista = 53;       // range 2-10
constexpr int kSpentBallista = 54;  // no uses: no ballista stands there any more

class AiAttackTest : public AsciiChapterTest {
 protected:
  void PutWeapons() {
    ItemSheet sheet = Item(kLongWeapon, kItemWeapon, 0, 40, 0);
    sheet.range = 0x12;
    sheet.might = 5;
    sheet.hit = 80;
    rom_.PutItem(kLongWeapon, sheet);
    sheet = Item(kShortWeapon, kItemWeapon, 0, 40, 0);
    sheet.range = 0x11;
    sheet.might = 5;
    sheet.hit = 80;
    rom_.PutItem(kShortWeapon, sheet);
    sheet = Item(kPlainWeapon, kItemWeapon, 0, 40, 0);
    sheet.range = 0x11;
    rom_.PutItem(kPlainWeapon, sheet);
  }

  void PutClass(int number, int forestBonus, uint32_t abilities) {
    ClassSheet sheet = Class(number);
    sheet.movement = 5;
    sheet.abilities = abilities;
    const std::array<int8_t, rules_rom::kTerrainCount> costs = FootCosts();
    rom_.AddClassMoveCosts(sheet, costs, costs, costs);
    std::array<int8_t, rules_rom::kTerrainCount> bonus{};
    bonus[ascii_terrain::kForest] = static_cast<int8_t>(forestBonus);
    const std::array<int8_t, rules_rom::kTerrainCount> none{};
    sheet.terrainBonus[0] = rom_.AddTerrainBonusTable(bonus);
    sheet.terrainBonus[1] = rom_.AddTerrainBonusTable(none);
    sheet.terrainBonus[2] = rom_.AddTerrainBonusTable(none);
    rom_.PutClass(number, sheet);
  }

  // Builds the map; `decider` becomes the active unit.
  void Build(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units, int decider,
             int forestBonus = 0) {
    PutWeapons();
    PutClass(kWalker, forestBonus, 0);
    PutClass(kThief, 0, kAbilitySteal);
    PutClass(kRider, 0, kAbilityBallistaUser);
    ItemSheet ballista = Item(kBallista, kItemWeapon, 0, 5, 0);
    ballista.range = 0x2A;
    ballista.might = 8;
    ballista.hit = 80;
    rom_.PutItem(kBallista, ballista);
    ballista.maxUses = 0;
    rom_.PutItem(kSpentBallista, ballista);
    BuildChapter(rows, units);
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    for (const AsciiUnit& u : units) {
      MapUnit* unit = UnitBySlot(u.id);
      unit->power = 5;
      unit->skill = 5;
      unit->speed = 5;
    }
    SetActiveUnitPointer(UnitBySlot(decider));
    gAiCurrentUnitId = static_cast<uint8_t>(decider);
    gAiPhase = AiPhaseState{};
    gPlayState.turn = 1;
    ClearAiDecision();
  }

  static bool AnyEnemy(const MapUnit* unit) { return unit->id < 0x80; }
};

TEST_F(AiAttackTest, AnUncounteredTileIsWorthFiftyPointsOfTerrain) {
  struct Case {
    const char* name;
    int forestBonus;
    int x;
  };
  // 'b' at 0 counters at distance 1 only; the forest at 1 costs 3, the
  // plain at 2 costs 1 and lies out of b's reach.
  const Case cases[] = {
      {"the plain tile out of reach", 45, 2},
      {"a forest worth more than 52", 53, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"bf.A"}, {{'b', 1, kWalker, 1, {kShortWeapon}}, {'A', 129, kWalker, 1, {kLongWeapon}}}, 129,
          c.forestBonus);
    ASSERT_TRUE(AiAttackBest(AnyEnemy));
    EXPECT_EQ(gAiDecision.kind, kAiDecisionAttack);
    EXPECT_EQ(gAiDecision.target, 1);
    EXPECT_EQ(gAiDecision.slot, 0);
    EXPECT_EQ(gAiDecision.x, c.x);
    EXPECT_EQ(gAiDecision.y, 0);
  }
}

TEST_F(AiAttackTest, EqualTilesGoToTheFirstInBottomUpRightToLeftOrder) {
  Build({".b.", ".#.", "...", ".A."},
        {{'b', 1, kWalker, 1, {kShortWeapon}}, {'A', 129, kWalker, 1, {kShortWeapon}}}, 129);
  ASSERT_TRUE(AiAttackBest(AnyEnemy));
  EXPECT_EQ(gAiDecision.x, 2);
  EXPECT_EQ(gAiDecision.y, 0);
}

TEST_F(AiAttackTest, LaterSlotsAndHigherIdsWinEqualScores) {
  struct Case {
    const char* name;
    int leftId, rightId;
  };
  const Case cases[] = {{"the right one higher", 1, 2}, {"the left one higher", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"b.c", "...", ".A."},
          {{'b', c.leftId, kWalker, 1, {kShortWeapon}},
           {'c', c.rightId, kWalker, 1, {kShortWeapon}},
           {'A', 129, kWalker, 1, {kShortWeapon, kShortWeapon}}},
          129);
    ASSERT_TRUE(AiAttackBest(AnyEnemy));
    EXPECT_EQ(gAiDecision.target, 2);
    EXPECT_EQ(gAiDecision.slot, 1);
  }
}

TEST_F(AiAttackTest, NothingInReachRecordsNothing) {
  Build({"b.......A"}, {{'b', 1, kWalker, 1, {kShortWeapon}}, {'A', 129, kWalker, 1, {kShortWeapon}}}, 129);
  EXPECT_FALSE(AiAttackBest(AnyEnemy));
  EXPECT_EQ(gAiDecision.decided, 0);
}

TEST_F(AiAttackTest, AThiefTakesTheBestListedItemFromUnitsNoFaster) {
  // Kinds 114 and 115 rank first and second, 123 last; kind 3 is unlisted.
  for (int kind : {114, 115, 123}) rom_.PutItem(kind, Item(kind, 0, 0, 1, 0));
  struct Case {
    const char* name;
    std::vector<uint16_t> leftItems;
    int leftSpeed;
    std::vector<uint16_t> rightItems;
    bool steals;
    int target, slot, x;
  };
  // 'b' at 0, 'c' at 4, the thief at 2: b is stolen from standing at 1,
  // c from 3.
  const Case cases[] = {
      {"the better rank", {kPlainWeapon, 115}, 5, {123, 114}, true, 3, 1, 3},
      {"the later of equal ranks, in scan order from the right", {115}, 5, {115}, true, 1, 0, 1},
      {"never from a faster unit", {114}, 6, {kPlainWeapon}, false, 0, 0, 0},
      {"unlisted items only", {kPlainWeapon}, 5, {}, false, 0, 0, 0},
      {"the later slot of equal ranks", {115, kPlainWeapon, 115}, 5, {}, true, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"b.T.c"},
          {{'b', 1, kWalker, 1, c.leftItems}, {'c', 3, kWalker, 1, c.rightItems}, {'T', 129, kThief, 1, {}}},
          129);
    UnitBySlot(1)->speed = static_cast<int8_t>(c.leftSpeed);
    UnitBySlot(129)->aiCounter = 4;
    EXPECT_EQ(AiAttackBest(AnyEnemy), c.steals);
    if (!c.steals) {
      EXPECT_EQ(UnitBySlot(129)->aiCounter, 4);
      continue;
    }
    EXPECT_EQ(gAiDecision.kind, kAiDecisionSteal);
    EXPECT_EQ(gAiDecision.target, c.target);
    EXPECT_EQ(gAiDecision.slot, c.slot);
    EXPECT_EQ(gAiDecision.x, c.x);
    EXPECT_EQ(UnitBySlot(129)->aiCounter, 5);
  }
}

TEST_F(AiAttackTest, AnObjectsAttackTileIsFoundWithOrWithoutItsTrapEntry) {
  for (bool withTrap : {false, true}) {
    SCOPED_TRACE(withTrap ? "with the entry" : "without");
    Build({"#....A"}, {{'A', 129, kWalker, 1, {kPlainWeapon, kLongWeapon}}}, 129);
    ClearTrapList();
    if (withTrap) AddTrap(0, 0, kTrapWall, 0);
    int x = -1;
    int y = -1;
    int slot = -1;
    EXPECT_TRUE(AiBestObjectAttackTile(0, 0, &x, &y, &slot));
    // The long weapon's might outweighs the plain one's, and its far tile
    // costs one less.
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(slot, 1);
  }
}

TEST_F(AiAttackTest, ARiderShootsOnlyTheBallistaUntilItHasGone) {
  struct Case {
    const char* name;
    bool ballistaStays;  // false: the rider sits on a spent one
    bool nearFoe;        // a foe beside the rider, which only the sword reaches
    bool decides;
    int target;
    int slot;
  };
  // The rider at (0, 0) holds a sword; the far foe at (3, 0) is in the
  // ballista's range only, or a step's walk for the sword.
  const Case cases[] = {
      {"on the ballista its own weapons are never tried", true, true, true, 2, 255},
      {"with the ballista gone it strikes from its tile", false, true, true, 1, 0},
      {"with the ballista gone it does not walk to strike", false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AsciiUnit> units = {{'R', 129, kRider, 1, {kShortWeapon}},
                                    {'f', 2, kWalker, 1, {kShortWeapon}}};
    if (c.nearFoe) units.push_back({'n', 1, kWalker, 1, {kShortWeapon}});
    Build({c.nearFoe ? "Rn.f...." : "R..f...."}, units, 129);
    ClearTrapList();
    MapUnit* rider = UnitBySlot(129);
    TrapEntry* entry = AddBallistaEntry(0, 0, c.ballistaStays ? kBallista : kSpentBallista);
    ASSERT_NE(entry, nullptr);
    rider->state |= kUnitOnBallista;
    rider->ballistaEntry = static_cast<uint8_t>(entry - gTrapList);
    EXPECT_EQ(AiAttackBest(AnyEnemy), c.decides);
    // Either way it stays where it is, and only a ballista shot keeps it on.
    EXPECT_EQ((rider->state & kUnitOnBallista) != 0, c.ballistaStays);
    if (!c.decides) {
      EXPECT_EQ(gAiDecision.decided, 0);
      continue;
    }
    EXPECT_EQ(gAiDecision.kind, kAiDecisionAttack);
    EXPECT_EQ(gAiDecision.target, c.target);
    EXPECT_EQ(gAiDecision.slot, c.slot);
    EXPECT_EQ(gAiDecision.x, 0);
    EXPECT_EQ(gAiDecision.y, 0);
  }
}

}  // namespace
