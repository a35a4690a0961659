// The round table built from strike lists: each side's animation mode per
// strike, the flags a strike leaves, the HP values each side steps through,
// and the queries the scene reads it by.
#include "battleanim/round_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "rules/battle_unit.h"

namespace {

// Feeds hand-written strike lists to BuildBattleRoundTypes and checks the arrays it leaves in
// gBattleAnimSetup. Strike k fills the pair rounds[2k] for the left side and rounds[2k + 1] for
// the right. roundHp interleaves the sides the same way, but each side moves to its next value
// only when a strike writes one for it. The input, the setup and the results are all globals, so a
// test sets its state, builds, and only then reads the arrays directly or through the query
// functions.
constexpr uint16_t kNone = kRoundNone;

// An actor's strike (the actor stands right), or the target's (left).
uint32_t RoundActorStrike(int damage, uint32_t bits = 0) {
  // The mask keeps a negative or oversized damage from setting bits outside its eight-bit field.
  return bits | static_cast<uint32_t>(damage & 0xFF) << kStrikeDamageShift;
}
uint32_t RoundTargetStrike(int damage, uint32_t bits = 0) {
  return RoundActorStrike(damage, bits) | kStrikeByTarget;
}

// Gives each test a real battle with the target on the left and the actor on the right. The sides'
// HP values all differ (20 of 25 and 30 of 35), so a result written to the wrong side shows up.
class RoundTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    std::memset(&gStrikeList, 0, sizeof gStrikeList);
    // A plain assignment, not an OR, so a config bit that one test adds does not reach the next.
    gBattleConfig = kBattleReal;
    BattleAnimSetup& setup = gBattleAnimSetup;
    setup.leftUnit = &gBattleTarget;
    setup.rightUnit = &gBattleActor;
    setup.actorSide = 1;
    setup.gauge.currentHp[0] = 20;
    setup.gauge.currentHp[1] = 30;
    setup.gauge.maxHp[0] = 25;
    setup.gauge.maxHp[1] = 35;
    setup.initiatingSide = 7;  // shows whether the builder wrote it
  }

  // Writes the records from entry 0, followed by the end marker if there is room. Records of an
  // earlier, longer list stay behind the marker, so the builder must stop there. The caller passes
  // at most kStrikeListSize strikes.
  static void Strikes(std::initializer_list<uint32_t> strikes) {
    int k = 0;
    for (uint32_t strike : strikes) gStrikeList.entries[k++] = strike;
    if (k < kStrikeListSize) gStrikeList.entries[k] = kStrikeListEnd;
  }

  // This one point of experience is all that separates a magic case from a plain one: the near hit
  // then expects mode 2 for the actor instead of 0.
  static void GiveMagic(BattleUnit* unit) { unit->unit.weaponExp[5] = 1; }

  // Copies the first entries into a vector so that a failure prints the whole sequence; count must
  // not exceed the table.
  static std::vector<uint16_t> Rounds(int count) {
    return std::vector<uint16_t>(gBattleAnimSetup.rounds, gBattleAnimSetup.rounds + count);
  }
  static std::vector<uint16_t> Hp(int count) {
    return std::vector<uint16_t>(gBattleAnimSetup.roundHp, gBattleAnimSetup.roundHp + count);
  }
};

struct RoundStrikeCase {
  const char* name;
  int distance;
  bool actorMagic;
  uint32_t strike;
  std::vector<uint16_t> rounds;  // entries 0, 1 (left, right), then the rest stay empty
  std::vector<uint16_t> hp;      // roundHp entries 0..3
};

