/*
 * Runs the experience, level-up, weapon and promotion rules on made-up classes and characters and
 * compares them with hand-worked numbers. Most tests edit map units, copy them into the global
 * battle records, adjust the records and then call one rule, in that order, because the copy
 * overwrites the record. Growth rolls are predicted by reading the generator ahead and restoring
 * it. The last tests load units from definitions and check how they are levelled on arrival.
 */
#include "rules/level_ups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "rules/unit_create.h"
#include "tests/harness/battle/battle_fixture.h"
#include "tests/harness/console_fixture.h"

namespace battle_test {
namespace {

constexpr int kPromoted = 40;  // ability 0x100, base rank 31 in type 0
constexpr int kLethalClass = 42;
constexpr int kNoExpClass = 46;  // ability 0x1000000
constexpr int kThiefClass = 47;  // ability 0x8
constexpr int kBossClass = 48;   // ability 0x8000
constexpr int kZeroFactor = 49;
constexpr int kTrainee = 50;
constexpr int kRankSClass = 51;  // promoted, grants rank S in type 1
constexpr int kLevelled = 5;     // base level 4, growths 100
constexpr int kBoss = 73;        // boss, base level 1, growths 100

class LevelTest : public BattleTest {
 public:
  void SetUp() override {
    BattleTest::SetUp();
    ClassSheet base = Class(kPlain);
    base.expFactor = 3;
    base.maxHp = 60;
    base.weaponExp[0] = 1;
    base.weaponExp[1] = 1;
    // A class differs from base by its number, its abilities and what adjust writes. Factor 3, HP
    // limit 60 and weapon bases of 1 hold for the rest.
    auto put = [&](int number, uint32_t abilities, auto&& adjust) {
      ClassSheet sheet = base;
      sheet.number = static_cast<uint8_t>(number);
      sheet.abilities = abilities;
      adjust(sheet);
      rom_.PutClass(number, sheet);
    };
    auto none = [](ClassSheet&) {};
    put(kPromoted, kAbilityPromoted, [](ClassSheet& s) {
      s.weaponExp[0] = 31;
      s.weaponExp[1] = 71;
      s.hpGrowth = 100;
      s.maxPower = 7;
      const int8_t gains[6] = {2, 1, 1, 1, 1, 1};
      for (int i = 0; i < 6; ++i) s.promotionGains[i] = gains[i];
    });
    put(kLethalClass, kAbilityLethal, none);
    put(kNoExpClass, kAbilityNoLethal, none);
    put(kThiefClass, kAbilityKillBonus, none);
    put(kBossClass, kAbilityBoss, none);
    put(kZeroFactor, 0, [](ClassSheet& s) { s.expFactor = 0; });
    put(kTrainee, kAbilityTrainee, none);
    put(kRankSClass, kAbilityPromoted, [](ClassSheet& s) { s.weaponExp[1] = 251; });
    put(62, 0, [](ClassSheet& s) { s.weaponExp[5] = 1; });
    put(45, 0, [](ClassSheet& s) { s.weaponExp[5] = 31; });
    // The growth goes into this sheet's copy of base, so the other classes do not inherit it.
    // OtherUnitsGetAverageGrowth takes its HP range from it.
    put(kPlain, 0, [](ClassSheet& s) { s.hpGrowth = 100; });

    CharacterSheet levelled = Character(kLevelled, kPlain);
    levelled.baseLevel = 4;
    for (uint8_t& growth : levelled.growths) growth = 100;
    rom_.PutCharacter(kLevelled, levelled);
    CharacterSheet boss = Character(kBoss, kPlain);
    boss.baseLevel = 1;
    boss.abilities = kAbilityBoss;
    for (uint8_t& growth : boss.growths) growth = 100;
    rom_.PutCharacter(kBoss, boss);
    rom_.Install();
  }

  // Both records from the map units, as after a battle in which the actor
  // dealt damage.
  void Records() {
    // These are snapshots: changes to the map units must come before this call and changes to the
    // records after it. Clearing the strike list keeps a lethal strike of an earlier case from
    // counting again.
    InitBattleUnit(&gBattleActor, actor_);
    InitBattleUnit(&gBattleTarget, target_);
    gBattleActor.dealtDamage = 1;
    ClearStrikeList();
  }

