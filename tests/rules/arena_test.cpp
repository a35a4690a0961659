/*
 * Checks how the arena finds an opponent for a unit, evens out the two and prices the match. The
 * fixture installs a small ROM of classes, characters and weapons; a test that changes a sheet
 * installs the ROM again before it relies on it. SetupArenaOpponent covers the path from weapon
 * type and class draw to the wager and leaves its result in the global gArenaState, which the
 * tests read. Tests of single steps fill the parts of gArenaState they need by hand. Random
 * choices are checked by seeding the generator, or by saving and rewinding its state.
 */
#include "rules/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "rules/action_data.h"
#include "rules/items.h"
#include "rules/save/game_slots.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr int kArenaHero = 1;
constexpr int kHeroClass = 1;
constexpr int kPromotedClass = 2;
// The bow users' opponent list; 43 and 76 are promoted in this ROM.
constexpr int kBowList[] = {25, 27, 43, 37, 39, 45, 47, 76};
constexpr int kPromotedBowClasses[] = {43, 76};
// Keeps the order of kBowList with 43 and 76 left out, because the class test looks up the
// expected class here by the drawn index.
constexpr int kUnpromotedBowClasses[] = {25, 27, 37, 39, 45, 47};
// The match count sits in bits 17 to 19 of a unit's state, so it can hold 0 to 7.
constexpr uint32_t kArenaMatches5 = 5u << 17;
constexpr uint32_t kArenaMatches4 = 4u << 17;

// Weapon kinds of the arena tables and of the upgrade sequence, by type.
struct WeaponKind {
  int kind;
  // Also the index into a unit's and a class's weapon ranks. Type 4, the staves, has no entry
  // below, as the arena does not fight with them.
  int type;
};
constexpr WeaponKind kWeapons[] = {{1, 0},  {3, 0},  {4, 0},  {20, 1}, {22, 1}, {23, 1},
                                   {31, 2}, {32, 2}, {33, 2}, {45, 3}, {46, 3}, {47, 3},
                                   {56, 5}, {58, 5}, {60, 5}, {63, 6}, {65, 6}, {69, 7}};

class ArenaTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutCharacter(kArenaHero, Character(kArenaHero, kHeroClass));
    rom_.PutCharacter(kArenaOpponentCharacter, Character(kArenaOpponentCharacter, 0));
    ClassSheet hero = Class(kHeroClass);
    hero.weaponExp[0] = 31;
    rom_.PutClass(kHeroClass, hero);
    ClassSheet promoted = Class(kPromotedClass);
    promoted.abilities = kAbilityPromoted;
    rom_.PutClass(kPromotedClass, promoted);
    for (int klass : kBowList) {
      ClassSheet sheet = Class(klass);
      // With a bow rank on each class of the list, whichever one the draw picks fights with type
      // 3, so tests with a bow unit know the opponent's weapon type beforehand.
      sheet.weaponExp[3] = 31;
      rom_.PutClass(klass, sheet);
    }
    for (int klass : kPromotedBowClasses) {
      // This sheet replaces the one the loop above put, so the bow rank has to be set again beside
      // the promoted ability.
      ClassSheet sheet = Class(klass);
      sheet.weaponExp[3] = 31;
      sheet.abilities = kAbilityPromoted;
      rom_.PutClass(klass, sheet);
    }
    for (const WeaponKind& weapon : kWeapons) {
      ItemSheet sheet = Item(weapon.kind, kItemWeapon, weapon.type, 40 + weapon.kind, 0);
      // Low enough for the rank of 31 that most units here carry. The test of unwieldable weapons
      // raises it for kind 1.
      sheet.requiredRank = 1;
      rom_.PutItem(weapon.kind, sheet);
    }
    rom_.Install();
    // A fixed seed keeps the tests that do not seed the generator themselves repeatable.
    SeedRandom(3);
  }

  // A player unit with the given weapon ranks and even stats.
  MapUnit* Visitor(std::initializer_list<uint8_t> ranks, int level = 10, int stat = 10) {
    MapUnit* unit = PlainUnit(1);
    unit->id = 1;
    unit->level = static_cast<int8_t>(level);
    int type = 0;
    // Ranks fill the types from 0 upwards, so {0, 0, 0, 31} is a bow user. Types past the end of
    // the list keep what PlainUnit gave them, and the list must not be longer than the unit's rank
    // array.
    for (uint8_t rank : ranks) unit->weaponExp[type++] = rank;
    // HP is twice the stat and has to fit a signed byte: the largest stat used here, 60, gives
    // 120, while 64 would already overflow.
    unit->maxHp = unit->hp = static_cast<int8_t>(2 * stat);
    unit->power = unit->skill = unit->speed = unit->defense = unit->resistance = unit->luck =
        static_cast<int8_t>(stat);
    return unit;
  }

  static std::vector<uint8_t> StateBytes() {
    // Copies the raw bytes, pointers included, so two snapshots agree only if the match names the
    // same unit record as well as the same opponent values.
    std::vector<uint8_t> bytes(sizeof gArenaState);
    std::memcpy(bytes.data(), &gArenaState, sizeof gArenaState);
    return bytes;
  }

  static RandomState Now() {
    RandomState state;
    CaptureRandomState(&state);
    return state;
  }

  static bool Same(const RandomState& a, const RandomState& b) {
    return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2;
  }
};