// One strike of the actor (right side) against the target (left side).
TEST_F(RoundTableTest, OneStrikeGivesBothSidesTheirModesFlagsAndHp) {
  // Worked HP values: a hit for 5 takes the left from 20 to 15, and 50 stops at 0. A backfire of 4
  // costs the striker instead, 30 to 26, and its poison bit leaves the left entry a plain 6. The
  // drain of 10 would lift the right to 40 but stops at its maximum of 35. A lethal strike takes
  // critical mode 1 even without the critical bit.
  const RoundStrikeCase cases[] = {
      {"hit", 0, false, RoundActorStrike(5), {6, 0}, {20, 30, 15, kNone}},
      {"miss", 0, false, RoundActorStrike(5, kStrikeMiss), {4, 9}, {20, 30, kNone, kNone}},
      {"critical", 0, false, RoundActorStrike(15, kStrikeCritical), {6, 1}, {20, 30, 5, kNone}},
      {"lethal", 0, false, RoundActorStrike(20, kStrikeLethal), {6, 1 | kRoundLethal}, {20, 30, 0, kNone}},
      {"damage past zero", 0, false, RoundActorStrike(50), {6, 0}, {20, 30, 0, kNone}},
      {"middle hit", 1, false, RoundActorStrike(5), {8, 2}, {20, 30, 15, kNone}},
      {"far miss", 2, false, RoundActorStrike(5, kStrikeMiss), {5, 2}, {20, 30, kNone, kNone}},
      {"one animated critical", 3, false, RoundActorStrike(5, kStrikeCritical), {6, 1}, {20, 30, 15, kNone}},
      {"magic hit near", 0, true, RoundActorStrike(5), {6, 2}, {20, 30, 15, kNone}},
      {"magic miss near", 0, true, RoundActorStrike(5, kStrikeMiss), {4, 2}, {20, 30, kNone, kNone}},
      {"magic miss, one animated", 3, true, RoundActorStrike(5, kStrikeMiss), {4, 0}, {20, 30, kNone, kNone}},
      {"magic critical", 1, true, RoundActorStrike(5, kStrikeCritical), {8, 3}, {20, 30, 15, kNone}},
      {"backfire",
       0,
       false,
       RoundActorStrike(4, kStrikeBackfire | kStrikePoison),
       {6, 0 | kRoundBackfire},
       {20, 30, kNone, 26}},
      {"drain capped, a lethal drain unflagged",
       0,
       false,
       RoundActorStrike(10, kStrikeDrain | kStrikeLethal),
       {6, 1},
       {20, 30, 10, 35}},
      {"poison", 0, false, RoundActorStrike(3, kStrikePoison), {6 | kRoundPoison, 0}, {20, 30, 17, kNone}},
      {"sure hit",
       0,
       false,
       RoundActorStrike(3, kStrikeSureHit),
       {6, 0 | kRoundSureHit},
       {20, 30, 17, kNone}},
      {"pierce", 0, false, RoundActorStrike(3, kStrikePierce), {6, 0 | kRoundPierce}, {20, 30, 17, kNone}},
      {"shielded",
       0,
       false,
       RoundActorStrike(0, kStrikeShield),
       {6, 0 | kRoundShielded},
       {20, 30, 20, kNone}},
  };
  for (const RoundStrikeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the globals; without a fresh start the actor would still count as a magic
    // user in the cases after the magic ones.
    SetUp();
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distance);
    if (c.actorMagic) GiveMagic(&gBattleActor);
    Strikes({c.strike});
    BuildBattleRoundTypes();
    std::vector<uint16_t> expected = c.rounds;
    // Padding to the full size also checks that a single strike writes nothing beyond the first
    // pair.
    expected.resize(kRoundTableSize, kNone);
    EXPECT_EQ(Rounds(kRoundTableSize), expected);
    EXPECT_EQ(Hp(4), c.hp);
    EXPECT_EQ(gBattleAnimSetup.initiatingSide, 1);
  }
}

// A drain heals from the striker's last value; the striker's own earlier
// losses count, its maximum caps.
TEST_F(RoundTableTest, AnExchangeStepsEachSidesHpInStrikeOrder) {
  gBattleAnimSetup.state.distanceMode = kDistanceNear;
  Strikes({RoundTargetStrike(8), RoundActorStrike(5, kStrikeDrain), RoundTargetStrike(2, kStrikeMiss),
           RoundActorStrike(6, kStrikeDrain)});
  BuildBattleRoundTypes();
  // The first strike is the target's, so the left side replaces the 7 from SetUp.
  EXPECT_EQ(gBattleAnimSetup.initiatingSide, 0);
  // Read in pairs: the left attacks (0) and the right is hit (6), then the reverse, then the left
  // misses (9) and the right dodges (4), then the right hits again. The miss writes no HP, so the
  // right's fourth value comes from the fourth strike.
  EXPECT_EQ(Rounds(10), (std::vector<uint16_t>{0, 6, 6, 0, 9, 4, 6, 0, kNone, kNone}));
  // Right: 30, 22 (hit), 27 (drain 5), 33 (drain 6); left: 20, 15, 9.
  EXPECT_EQ(Hp(8), (std::vector<uint16_t>{20, 30, 15, 22, 9, 27, kNone, 33}));
}