  // The unit's character with other growth rates, as a copy outside the ROM.
  void Growths(MapUnit* unit, std::initializer_list<int> growths) {
    // The copy lives in the fixture because the unit keeps a pointer to it. There is one such
    // sheet, so a second unit given growths would share and change those of the first.
    growthSheet_ = *unit->character;
    int i = 0;
    for (int growth : growths) growthSheet_.growths[i++] = static_cast<uint8_t>(growth);
    unit->character = &growthSheet_;
  }
  CharacterSheet growthSheet_;

  // The next n percentages of the generator, which is left where it was.
  static std::vector<int> NextPercents(int n) {
    // Saving the state first and restoring it last lets a test learn the rolls the tested code is
    // about to draw without using them up.
    RandomState saved;
    CaptureRandomState(&saved);
    std::vector<int> percents;
    for (int i = 0; i < n; ++i) percents.push_back(RandomPercent());
    RestoreRandomState(&saved);
    return percents;
  }
};

// One row of the experience table. Either callback may be null; setup has to run before the units
// are copied into the records, and tweak after it, or its change would be overwritten.
struct ExpCase {
  const char* name;
  std::function<void(LevelTest&)> setup;  // on the map units and the play state
  std::function<void()> tweak;            // on the records
  int expected;
};

// Both units start at level 10 with factor 3. The base part is (opponent level - unit level + 31)
// / 3, and a defeat adds the opponent's factor times level, minus the unit's, plus 20. A promoted
// unit counts as 20 levels higher, so level 5 enters the base part as 25.
TEST_F(LevelTest, BattleExperience) {
  auto killed = [] { gBattleTarget.unit.hp = 0; };
  const ExpCase cases[] = {
      {"the example: (0 + 31) / 3 + 20", nullptr, killed, 30},
      {"opponent alive: no defeat bonus", nullptr, nullptr, 10},
      {"no damage dealt", nullptr, [] { gBattleActor.dealtDamage = 0; }, 1},
      {"promoted unit",
       [](LevelTest& t) {
         t.actor_->unitClass = ClassSheetOf(kPromoted);
         t.actor_->level = 5;
       },
       nullptr, 5},  // (10 - 25 + 31) / 3
      {"promoted opponent",
       [](LevelTest& t) {
         t.target_->unitClass = ClassSheetOf(kPromoted);
         t.target_->level = 5;
       },
       nullptr, 15},  // (25 - 10 + 31) / 3
      {"a 31-level gap leaves the minimum",
       [](LevelTest& t) {
         // Promoted level 20 counts as 40, so 9 - 40 + 31 is 0, which is raised to 1.
         t.actor_->unitClass = ClassSheetOf(kPromoted);
         t.actor_->level = 20;
         t.target_->level = 9;
       },
       nullptr, 1},
      {"opponent class 52 defeated", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(52); }, killed,
       50},
      {"opponent class 52 alive", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(52); }, nullptr, 0},
      {"opponent class 98 defeated", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(98); }, killed,
       50},
      {"opponent class 102 defeated", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(102); }, killed,
       0},
      {"opponent class 102 alive", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(102); }, nullptr,
       10},
      {"unit class 81", [](LevelTest& t) { t.actor_->unitClass = ClassSheetOf(81); }, killed, 0},
      {"route 1, opponent worth more",
       [](LevelTest& t) {
         gPlayState.route = 1;
         t.actor_->level = 5;
       },
       killed, 47},  // 12 + (30 - 15 + 20)
      {"route 1, opponent worth less",
       [](LevelTest& t) {
         // The difference of -15 is halved to -7 on this route, so the defeat adds 13 to the base
         // of 8; route 2 below takes the full -15 and adds 5.
         gPlayState.route = 1;
         t.target_->level = 5;
       },
       killed, 21},  // 8 + ((15 - 30) / 2 + 20), the half truncated toward zero
      {"route 2, opponent worth less",
       [](LevelTest& t) {
         gPlayState.route = 2;
         t.target_->level = 5;
       },
       killed, 13},  // 8 + (15 - 30 + 20)
      {"lethal strike doubles the defeat bonus",
       [](LevelTest& t) { t.actor_->unitClass = ClassSheetOf(kLethalClass); },
       [] {
         // The lethal flag sits in the second entry, so finding it takes a look past the first
         // strike. The base part is not doubled: 10 + 2 * 20 = 50.
         gBattleTarget.unit.hp = 0;
         gStrikeList.entries[1] = kStrikeLethal;
       },
       50},
      {"lethal skill without a lethal strike",
       [](LevelTest& t) { t.actor_->unitClass = ClassSheetOf(kLethalClass); }, killed, 30},
      {"opponent ability 0x8", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(kThiefClass); }, killed,
       50},
      {"opponent ability 0x8000", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(kBossClass); },
       killed, 70},
      {"opponent class 83", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(83); }, killed, 70},
      {"opponent ability 0x1000000", [](LevelTest& t) { t.target_->unitClass = ClassSheetOf(kNoExpClass); },
       killed, 0},
      {"unit at 255 experience", [](LevelTest& t) { t.actor_->exp = 255; }, killed, 0},
      {"unit without HP", nullptr, [] { gBattleActor.unit.hp = 0; }, 0},
      {"experience factor 0 divides as the firmware does",
       [](LevelTest& t) { t.actor_->unitClass = ClassSheetOf(kZeroFactor); }, killed,
       51},  // 1 + (30 - 0 + 20)
  };
  for (const ExpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs fresh units and play state, or the route and classes of one row would carry
    // into the next.
    SetUp();
    if (c.setup) c.setup(*this);
    Records();
    if (c.tweak) c.tweak();
    EXPECT_EQ(ComputeBattleExperience(&gBattleActor, &gBattleTarget), c.expected);
  }
  SetUp();
  Records();
  EXPECT_EQ(ComputeBattleExperience(&gBattleTarget, &gBattleActor), 0);  // an enemy earns nothing
}