TEST_F(ArenaTest, WeaponTypeIsTheHighestRankOutsideStaves) {
  struct Case {
    const char* name;
    // Indexed by weapon type. In the staves case the 251 at index 4 is passed over and the 31 at
    // index 6 decides.
    uint8_t ranks[8];
    int type;
  };
  const Case cases[] = {
      {"swords only", {31, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"lances above swords", {31, 71, 0, 0, 0, 0, 0, 0}, 1},
      {"a tie goes to the earlier type", {0, 51, 51, 0, 0, 0, 0, 0}, 1},
      {"bows", {1, 1, 1, 5, 0, 0, 0, 0}, 3},
      {"staves never count", {0, 0, 0, 0, 251, 0, 31, 0}, 6},
      {"staves only", {0, 0, 0, 0, 251, 0, 0, 0}, kArenaNoWeaponType},
      {"magic tie", {0, 0, 0, 0, 0, 31, 31, 31}, 5},
      {"dark magic highest", {0, 0, 0, 0, 0, 31, 31, 71}, 7},
      {"no ranks", {0, 0, 0, 0, 0, 0, 0, 0}, kArenaNoWeaponType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArenaWeaponTypeOfRanks(c.ranks), c.type);
  }
}

TEST_F(ArenaTest, OpponentClassComesFromTheUnitsTierWithOneDraw) {
  struct Case {
    const char* name;
    int unitClass;
    // A unit counts as promoted through its class or through its character, so the third case
    // keeps the unpromoted class and sets the ability here.
    uint32_t characterAbilities;
    std::vector<int> eligible;
  };
  const Case cases[] = {
      {"unpromoted", kHeroClass, 0, {std::begin(kUnpromotedBowClasses), std::end(kUnpromotedBowClasses)}},
      {"promoted class", kPromotedClass, 0, {std::begin(kPromotedBowClasses), std::end(kPromotedBowClasses)}},
      {"promoted character",
       kHeroClass,
       kAbilityPromoted,
       {std::begin(kPromotedBowClasses), std::end(kPromotedBowClasses)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterSheet hero = Character(kArenaHero, kHeroClass);
    hero.abilities = c.characterAbilities;
    rom_.PutCharacter(kArenaHero, hero);
    rom_.Install();
    MapUnit* unit = Visitor({0, 0, 0, 31});
    unit->unitClass = ClassSheetOf(c.unitClass);
    std::vector<bool> met(c.eligible.size());
    // Forty seeds are enough for the fixed generator to pick each of the two or six eligible
    // classes at least once, which the loop at the end checks.
    for (int seed = 0; seed < 40; ++seed) {
      SeedRandom(seed);
      // The test makes the draw itself, notes where the generator then stands, and rewinds it, so
      // ChooseArenaClass starts from the same state. The index counts eligible classes, not list
      // positions: for an unpromoted unit index 2 means class 37, because 43 is skipped. An equal
      // end state shows that exactly the same draw was used up.
      const RandomState before = Now();
      const int expectedIndex = RandomBelow(static_cast<int>(c.eligible.size()));
      const RandomState after = Now();
      RestoreRandomState(&before);
      EXPECT_EQ(ChooseArenaClass(unit, 3), c.eligible[expectedIndex]);
      EXPECT_TRUE(Same(Now(), after)) << "one draw per choice";
      // Marked from the test's own draw; the check above already ties that index to the class
      // returned.
      met[expectedIndex] = true;
    }
    for (size_t i = 0; i < met.size(); ++i) EXPECT_TRUE(met[i]) << "class " << c.eligible[i] << " never met";
  }
}

TEST_F(ArenaTest, NoClassOfTheTierStillDrawsAndTakesTheFirst) {
  // No class of the swords' list is promoted then.
  for (int klass : kPromotedBowClasses) rom_.PutClass(klass, Class(klass));
  rom_.Install();
  MapUnit* unit = Visitor({31});
  unit->unitClass = ClassSheetOf(kPromotedClass);
  // Records where the generator stands after one plain draw, then rewinds it, to show below that
  // the fallback uses up a draw too. Without it, later random results would depend on whether a
  // class was found.
  const RandomState before = Now();
  NextRandom();
  const RandomState after = Now();
  RestoreRandomState(&before);
  StderrCapture log;
  EXPECT_EQ(ChooseArenaClass(unit, 0), kArenaClassLists[0][0]);
  const std::string text = log.Take();
  // One line break means the fallback reports itself once, not once for each class it passed over.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_TRUE(Same(Now(), after));
}

TEST_F(ArenaTest, SameStoredStateGivesTheSameOpponentAndRestoresTheSuspendState) {
  MapUnit* unit = Visitor({0, 0, 0, 31});
  PrepareArenaOpponent(unit);
  const std::vector<uint8_t> first = StateBytes();
  // Later play moves the generator on and meets other opponents; the
  // suspend records its own state.
  for (int i = 0; i < 17; ++i) NextRandom();
  // Writes another match over gArenaState, so the comparison below cannot succeed merely because
  // the first one was still there.
  SetupArenaOpponent(unit);
  CaptureRandomState(&gActionData.savedRandom);
  const RandomState suspended = gActionData.savedRandom;
  // Moves the generator away from the suspended state; the last check then holds only if
  // PrepareArenaMatch puts that state back.
  for (int i = 0; i < 5; ++i) NextRandom();

  // Has to do two things with two different states: rebuild the opponent from the state stored for
  // the match, and leave the generator at the one saved in gActionData.
  PrepareArenaMatch(unit);
  EXPECT_EQ(StateBytes(), first);
  EXPECT_TRUE(Same(Now(), suspended));
}

TEST_F(ArenaTest, OpponentIsAGeneratedUnitOfItsClass) {
  MapUnit* unit = Visitor({0, 0, 0, 31}, 10);
  SetupArenaOpponent(unit);
  const MapUnit& opponent = gArenaState.opponentRecord;
  EXPECT_EQ(gArenaState.unit, unit);
  EXPECT_EQ(gArenaState.opponent, &gArenaState.opponentRecord);
  EXPECT_EQ(opponent.id, kArenaOpponentId);
  EXPECT_EQ(UnitCharacterNumber(&opponent), kArenaOpponentCharacter);
  EXPECT_EQ(UnitClassNumber(&opponent), gArenaState.opponentClass);
  EXPECT_EQ(opponent.weaponExp[3], 181);  // every rank the class has
  // The opponent gets no rank in a type its class lacks, even though the class rank of 31 for bows
  // became 181.
  EXPECT_EQ(opponent.weaponExp[0], 0);
  EXPECT_EQ(opponent.hp, opponent.maxHp);
  EXPECT_EQ(gArenaState.unitClass, kHeroClass);
  EXPECT_EQ(gArenaState.unitLevel, 10);
  EXPECT_EQ(gArenaState.unitWeaponType, 3);
  EXPECT_EQ(gArenaState.opponentWeaponType, 3);
  EXPECT_EQ(gArenaState.matchState, 0);
  EXPECT_EQ(gArenaState.setUpMark, 1);
  EXPECT_EQ(GetArenaMatchState(), 0);
  SetArenaMatchState(4);
  EXPECT_EQ(GetArenaMatchState(), 4);
  EXPECT_EQ(GetArenaValue(), gArenaState.wager);
}

TEST_F(ArenaTest, OpponentLevelFollowsTheUnitAndItsMatches) {
  struct Case {
    const char* name;
    int level;
    uint32_t matches;
    // The draw reaches 4 levels to either side and is floored at 1 before the match bonus is
    // added. At level 1 with seven matches that gives 1 to 5 and then 8 to 12; a floor applied
    // last would let -3 + 7 = 4 through.
    int low, high;  // the opponent's level byte
    // The unit record is clamped to level 20, while the level byte of the arena state is not:
    // level 10 with five matches may show 21 there and 20 here.
    int recordHigh;
  };
  const Case cases[] = {
      {"level 10", 10, 0, 6, 14, 14},
      {"level 1 is floored at 1", 1, 0, 1, 5, 5},
      {"four matches", 10, kArenaMatches4, 6, 14, 14},
      {"five matches add 7", 10, kArenaMatches5, 13, 21, 20},
      {"five matches at level 20 are clamped", 20, kArenaMatches5, 23, 31, 20},
      {"seven matches", 1, 7u << 17, 8, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int seed = 0; seed < 12; ++seed) {
      SeedRandom(seed);
      MapUnit* unit = Visitor({31}, c.level);
      unit->state |= c.matches;
      SetupArenaOpponent(unit);
      EXPECT_GE(gArenaState.opponentLevel, c.low);
      EXPECT_LE(gArenaState.opponentLevel, c.high);
      EXPECT_GE(gArenaState.opponentRecord.level, 1);
      EXPECT_LE(gArenaState.opponentRecord.level, c.recordHigh);
    }
  }
  // The five-match bonus is exactly 7 for the same draw.
  SeedRandom(9);
  MapUnit* unit = Visitor({31}, 10);
  unit->state |= kArenaMatches4;
  SetupArenaOpponent(unit);
  const int fourMatches = gArenaState.opponentLevel;
  // The same seed repeats the same draw, so the match count is the one difference between the two
  // setups.
  SeedRandom(9);
  // The old count is cleared before the new one goes in, since or-ing over it could mix the bits
  // of both.
  unit->state = (unit->state & ~(7u << 17)) | kArenaMatches5;
  SetupArenaOpponent(unit);
  EXPECT_EQ(gArenaState.opponentLevel, fourMatches + 7);
}

TEST_F(ArenaTest, HardModeLevelsTheOpponentTwiceAsFar) {
  ClassSheet grower = Class(25);
  grower.weaponExp[3] = 31;
  grower.hpGrowth = 100;
  // A ceiling well above the largest expected gain of 27, so that it cannot hide part of the
  // growth.
  grower.maxHp = 120;
  rom_.PutClass(25, grower);
  rom_.Install();
  struct Case {
    const char* name;
    uint8_t flags;
    // 11 level-ups give 11 x 7/8 = 9.6 to 11 x 9/8 = 12.4 HP, and 23 give 20.1 to 25.9, so the two
    // ranges do not overlap.
    int low, high;  // HP gained over the auto-levelled levels
  };
  // Level 10 levels as 12 (11 level-ups) or as 24 (23 level-ups); average
  // growth of 100 gives between seven eighths and nine eighths of a point a level.
  const Case cases[] = {
      {"normal", 0, 9, 13},
      {"hard", kPlayStateHard, 20, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.flags = c.flags;
    for (int seed = 0; seed < 8; ++seed) {
      SeedRandom(seed);
      CreateArenaOpponent(25, 10);
      const MapUnit& opponent = gArenaState.opponentRecord;
      // The extra levels show in the stats alone; the record keeps the level it was asked for.
      EXPECT_EQ(opponent.level, 10);
      // Reads the whole maximum HP as the gain, which counts on the class and character sheets
      // giving no base HP.
      EXPECT_GE(opponent.maxHp, c.low);
      EXPECT_LE(opponent.maxHp, c.high);
      EXPECT_EQ(opponent.hp, opponent.maxHp);
    }
  }
}

TEST_F(ArenaTest, ScoreCountsTheStatsAndTheRightDefence) {
  MapUnit* unit = Visitor({31});
  unit->maxHp = 20;
  unit->power = 5;
  unit->skill = 6;
  unit->speed = 7;
  unit->luck = 8;
  unit->defense = 9;
  unit->resistance = 3;
  // class con 5 (the fixture's classes) + character con 2
  CharacterSheet hero = Character(kArenaHero, kHeroClass);
  hero.conBonus = 2;
  rom_.PutCharacter(kArenaHero, hero);
  rom_.Install();
  // HP, power, skill and speed count double, luck and con once, and the guard double: 76 + 8 + 7 +
  // 18 = 109. With true the resistance replaces the defence, which gives 97.
  EXPECT_EQ(ArenaScore(unit, false), 2 * (20 + 5 + 6 + 7) + 8 + 5 + 2 + 2 * 9);
  EXPECT_EQ(ArenaScore(unit, true), 2 * (20 + 5 + 6 + 7) + 8 + 5 + 2 + 2 * 3);
  // This ability bit is worth 5 points on top, so the first score becomes 114.
  hero.abilities = 0x40;
  rom_.PutCharacter(kArenaHero, hero);
  rom_.Install();
  EXPECT_EQ(ArenaScore(unit, false), 2 * (20 + 5 + 6 + 7) + 8 + 5 + 2 + 2 * 9 + 5);
}

TEST_F(ArenaTest, ScoreBalanceMovesTheOpponentTowardsTheUnit) {
  struct Case {
    const char* name;
    int unitStat;
    int opponentStat;
    bool changed;
    // One call moves each stat by a single step at most, whatever the distance between the scores.
    int delta;  // per stat of the opponent
  };
  const Case cases[] = {
      {"close scores stay", 10, 11, false, 0},
      {"stronger opponent is lowered", 10, 20, true, -1},
      {"weaker opponent is raised", 20, 10, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Visitor({31}, 10, c.unitStat);
    MapUnit* opponent = &gArenaState.opponentRecord;
    *opponent = *unit;
    opponent->id = kArenaOpponentId;
    opponent->maxHp = opponent->hp = static_cast<int8_t>(2 * c.opponentStat);
    opponent->power = opponent->skill = opponent->speed = opponent->defense = opponent->resistance =
        opponent->luck = static_cast<int8_t>(c.opponentStat);
    gArenaState.unit = unit;
    gArenaState.opponent = opponent;
    // With no magic on either side both scores count defence.
    gArenaState.unitUsesMagic = gArenaState.opponentUsesMagic = 0;
    EXPECT_EQ(BalanceArenaScores(), c.changed);
    // Raising adds 2 HP but lowering takes 1, so 40 HP falls to 39 and 20 HP rises to 22.
    const int hpDelta = c.delta * (c.delta > 0 ? 2 : 1);
    EXPECT_EQ(opponent->maxHp, 2 * c.opponentStat + hpDelta);
    EXPECT_EQ(opponent->hp, 2 * c.opponentStat + hpDelta);
    for (int8_t stat : {opponent->power, opponent->skill, opponent->speed, opponent->defense,
                        opponent->resistance, opponent->luck})
      EXPECT_EQ(stat, c.opponentStat + c.delta);
  }
}

TEST_F(ArenaTest, ScoreBalanceKeepsZerosAndCeilings) {
  MapUnit* unit = Visitor({31}, 10, 40);
  MapUnit* opponent = &gArenaState.opponentRecord;
  *opponent = *unit;
  gArenaState.unit = unit;
  gArenaState.opponent = opponent;
  // Weaker: HP from 80 and stats from 30 stay, the rest rise.
  opponent->maxHp = opponent->hp = 80;
  opponent->power = 30;
  // One below the ceiling of 30, so this stat may still take its step, while the power beside it
  // may not.
  opponent->skill = 29;
  opponent->speed = opponent->defense = opponent->resistance = opponent->luck = 0;
  EXPECT_TRUE(BalanceArenaScores());
  EXPECT_EQ(opponent->maxHp, 80);
  EXPECT_EQ(opponent->power, 30);
  EXPECT_EQ(opponent->skill, 30);
  EXPECT_EQ(opponent->luck, 1);
  // Stronger: zero stats stay at zero.
  unit->maxHp = 1;
  // Turns the balance round: the unit's score is now far below the opponent's, so the same record
  // is lowered.
  unit->power = unit->skill = unit->speed = unit->defense = unit->resistance = unit->luck = 0;
  // The first call raised luck and defence to 1. Set back to 0, they test the floor itself; from 1
  // they would reach 0 by an ordinary step.
  opponent->luck = 0;
  opponent->defense = 0;
  EXPECT_TRUE(BalanceArenaScores());
  EXPECT_EQ(opponent->luck, 0);
  EXPECT_EQ(opponent->defense, 0);
  EXPECT_EQ(opponent->power, 29);
}

TEST_F(ArenaTest, TwoScoresOfZeroChangeNothing) {
  MapUnit* unit = UnitBySlot(1);
  // Wiped records give both sides a score of 0. The balance must then report no change and leave
  // the whole arena state alone.
  WipeUnitRecord(unit);
  MapUnit* opponent = &gArenaState.opponentRecord;
  WipeUnitRecord(opponent);
  gArenaState.unit = unit;
  gArenaState.opponent = opponent;
  const std::vector<uint8_t> before = StateBytes();
  EXPECT_FALSE(BalanceArenaScores());
  EXPECT_EQ(StateBytes(), before);
}

TEST_F(ArenaTest, DamageBalanceWeakensGuardsAndStrengthensAttacks) {
  struct Case {
    const char* name;
    bool unitMagic;
    int unitPower, opponentDefense, opponentResistance;
    int opponentPower, unitDefense;
    bool changed;
    // Values expected afterwards. A guard that falls brings +1 skill and speed, an opponent that
    // grows gets +2 and 3 power, so the case with both ends at 10 + 1 + 2 = 13.
    int defense, resistance, skill, power;
    int weapon;  // kind after
  };
  // Both have 30 HP: a sixth is 5. Attacks are power + 5.
  const Case cases[] = {
      {"both hit hard enough", false, 10, 5, 5, 10, 5, false, 5, 5, 10, 10, 45},
      {"unit too weak: defence falls by 4", false, 3, 5, 5, 10, 5, true, 1, 5, 11, 10, 45},
      {"magic unit too weak: resistance falls", true, 3, 5, 5, 10, 5, true, 5, 1, 11, 10, 45},
      {"guard does not fall below 0", false, 0, 3, 5, 10, 5, true, 0, 5, 11, 10, 45},
      {"opponent too weak: it grows and rearms", false, 10, 5, 5, 0, 5, true, 5, 5, 12, 3, 46},
      {"both too weak", false, 3, 5, 5, 0, 5, true, 1, 5, 13, 3, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Visitor({0, 0, 0, 31}, 10, 10);
    // The copy made below shares this HP, so a hit has to do at least 5 on either side. Power 3
    // makes 3 + 5 - 5 = 3, too little, and the guard drops from 5 to 1; from 3 it stops at 0.
    unit->maxHp = unit->hp = 30;
    unit->power = static_cast<int8_t>(c.unitPower);
    unit->defense = unit->resistance = static_cast<int8_t>(c.unitDefense);
    MapUnit* opponent = &gArenaState.opponentRecord;
    *opponent = *unit;
    opponent->power = static_cast<int8_t>(c.opponentPower);
    opponent->defense = static_cast<int8_t>(c.opponentDefense);
    opponent->resistance = static_cast<int8_t>(c.opponentResistance);
    opponent->skill = opponent->speed = 10;
    gArenaState.unit = unit;
    gArenaState.opponent = opponent;
    // Decides which guard is measured and lowered: resistance for a magic unit, otherwise defence.
    gArenaState.unitUsesMagic = c.unitMagic;
    gArenaState.opponentUsesMagic = 0;
    gArenaState.opponentWeapon = static_cast<uint16_t>(ItemWithFullUses(45));
    EXPECT_EQ(BalanceArenaDamage(), c.changed);
    EXPECT_EQ(opponent->defense, c.defense);
    EXPECT_EQ(opponent->resistance, c.resistance);
    EXPECT_EQ(opponent->skill, c.skill);
    EXPECT_EQ(opponent->speed, c.skill);
    EXPECT_EQ(opponent->power, c.power);
    EXPECT_EQ(gArenaState.opponentWeapon, ItemWithFullUses(c.weapon));
  }
}

TEST_F(ArenaTest, WeaponsUpgradeAlongTheSequence) {
  struct Case {
    int kind;
    int next;
  };
  const Case cases[] = {{1, 3},   {3, 4},   {4, 4},   {20, 22}, {23, 23}, {31, 32}, {45, 46},
                        {47, 47}, {56, 58}, {60, 60}, {63, 65}, {65, 65}, {69, 69}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int item = ItemWithFullUses(c.kind);
    // The last weapon of a type, and a kind outside the sequence such as 2, come back as the item
    // passed in; an upgrade comes with full uses.
    EXPECT_EQ(UpgradeArenaWeapon(item), c.next == c.kind ? item : ItemWithFullUses(c.next));
  }
}

TEST_F(ArenaTest, WagerFollowsTheScoreDifference) {
  struct Case {
    int unitScore, opponentScore, wager;
  };
  const Case cases[] = {
      {100, 100, 800}, {100, 200, 1300}, {100, 101, 800}, {101, 100, 800},  // halves truncate towards 0
      {103, 100, 790}, {258, 100, 10},   {260, 100, 1},   {2000, 100, 1},   // never below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unitScore << " against " << c.opponentScore);
    // The wager is 800 plus ten times half the score difference. For 103 against 100, -3 / 2
    // truncates to -1 and gives 790; 258 gives 800 - 790 = 10, and 260 would give 0 and is raised
    // to 1.
    EXPECT_EQ(ArenaWager(c.unitScore, c.opponentScore), c.wager);
  }
}

TEST_F(ArenaTest, MuchStrongerUnitPaysTheLeast) {
  // Stats of 60 put the unit so far ahead that balancing cannot close the gap, and the wager ends
  // at its floor.
  MapUnit* unit = Visitor({0, 0, 0, 31}, 10, 60);
  SetupArenaOpponent(unit);
  EXPECT_EQ(gArenaState.wager, 1);
  EXPECT_GT(gArenaState.unitScore, gArenaState.opponentScore);
}

TEST_F(ArenaTest, MuchStrongerOpponentLosesAtMostTenPerStat) {
  // The draw may pick any unpromoted class of the bow list, so all of them get the high base
  // stats.
  for (int klass : kUnpromotedBowClasses) {
    ClassSheet strong = Class(klass);
    strong.weaponExp[3] = 31;
    strong.baseHp = 60;
    strong.baseResistance = 60;
    rom_.PutClass(klass, strong);
  }
  CharacterSheet opponent = Character(kArenaOpponentCharacter, 0);
  opponent.baseLuck = 30;
  rom_.PutCharacter(kArenaOpponentCharacter, opponent);
  rom_.Install();
  MapUnit* unit = Visitor({0, 0, 0, 31}, 10, 1);
  SetupArenaOpponent(unit);
  // The balance gives up after ten steps: 60 falls to 50 and luck from 30 to 20. The opponent is
  // still the stronger one, hence a wager above 800.
  EXPECT_EQ(gArenaState.opponentRecord.maxHp, 50);
  EXPECT_EQ(gArenaState.opponentRecord.resistance, 50);
  EXPECT_EQ(gArenaState.opponentRecord.luck, 20);
  EXPECT_GT(gArenaState.wager, 800);
}

TEST_F(ArenaTest, BowsFightAtDistanceTwo) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> ranks;
    // Not the weapon type itself: bows, type 3, use list 1 and anima, type 5, uses list 2.
    int list;          // the opponent list of the unit's weapon type
    int opponentType;  // the one base rank of every class on it
    int distance;
    int unitWeapon;
  };
  const Case cases[] = {
      {"sword against sword", {31}, 0, 0, 1, 1},
      {"sword against bow", {31}, 0, 3, 2, 1},
      {"bow against sword", {0, 0, 0, 31}, 1, 0, 2, 45},
      {"anima against anima", {0, 0, 0, 0, 0, 31}, 2, 5, 1, 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lists end with a 0.
    for (int n = 0; kArenaClassLists[c.list][n]; ++n) {
      // A new sheet drops the ranks the fixture or an earlier case gave the class, so that the
      // tested type is its single one.
      ClassSheet sheet = Class(kArenaClassLists[c.list][n]);
      sheet.weaponExp[c.opponentType] = 31;
      rom_.PutClass(sheet.number, sheet);
    }
    rom_.Install();
    MapUnit* unit = Visitor(c.ranks);
    SetupArenaOpponent(unit);
    EXPECT_EQ(gArenaState.opponentWeaponType, c.opponentType);
    // A bow on either side is enough to move the fighters two tiles apart.
    EXPECT_EQ(gArenaState.distance, c.distance);
    EXPECT_EQ(gArenaState.unitWeapon, ItemWithFullUses(c.unitWeapon));
    // The balance may have upgraded it within its type.
    EXPECT_EQ(ItemWeaponType(gArenaState.opponentWeapon), c.opponentType);
    EXPECT_EQ(gArenaState.unitUsesMagic, c.unitWeapon == 56);
    EXPECT_EQ(gArenaState.opponentUsesMagic, c.opponentType == 5);
  }
}

TEST_F(ArenaTest, UnwieldableArenaWeaponIsSwappedForTheClassesFirstType) {
  ItemSheet hardSword = Item(1, kItemWeapon, 0, 41, 0);
  hardSword.requiredRank = 200;
  rom_.PutItem(1, hardSword);
  // The new sheet has no sword rank and names two other types, of which the lower one, type 1,
  // must win.
  ClassSheet lancer = Class(kHeroClass);
  lancer.weaponExp[1] = 1;
  lancer.weaponExp[2] = 1;
  rom_.PutClass(kHeroClass, lancer);
  rom_.Install();
  MapUnit* unit = Visitor({31});
  SetupArenaOpponent(unit);
  // The type stays that of the unit's own rank, although the weapon swapped in, kind 20, is of
  // type 1.
  EXPECT_EQ(gArenaState.unitWeaponType, 0);
  EXPECT_EQ(gArenaState.unitWeapon, ItemWithFullUses(20));
}

TEST_F(ArenaTest, EntryNeedsAWeaponRankAndNoSilence) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> ranks;
    int status;
    // A staff rank does not count, as in the choice of the weapon type. Of the two statuses tried,
    // silence bars the unit and sleep does not.
    bool may;
  };
  const Case cases[] = {
      {"swords", {31}, 0, true},
      {"staves only", {0, 0, 0, 0, 31}, 0, false},
      {"dark magic", {0, 0, 0, 0, 0, 0, 0, 1}, 0, true},
      {"no ranks", {}, 0, false},
      {"silenced", {31}, kStatusSilence, false},
      {"asleep", {31}, kStatusSleep, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Visitor(c.ranks);
    unit->status = static_cast<uint16_t>(c.status);
    EXPECT_EQ(CanUnitFightInArena(unit), c.may);
  }
}

}  // namespace