// Near, four weapons play the middle-distance animation; each side's base
// kind follows its own weapon from before the battle.
TEST_F(RoundTableTest, MiddleDistanceWeaponsLendTheirSideTheMiddleModes) {
  gBattleAnimSetup.state.distanceMode = kDistanceNear;
  for (int item : {17, 40, 41, 44}) {
    SCOPED_TRACE(item);
    // The high byte must not disturb the lookup: item 17 arrives here as 0x1E11.
    gBattleActor.weaponBefore = static_cast<uint16_t>(0x1E00 | item);
    gBattleActor.weapon = 0;  // broke in the battle: the weapon before counts
    Strikes({RoundActorStrike(1), RoundTargetStrike(1, kStrikeMiss)});
    BuildBattleRoundTypes();
    // Only the actor's modes move to the middle set, attack 2 instead of 0 and dodge 5 instead of
    // 4. The left keeps its near modes 6 and 9.
    EXPECT_EQ(Rounds(4), (std::vector<uint16_t>{6, 2, 9, 5}));
  }
  // Item 18 is not one of the four, so the same strike list, still in place from the loop, gives
  // the near modes again.
  gBattleActor.weaponBefore = 18;
  BuildBattleRoundTypes();
  EXPECT_EQ(Rounds(4), (std::vector<uint16_t>{6, 0, 9, 4}));
}

TEST_F(RoundTableTest, TheOneSidedSceneAndTheRefreshWriteTwoEntriesOnly) {
  gBattleAnimSetup.roundHp[0] = 11;
  gBattleAnimSetup.roundHp[1] = 12;
  // A leftover in a later slot shows that the builder empties everything after the first pair
  // while keeping the 11 and 12.
  gBattleAnimSetup.roundHp[5] = 13;
  Strikes({RoundActorStrike(5)});
  gBattleAnimSetup.state.distanceMode = kDistanceOneSided;
  BuildBattleRoundTypes();
  std::vector<uint16_t> expected(kRoundTableSize, kNone);
  expected[0] = expected[1] = 4;
  EXPECT_EQ(Rounds(kRoundTableSize), expected);
  EXPECT_EQ(Hp(6), (std::vector<uint16_t>{11, 12, kNone, kNone, kNone, kNone}));
  // Still the value from SetUp: the one-sided scene does not record who strikes first.
  EXPECT_EQ(gBattleAnimSetup.initiatingSide, 7);

  gBattleAnimSetup.state.distanceMode = kDistanceNear;
  gBattleConfig |= kBattleItemEffect;
  BuildBattleRoundTypes();
  expected[0] = 6;
  expected[1] = 0;
  EXPECT_EQ(Rounds(kRoundTableSize), expected);
  // A full build would have put the gauge's 20 and 30 here.
  EXPECT_EQ(Hp(2), (std::vector<uint16_t>{11, 12}));
}

TEST_F(RoundTableTest, AnEmptyListLeavesOnlyTheStartingHp) {
  // Filled with junk so that an entry the builder fails to clear cannot pass for an empty one.
  for (uint16_t& entry : gBattleAnimSetup.rounds) entry = 0x1234;
  Strikes({});
  BuildBattleRoundTypes();
  EXPECT_EQ(Rounds(kRoundTableSize), std::vector<uint16_t>(kRoundTableSize, kNone));
  std::vector<uint16_t> hp(kRoundHpSize, kNone);
  hp[0] = 20;
  hp[1] = 30;
  EXPECT_EQ(Hp(kRoundHpSize), hp);
  EXPECT_EQ(gBattleAnimSetup.trianglePartner[0], nullptr);
}

// A list damaged to hold no end is read to its seventh record only.
TEST_F(RoundTableTest, AListWithoutItsEndStopsAfterSevenStrikes) {
  for (uint32_t& entry : gStrikeList.entries) entry = RoundActorStrike(1);
  // A cursor far outside the list must not change how many records are read.
  gStrikeList.cursor = 0xFF;
  BuildBattleRoundTypes();
  // Strike k is a near hit by the actor, so its right entry, 2k + 1, holds mode 0.
  for (int k = 0; k < kStrikeListSize; ++k) EXPECT_EQ(gBattleAnimSetup.rounds[2 * k + 1], 0) << k;
  for (int i = 2 * kStrikeListSize; i < kRoundTableSize; ++i)
    EXPECT_EQ(gBattleAnimSetup.rounds[i], kNone) << i;
  // Seven hits of 1 take the left from 20 to 13, which is its eighth value after the starting one
  // is counted.
  EXPECT_EQ(gBattleAnimSetup.roundHp[2 * kStrikeListSize], 13);
}