// A level costs 100 experience. 255 marks a unit that no longer earns, so it is not read as two
// levels. On reaching the cap, experience becomes 255 and the leftover is taken off the reported
// gain: 130 - 100 leaves 30, and 40 - 30 = 10.
TEST_F(LevelTest, LevelUps) {
  struct Case {
    const char* name;
    int klass;
    int level;
    int exp;
    int gained;
    int levelAfter;
    int expAfter;
    int gainedAfter;
  };
  const Case cases[] = {
      {"130 gives one level and 30", kPlain, 5, 130, 40, 6, 30, 40},
      {"199 gives one level and 99", kPlain, 5, 199, 40, 6, 99, 40},
      {"99 gives none", kPlain, 5, 99, 40, 5, 99, 40},
      {"255 gives none", kPlain, 5, 255, 0, 5, 255, 0},
      {"cap 20 takes the leftover", kPlain, 19, 130, 40, 20, 255, 10},
      {"cap 10 for a trainee", kTrainee, 9, 130, 40, 10, 255, 10},
      {"level 10 is no cap for others", kPlain, 9, 130, 40, 10, 30, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->unitClass = ClassSheetOf(c.klass);
    actor_->level = static_cast<int8_t>(c.level);
    Records();
    gBattleActor.unit.exp = static_cast<uint8_t>(c.exp);
    gBattleActor.expGained = static_cast<int8_t>(c.gained);
    CheckBattleUnitLevelUp(&gBattleActor);
    EXPECT_EQ(gBattleActor.unit.level, c.levelAfter);
    EXPECT_EQ(gBattleActor.unit.exp, c.expAfter);
    EXPECT_EQ(gBattleActor.expGained, c.gainedAfter);
  }
  Records();
  gBattleTarget.unit.exp = 150;  // an enemy never levels
  CheckBattleUnitLevelUp(&gBattleTarget);
  EXPECT_EQ(gBattleTarget.unit.level, 10);
}

// A growth gives one point per full 100 and a roll for the rest: 255 + 5 = 260 gives 2 points, and
// a third if the roll is below 60. A roll is drawn even when the rest is 0, so both rows, which
// are sure of a gain, take seven draws.
TEST_F(LevelTest, GrowthRolls) {
  struct Case {
    const char* name;
    std::vector<int> growths;
    uint32_t state;
  };
  const Case cases[] = {
      {"0, 100, 150 and 200", {0, 100, 150, 200, 0, 100, 50}, 0},
      {"255 with the +5 rolls 260", {255, 255, 0, 0, 95, 0, 0}, 0x2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bit 0x2000 adds 5 to each growth. It is set on the map unit, so it must be there before
    // Records makes the copy.
    actor_->state = c.state;
    Growths(actor_, {c.growths[0], c.growths[1], c.growths[2], c.growths[3], c.growths[4], c.growths[5],
                     c.growths[6]});
    Records();
    gBattleActor.unit.exp = 100;
    const std::vector<int> percents = NextPercents(7);
    const int bonus = c.state ? 5 : 0;
    RandomState before;
    CaptureRandomState(&before);
    CheckBattleUnitLevelUp(&gBattleActor);
    RandomState after;
    CaptureRandomState(&after);
    EXPECT_EQ(DrawsBetween(before, after), 7);
    for (int stat = 0; stat < 7; ++stat) {
      SCOPED_TRACE(stat);
      const int growth = c.growths[stat] + bonus;
      EXPECT_EQ(gBattleActor.gains[stat], growth / 100 + (percents[stat] < growth % 100 ? 1 : 0));
    }
  }
}

// A level-up without a gain is rolled again for up to two more passes. A repeated pass stops at
// its first point, so the stats after it get no roll.
TEST_F(LevelTest, EmptyLevelUpsRollAgain) {
  // All growths 0: three passes of seven rolls, and no gain.
  Growths(actor_, {0, 0, 0, 0, 0, 0, 0});
  Records();
  gBattleActor.unit.exp = 100;
  RandomState before;
  CaptureRandomState(&before);
  CheckBattleUnitLevelUp(&gBattleActor);
  RandomState after;
  CaptureRandomState(&after);
  EXPECT_EQ(DrawsBetween(before, after), 21);
  for (int stat = 0; stat < 8; ++stat) EXPECT_EQ(gBattleActor.gains[stat], 0);

  // Growths 50 from a state whose first seven rolls all fail: the second
  // pass stops at its first gain.
  Growths(actor_, {50, 50, 50, 50, 50, 50, 50});
  // Seven rolls of 50 or more come up about once in 128 states, so 5000 tries are ample. The break
  // skips NextRandom, and NextPercents restores the state, so the generator is left exactly at the
  // start of the run found.
  for (int tries = 0; tries < 5000; ++tries, NextRandom()) {
    const std::vector<int> p = NextPercents(7);
    bool allFail = true;
    for (int v : p) allFail = allFail && v >= 50;
    if (allFail) break;
  }
  const std::vector<int> p = NextPercents(21);
  int firstGain = -1;
  // Indexes 7 to 13 are the second pass and 14 to 20 the third. If roll 9 is the first below 50,
  // the check makes 10 draws and stat 2 gets the point.
  for (int i = 7; i < 21 && firstGain < 0; ++i) {
    if (p[i] < 50) firstGain = i;
  }
  ASSERT_GE(firstGain, 7);
  Records();
  gBattleActor.unit.exp = 100;
  CaptureRandomState(&before);
  CheckBattleUnitLevelUp(&gBattleActor);
  CaptureRandomState(&after);
  EXPECT_EQ(DrawsBetween(before, after), firstGain + 1);
  for (int stat = 0; stat < 7; ++stat) {
    SCOPED_TRACE(stat);
    EXPECT_EQ(gBattleActor.gains[stat], stat == (firstGain - 7) % 7 ? 1 : 0);
  }
}

// Each gain starts at 2 and is cut to the room below its limit: 59 HP under a limit of 60 leaves
// 1. The HP limit depends on the side, 60 for slot 1 and 120 for slot 129.
TEST_F(LevelTest, GainsAreClamped) {
  struct Case {
    const char* name;
    int id;
    int maxHp;
    int power;
    int luck;
    int hpGain;
    int powerGain;
    int luckGain;
  };
  const Case cases[] = {
      {"player HP at 60", 1, 59, 0, 0, 1, 2, 2},
      {"enemy HP at 120", 129, 119, 0, 0, 1, 2, 2},
      {"enemy below the cap", 129, 100, 0, 0, 2, 2, 2},
      {"power at the class cap", 1, 10, 99, 0, 2, 1, 2},
      {"luck at 30", 1, 10, 0, 29, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = UnitBySlot(c.id);
    unit->maxHp = static_cast<int8_t>(c.maxHp);
    unit->power = static_cast<int8_t>(c.power);
    unit->luck = static_cast<int8_t>(c.luck);
    InitBattleUnit(&gBattleActor, unit);
    for (int8_t& gain : gBattleActor.gains) gain = 2;
    ClampLevelUpGains(unit, &gBattleActor);
    EXPECT_EQ(gBattleActor.gains[kGainHp], c.hpGain);
    EXPECT_EQ(gBattleActor.gains[kGainPower], c.powerGain);
    EXPECT_EQ(gBattleActor.gains[kGainLuck], c.luckGain);
  }
}

// Five strikes at 2 each add 10, so 31 becomes 41 and 175 stops at 181 instead of 185. The limit
// follows the class, and drops from 251 to 250 if another type is already at 251, unless the class
// itself starts there. A result of -1 means that no weapon experience is awarded.
TEST_F(LevelTest, WeaponExperience) {
  struct Case {
    const char* name;
    int klass;
    int exp;
    int otherExp;  // weapon type 1
    std::function<void()> tweak;
    int expected;
  };
  // A sword gives 2 a strike; five strikes.
  const Case cases[] = {
      {"plain", kPlain, 31, 1, nullptr, 41},
      {"unpromoted cap 181", kPlain, 175, 1, nullptr, 181},
      {"trainee cap 71", kTrainee, 65, 1, nullptr, 71},
      {"promoted cap 251", kPromoted, 245, 1, nullptr, 251},
      {"rank S elsewhere caps at 250", kPromoted, 245, 251, nullptr, 250},
      {"rank S the class grants does not", kRankSClass, 245, 251, nullptr, 251},
      {"cannot strike", kPlain, 31, 1, [] { gBattleActor.canStrike = 0; }, -1},
      {"cannot strike in the arena", kPlain, 31, 1,
       [] {
         // The arena lifts the rule of the row above: a unit that cannot strike still earns its 10
         // points.
         gBattleActor.canStrike = 0;
         gBattleConfig = kBattleArena;
       },
       41},
      {"magic sword", kPlain, 31, 1, [] { gBattleActor.weaponAttributes |= kItemMagicSword; }, -1},
      {"no weapon experience", kPlain, 31, 1, [] { gBattleActor.weaponAttributes |= kItemNoWeaponExp; }, -1},
      {"not a weapon", kPlain, 31, 1, [] { gBattleActor.weaponAttributes = 0; }, -1},
      {"dead", kPlain, 31, 1, [] { gBattleActor.unit.hp = 0; }, -1},
      {"enemy", kPlain, 31, 1, [] { gBattleActor.unit.id = 129; }, -1},
      {"extra map", kPlain, 31, 1, [] { gPlayState.flags = 0x80; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    actor_->unitClass = ClassSheetOf(c.klass);
    actor_->weaponExp[0] = static_cast<uint8_t>(c.exp);
    actor_->weaponExp[1] = static_cast<uint8_t>(c.otherExp);
    // The forecast fills the weapon fields without fighting a battle, and strikes and HP are then
    // set by hand. The real setting follows, and tweak comes last because the arena row replaces
    // that setting.
    gBattleConfig = kBattleForecast;
    SetupBattle(actor_, target_, 2, 2, -1);
    gBattleActor.strikeCount = 5;
    gBattleActor.unit.hp = 10;
    gBattleConfig = kBattleReal;
    if (c.tweak) c.tweak();
    EXPECT_EQ(ComputeNewWeaponExp(&gBattleActor), c.expected);
  }
}

// The same 10 points are tried on three starting values: 65 to 75 and 111 to 121 cross a rank
// threshold, 31 to 41 does not. The configuration stays at forecast throughout.
TEST_F(LevelTest, WeaponRankUp) {
  struct Case {
    const char* name;
    int exp;
    bool rankUp;
  };
  const Case cases[] = {{"D to C", 65, true}, {"stays D", 31, false}, {"C to B", 111, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->weaponExp[0] = static_cast<uint8_t>(c.exp);
    gBattleConfig = kBattleForecast;
    SetupBattle(actor_, target_, 2, 2, -1);
    gBattleActor.strikeCount = 5;
    gBattleActor.unit.hp = 10;
    EXPECT_EQ(HasWeaponRankUp(&gBattleActor), c.rankUp);
  }
}

TEST_F(LevelTest, Promotion) {
  actor_->maxHp = 59;
  actor_->hp = 50;
  actor_->power = 6;
  actor_->skill = 7;
  actor_->level = 15;
  actor_->exp = 40;
  actor_->weaponExp[0] = 41;  // class base 1
  actor_->weaponExp[1] = 0;   // below the class base of 1: wraps
  actor_->luck = 9;
  PromoteUnitToClass(actor_, kPromoted);
  EXPECT_EQ(UnitClassNumber(actor_), kPromoted);
  EXPECT_EQ(actor_->maxHp, 60);  // 59 + 2, at most the class's 60
  EXPECT_EQ(actor_->power, 7);   // 6 + 1, at most 7
  EXPECT_EQ(actor_->skill, 8);
  EXPECT_EQ(actor_->luck, 9);
  EXPECT_EQ(actor_->level, 1);
  EXPECT_EQ(actor_->exp, 0);
  // Current HP rises by the full gain of 2, although the maximum, cut at 60, rose by 1.
  EXPECT_EQ(actor_->hp, 52);
  EXPECT_EQ(actor_->weaponExp[0], 71);   // 40 carried + 31
  EXPECT_EQ(actor_->weaponExp[1], 251);  // 255 carried + 71, at most 251

  // The usual sum would be 60 - 1 + 31 = 90, but going from class 62 to 45 clears type 5.
  actor_->unitClass = ClassSheetOf(62);
  actor_->weaponExp[5] = 60;
  PromoteUnitToClass(actor_, 45);
  EXPECT_EQ(actor_->weaponExp[5], 0);
}

TEST_F(LevelTest, PromotionToAClassWithoutASheetChangesNothing) {
  for (const int klass : {0, 128, 255}) {
    SCOPED_TRACE(klass);
    actor_->level = 15;
    actor_->maxHp = 30;
    // Comparing the whole record byte for byte also catches a change to a field the test does not
    // name, such as a level reset before the sheet was found missing.
    const MapUnit before = *actor_;
    StderrCapture capture;
    PromoteUnitToClass(actor_, klass);
    EXPECT_NE(capture.Take().find("no such class"), std::string::npos);
    EXPECT_EQ(std::memcmp(&before, actor_, sizeof before), 0);
  }
}

TEST_F(LevelTest, StatGainsOfTwoRecords) {
  // Gains are the actor record minus the target record, so the older snapshot goes into the
  // target. The unit begins with 30 HP and 5 power: 33 - 30 = 3 and 9 - 5 = 4.
  InitBattleUnit(&gBattleTarget, actor_);
  actor_->power = 9;
  actor_->maxHp = 33;
  InitBattleUnit(&gBattleActor, actor_);
  ComputeBattleUnitStatGains(&gBattleActor, &gBattleTarget);
  EXPECT_EQ(gBattleActor.gains[kGainHp], 3);
  EXPECT_EQ(gBattleActor.gains[kGainPower], 4);
  EXPECT_EQ(gBattleActor.gains[kGainCon], 0);
}

TEST_F(LevelTest, StaffAndItemExperience) {
  struct Case {
    const char* name;
    int kind;
    int klass;
    bool miss;
    int id;
    int gained;  // starts at 7 before the action
  };
  const Case cases[] = {
      {"staff: cost / 20 + 10", kStaff, kPlain, false, 1, 25},
      {"staff, promoted: halved", kStaff, kPromoted, false, 1, 12},
      {"staff missed", kStaff, kPlain, true, 1, 1},
      {"type 12 item", kOddItem, kPlain, false, 1, 20},
      {"other item: nothing happens", kSword, kPlain, false, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->unitClass = ClassSheetOf(c.klass);
    actor_->items[1] = static_cast<uint16_t>(ItemWithFullUses(c.kind));
    BeginItemEffect(actor_, 1);
    // The 7 has to go in after BeginItemEffect has prepared the record. Starting from a value
    // other than 0 shows whether an item that earns nothing leaves the field alone or clears it.
    gBattleActor.expGained = 7;
    gStrikeList.entries[0] = c.miss ? kStrikeMiss : 0;
    ApplyStaffExperience();
    EXPECT_EQ(gBattleActor.expGained, c.gained);
  }
}

// A 20-byte definition: side, level and the auto-level bit.
UnitDefinition AutoLevelled(int character, int klass, int side, int level) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(character);
  definition.unitClass = static_cast<uint8_t>(klass);
  definition.leader = 9;
  // Bit 0 asks for auto-levelling, the side starts at bit 1 and the level at bit 3: side 2 at
  // level 5 gives 1 + 4 + 40 = 45 in the low byte. A level above 31 would spill into the field at
  // bit 8.
  WriteBitField(definition.word, 0, 32, static_cast<uint32_t>(1 | side << 1 | level << 3 | 5 << 8 | 5 << 14));
  return definition;
}

// Going from base level 4 to 10 takes six level-ups. Growth 100 makes each worth exactly one point
// while still drawing its seven rolls, so the 42 draws show that the ordinary level-up ran.
TEST_F(LevelTest, PlayerUnitsLevelForReal) {
  WipeAllUnitRecords();
  const UnitDefinition definition = AutoLevelled(kLevelled, kPlain, 0, 10);
  RandomState before;
  CaptureRandomState(&before);
  MapUnit* unit = LoadUnitDefinition(&definition);
  RandomState after;
  CaptureRandomState(&after);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->level, 10);
  EXPECT_EQ(unit->exp, 0);
  EXPECT_EQ(unit->maxHp, 6);  // six level-ups of growth 100
  EXPECT_EQ(unit->power, 6);
  EXPECT_EQ(unit->luck, 6);
  EXPECT_EQ(DrawsBetween(before, after), 6 * 7);
}

// Sixteen level-ups lead from 4 to 20. Arriving at the cap leaves 255 experience, where stopping
// at level 10 left 0.
TEST_F(LevelTest, PlayerUnitsDefinedAtLevel20LevelToIt) {
  WipeAllUnitRecords();
  const UnitDefinition definition = AutoLevelled(kLevelled, kPlain, 0, 20);
  MapUnit* unit = LoadUnitDefinition(&definition);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->level, 20);
  EXPECT_EQ(unit->exp, 255);
  EXPECT_EQ(unit->power, 16);
}

// The growth of these units has a random spread, so 20 loads are checked against a range. Level 5
// means four levels above the base; a promoted class adds 9 more, or 19 with flag 0x40, and the
// ranges add up: 3 + 16 = 19 and 5 + 22 = 27. The extra levels do not show in the unit's level.
TEST_F(LevelTest, OtherUnitsGetAverageGrowth) {
  struct Case {
    const char* name;
    int klass;
    bool hard;
    int low;
    int high;
  };
  // HP growth 100: four levels give 3..5, nine more 7..11, nineteen 16..22.
  const Case cases[] = {
      {"unpromoted", kPlain, false, 3, 5},
      {"promoted: 9 more levels", kPromoted, false, 10, 16},
      {"promoted in hard mode: 19 more levels", kPromoted, true, 19, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < 20; ++n) {
      WipeAllUnitRecords();
      gPlayState.flags = c.hard ? 0x40 : 0;
      const UnitDefinition definition = AutoLevelled(kFoe, c.klass, 2, 5);
      MapUnit* unit = LoadUnitDefinition(&definition);
      ASSERT_NE(unit, nullptr);
      EXPECT_GE(unit->maxHp, c.low);
      EXPECT_LE(unit->maxHp, c.high);
      EXPECT_EQ(unit->level, 5);
      EXPECT_EQ(UnitStatusExtra(unit), 9);
    }
  }
}

// A boss is an enemy, yet it gets real level-ups, which enemy records do not. It is levelled in a
// free player slot and ends up in slot 129. The borrowed slot must then be empty with its own id
// again, and the occupied slot 2 must be untouched.
TEST_F(LevelTest, BossesLevelInABorrowedPlayerRecord) {
  WipeAllUnitRecords();
  MapUnit* kept = UnitBySlot(2);
  kept->character = CharacterSheetOf(kHero);  // slot 1 is the first free player record
  kept->unitClass = ClassSheetOf(kPlain);
  const UnitDefinition definition = AutoLevelled(kBoss, kPlain, 2, 5);
  MapUnit* unit = LoadUnitDefinition(&definition);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->id, 129);
  EXPECT_EQ(unit->level, 5);
  EXPECT_EQ(unit->exp, 255);
  EXPECT_EQ(unit->power, 4);  // four real level-ups from base level 1
  EXPECT_EQ(unit->maxHp, 4);
  EXPECT_EQ(UnitStatusExtra(unit), 9);
  EXPECT_EQ(UnitBySlot(1)->character, nullptr);
  EXPECT_EQ(UnitBySlot(1)->id, 1);
  EXPECT_EQ(UnitCharacterNumber(kept), kHero);
}

}  // namespace
}  // namespace battle_test