TEST_F(RoundTableTest, ATriangleAttackNamesThePartners) {
  MapUnit first{}, second{};
  gPincerPartners[0] = &first;
  gPincerPartners[1] = &second;
  Strikes({RoundActorStrike(5, kStrikePincer | kStrikeCritical)});
  BuildBattleRoundTypes();
  EXPECT_EQ(gBattleAnimSetup.trianglePartner[0], &first);
  EXPECT_EQ(gBattleAnimSetup.trianglePartner[1], &second);
  // The partner globals are still set, so the null below shows that an ordinary strike clears the
  // names left by the previous build.
  Strikes({RoundActorStrike(5)});
  BuildBattleRoundTypes();
  EXPECT_EQ(gBattleAnimSetup.trianglePartner[0], nullptr);
  // SetUp does not reset these globals, and they point at locals that end with this test.
  gPincerPartners[0] = gPincerPartners[1] = nullptr;
}

TEST_F(RoundTableTest, QueriesReadEntriesByInstanceSideAndRound) {
  Strikes({RoundActorStrike(5, kStrikeSureHit), RoundTargetStrike(3, kStrikeMiss)});
  BuildBattleRoundTypes();
  // A zeroed instance is on the left at round 0; the control bit alone makes the other one the
  // right side.
  AnimInstance left{}, right{};
  right.control = kAnimControlRight;
  EXPECT_EQ(GetRoundKind(&left), 6);
  EXPECT_EQ(GetRoundKind(&right), 0);
  // The flag query takes a flat table index, not a round: 1 is the right side of round 0, and 5
  // below is the right side of round 2.
  EXPECT_EQ(GetRoundDescFlags(1), kRoundSureHit);
  EXPECT_EQ(GetRoundDescFlags(0), 0);
  EXPECT_EQ(GetRoundDescFlags(5), 0) << "an empty entry has no flags";
  EXPECT_EQ(GetRoundKindOtherSide(&left), 0);
  EXPECT_EQ(GetRoundKindOtherSide(&right), 6);
  // The executor has advanced the round when a step starts: the previous
  // round's opponent entry is the strike now playing.
  left.round = right.round = 1;
  EXPECT_EQ(GetRoundKindOpponentPrev(&left), 0);
  EXPECT_EQ(GetRoundKindOpponentPrev(&right), 6);
  // Round 1 was the target's miss, so the left finds the right's dodge (4) and the right finds the
  // left's missed attack (9).
  left.round = right.round = 2;
  EXPECT_EQ(GetRoundKindOpponentPrev(&left), 4);
  EXPECT_TRUE(IsMissRoundKind(GetRoundKindOpponentPrev(&left)));
  EXPECT_EQ(GetRoundKindOpponentPrev(&right), 9);
  // The miss kinds are the defender's dodges, 4 and 5; the attacker's own miss mode does not
  // count.
  EXPECT_FALSE(IsMissRoundKind(9));
  EXPECT_TRUE(IsMissRoundKind(5));
  EXPECT_EQ(GetRoundKind(&left), kNone);
}

// Reads before the first round or past the table answer as empty entries.
TEST_F(RoundTableTest, ReadsOutsideTheTablesAreEmpty) {
  Strikes({RoundActorStrike(5)});
  BuildBattleRoundTypes();
  AnimInstance left{}, right{};
  right.control = kAnimControlRight;
  // At round 0 the previous round would lie before the start of the table.
  EXPECT_EQ(GetRoundKindOpponentPrev(&left), kNone);
  EXPECT_EQ(GetRoundKindOpponentPrev(&right), kNone);
  // Round 10 means flat index 21 for the right side itself and 20 for its opponent.
  right.round = 10;
  EXPECT_EQ(GetRoundKind(&right), kNone);
  EXPECT_EQ(GetRoundKindOtherSide(&right), kNone);
  EXPECT_EQ(GetRoundDescKind(-1), kNone);
  EXPECT_EQ(GetRoundDescKind(kRoundTableSize), kNone);
  EXPECT_EQ(GetRoundDescFlags(kRoundTableSize), 0);
  EXPECT_EQ(GetRoundHpValue(-1), 0xFF);
  EXPECT_EQ(GetRoundHpValue(kRoundHpSize), 0xFF);
  // The shown value and the next both read as 0xFF, so they compare equal.
  gBattleAnimSetup.hpIndex[1] = 10;
  EXPECT_EQ(GetRoundHpOutcome(&right), kHpUnchanged) << "both reads past the end";
  // The index must count as 65535, not -1: as -1 the next value would be entry 1, the starting 30,
  // and the outcome a change.
  gBattleAnimSetup.hpIndex[1] = 0xFFFF;
  EXPECT_EQ(GetRoundHpOutcome(&right), kHpUnchanged);
}

TEST_F(RoundTableTest, HpOutcomeComparesTheShownValueWithTheNext) {
  // Gives the left 20, 15, 0 and the right 30, 30, since a hit for no damage still writes a value.
  Strikes({RoundActorStrike(5), RoundActorStrike(15), RoundTargetStrike(0)});
  BuildBattleRoundTypes();
  AnimInstance left{}, right{};
  right.control = kAnimControlRight;
  EXPECT_EQ(GetRoundHpOutcome(&left), kHpChanges);  // 20 -> 15
  // The tests move the shown position by hand; the query compares the value there with the side's
  // next one.
  gBattleAnimSetup.hpIndex[0] = 1;
  EXPECT_EQ(GetRoundHpOutcome(&left), kHpRunsOut);     // 15 -> 0
  EXPECT_EQ(GetRoundHpOutcome(&right), kHpUnchanged);  // 30 -> 30: a zero-damage hit
  gBattleAnimSetup.hpIndex[0] = 2;
  EXPECT_EQ(GetRoundHpOutcome(&left), kHpChanges) << "0 -> unwritten";
}

TEST_F(RoundTableTest, OnlyUnflaggedAttackStepsCountAsAttackRounds) {
  Strikes({RoundActorStrike(3, kStrikeSureHit)});
  BuildBattleRoundTypes();
  EXPECT_FALSE(SideHasAttackRound(1)) << "a flagged attack step";
  EXPECT_FALSE(SideHasAttackRound(0)) << "only a hit step";
  // The actor's flagged hit still does not count, so the left's miss is what gives its side an
  // attack round.
  Strikes({RoundActorStrike(3, kStrikeSureHit), RoundTargetStrike(3, kStrikeMiss)});
  BuildBattleRoundTypes();
  EXPECT_TRUE(SideHasAttackRound(0)) << "a miss is mode 9";
  EXPECT_FALSE(SideHasAttackRound(20));
  EXPECT_FALSE(SideHasAttackRound(-1));
  // Each whole entry value, in the side's last step: the attack modes 0-3
  // and 9 count, a mode with a flag or any other mode does not.
  struct Case {
    uint16_t entry;
    bool counts;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, true}, Case{9, true},
                       Case{4, false}, Case{5, false}, Case{6, false}, Case{8, false}, Case{10, false},
                       Case{0x0103, false}, Case{kRoundNone, false}}) {
    SCOPED_TRACE(c.entry);
    for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
    // The table's last entry belongs to the right side, so the search has to run to the very end
    // to find it. The left's search must pass over it.
    gBattleAnimSetup.rounds[kRoundTableSize - 1] = c.entry;
    EXPECT_EQ(SideHasAttackRound(1), c.counts);
    EXPECT_FALSE(SideHasAttackRound(0));
  }
}

TEST_F(RoundTableTest, SpecialWeaponsAreKnownByItemIndex) {
  // The high byte is ignored here as well: item 62 is asked for as 0x233E.
  for (int item : {62, 74, 133, 135, 142, 145, 146, 147, 148}) {
    EXPECT_TRUE(IsSpecialWeaponItem(0x2300 | item)) << item;
  }
  // These neighbours show that the indices are matched one by one: 133 and 135 are special, but
  // 134 between them is not.
  for (int item : {0, 61, 63, 134, 149}) EXPECT_FALSE(IsSpecialWeaponItem(item)) << item;
}

}  // namespace
