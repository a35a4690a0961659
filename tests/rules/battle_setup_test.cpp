/*
 * Checks the numbers a battle is prepared with, and some of the battles run from them. The fixture
 * supplies an actor and a target with equal plain stats; a case changes one thing, runs a setup
 * function and reads the results from the globals gBattleActor and gBattleTarget. Those are
 * working copies: ApplyBattleResults or UpdateUnitFromBattle carries them back to the map units.
 * Loops whose cases would leave traces call SetUp again for each case. Displays, staves,
 * ballistas, supports and arena duels have tests of their own.
 */
#include "rules/battle_setup.h"

#include <gtest/gtest.h>

#include <functional>

#include "flow/world_map.h"
#include "rules/arena.h"
#include "rules/battle_strikes.h"
#include "rules/supports.h"
#include "tests/harness/battle/battle_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace battle_test {
namespace {

// The values a battle record shows.
struct Shown {
  int attack;
  int defense;
  int attackSpeed;
  int hit;
  int avoid;
  int battleHit;
  int critical;
  int dodge;
  int battleCritical;
  int lethal;
  // Kept as an int to match the other values; 0 goes with a side that has no usable weapon, but
  // also with both sides of an arena duel.
  int canStrike;
};

Shown ShownOf(const BattleUnit& unit) {
  // The order must follow the fields of Shown, because the list is matched by position and a swap
  // of two values would still compile.
  return {unit.attack,   unit.defense, unit.attackSpeed,    unit.hit,          unit.avoid,    unit.battleHit,
          unit.critical, unit.dodge,   unit.battleCritical, unit.lethalChance, unit.canStrike};
}

void ExpectShown(const Shown& expected, const BattleUnit& unit, const char* side) {
  // Names the side in a failure message, since both sides go through the same checks.
  SCOPED_TRACE(side);
  const Shown got = ShownOf(unit);
  EXPECT_EQ(got.attack, expected.attack);
  EXPECT_EQ(got.defense, expected.defense);
  EXPECT_EQ(got.attackSpeed, expected.attackSpeed);
  EXPECT_EQ(got.hit, expected.hit);
  EXPECT_EQ(got.avoid, expected.avoid);
  EXPECT_EQ(got.battleHit, expected.battleHit);
  EXPECT_EQ(got.critical, expected.critical);
  EXPECT_EQ(got.dodge, expected.dodge);
  EXPECT_EQ(got.battleCritical, expected.battleCritical);
  EXPECT_EQ(got.lethal, expected.lethal);
  EXPECT_EQ(got.canStrike, expected.canStrike);
}

class BattleStatsTest : public BattleTest {};

// An arena duel at the given weather, with a support partner standing by.
void ArenaDuelWithPartner(BattleStatsTest& test, MapUnit* a, MapUnit* t, int weather) {
  // Two tiles from the actor, near enough to give support, so that the weather alone decides
  // whether it counts.
  MapUnit* partner = test.Fighter(2, kFriend, 2, 4);
  partner->supports[0] = 161;
  a->supports[0] = 81;
  // Copies the target into the arena record, because the duel reads its opponent from there and
  // not from the map. Nothing is computed here; the case's run function calls SetupArenaBattle
  // afterwards.
  gArenaState.opponentRecord = *t;
  gArenaState.opponent = &gArenaState.opponentRecord;
  gArenaState.distance = 1;
  gArenaState.unitWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
  gArenaState.opponentWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
  gPlayState.weather = static_cast<uint8_t>(weather);
}

// Both fighters as the fixture makes them, with swords, one tile apart:
// attack 5 + 5, defence 3, attack speed 8, hit 80 + 2 x 10 + 4 / 2,
// avoid 2 x 8 + 4, critical 10 / 2, dodge 4.
constexpr Shown kPlainSide = {10, 3, 8, 102, 20, 82, 5, 4, 1, 0, 1};

struct StatsCase {
  // Appears in failure messages, and the wall case is also recognised by this text in the loop
  // below.
  const char* name;
  std::function<void(BattleStatsTest&, MapUnit*, MapUnit*)> setup;
  // Receives both sides filled with kPlainSide and changes just the values the case should move;
  // null means that nothing moves.
  std::function<void(Shown&, Shown&)> expect;   // from the plain values
  std::function<void(MapUnit*, MapUnit*)> run;  // null: a forecast from the actor's tile
};

TEST_F(BattleStatsTest, GoldenStatistics) {
  const StatsCase cases[] = {
      {"plain", nullptr, nullptr, nullptr},
      {"triangle with one reverser", [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kReverseLance); },
       [](Shown& a, Shown& t) {
         a.attack = 8;  // +1 reversed and doubled: -2
         // The hit bonus of 15 is reversed and doubled like the attack bonus: 102 - 30 = 72, and
         // less the avoid of 20 it is 52.
         a.hit = 72;
         a.battleHit = 52;
         t.attack = 12;
         t.hit = 132;
         // 132 - 20 = 112, clamped to 100.
         t.battleHit = 100;
       },
       nullptr},
      {"axe against lance",
       [](BattleStatsTest&, MapUnit* a, MapUnit* t) {
         Arm(a, kAxe);
         Arm(t, kLance);
       },
       [](Shown& a, Shown& t) {
         // The plain triangle: 1 attack and 15 hit for the winner, the same taken from the loser,
         // so the chances become 117 - 20 = 97 and 87 - 20 = 67.
         a.attack = 11;
         a.hit = 117;
         a.battleHit = 97;
         t.attack = 9;
         t.hit = 87;
         t.battleHit = 67;
       },
       nullptr},
      {"triangle with two reversers",
       [](BattleStatsTest&, MapUnit* a, MapUnit* t) {
         // Two reversing weapons cancel out, so the lance beats the sword by the same amounts as
         // in the case before.
         Arm(a, kReverseLance);
         Arm(t, kReverseSword);
       },
       [](Shown& a, Shown& t) {
         a.attack = 11;
         a.hit = 117;
         a.battleHit = 97;
         t.attack = 9;
         t.hit = 87;
         t.battleHit = 67;
       },
       nullptr},
      {"magic sword at distance 1 loses its magic",
       [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kMagicSwordRanged); }, nullptr, nullptr},
      {"magic sword at distance 2 strikes as magic",
       [](BattleStatsTest& test, MapUnit* a, MapUnit*) {
         Arm(a, kMagicSwordRanged);
         // Moves the actor to column 1, two tiles from the target, where a sword cannot answer.
         test.Move(a, 1, 2);
       },
       [](Shown& a, Shown& t) {
         // Half of power 5 is 2 in whole numbers, so 10 becomes 8.
         a.attack = 8;  // less half the power
         a.critical = 0;
         a.battleCritical = 0;
         t.defense = 2;  // resistance
         t.canStrike = 0;
         // Power alone remains. Without a weapon's 80 the hit is 2 x 10 + 2 = 22, and 2 after the
         // avoid.
         t.attack = 5;  // no weapon
         t.hit = 22;
         t.battleHit = 2;
         t.battleCritical = 1;
       },
       nullptr},
      {"magic sword 17 at distance 1",
       [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kMagicSwordAlways); },
       [](Shown& a, Shown& t) {
         // The same loss of power and critical as the other magic sword at distance 2, but already
         // at distance 1, where the target can still strike back.
         a.attack = 8;
         a.critical = 0;
         a.battleCritical = 0;
         t.defense = 2;
       },
       nullptr},
      {"effective x2",
       [](BattleStatsTest&, MapUnit* a, MapUnit* t) {
         Arm(a, kDoubleSlayer);
         // The weapon's 5 might is multiplied and the power is not: 5 x 2 + 5 = 15, and 5 x 3 + 5
         // = 20 in the next case.
         t->unitClass = ClassSheetOf(kTarget);
       },
       [](Shown& a, Shown&) { a.attack = 15; }, nullptr},
      {"effective x3",
       [](BattleStatsTest&, MapUnit* a, MapUnit* t) {
         Arm(a, kSlayer);
         t->unitClass = ClassSheetOf(kTarget);
       },
       [](Shown& a, Shown&) { a.attack = 20; }, nullptr},
      {"class x3",
       [](BattleStatsTest&, MapUnit* a, MapUnit* t) {
         // Here the actor's class brings the multiplier while it carries the plain sword.
         a->unitClass = ClassSheetOf(43);
         t->unitClass = ClassSheetOf(kShielded);
       },
       [](Shown& a, Shown&) { a.attack = 20; }, nullptr},
      {"weight above speed", [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kHeavySword); },
       [](Shown& a, Shown& t) {
         // The weight takes away all the attack speed. Avoid follows it, 2 x 0 + 4, and so does
         // the target's chance, 102 - 4 = 98.
         a.attackSpeed = 0;
         a.avoid = 4;
         t.battleHit = 98;
       },
       nullptr},
      {"rank S at 250", [](BattleStatsTest&, MapUnit* a, MapUnit*) { a->weaponExp[0] = 250; }, nullptr,
       nullptr},
      {"rank S at 251", [](BattleStatsTest&, MapUnit* a, MapUnit*) { a->weaponExp[0] = 251; },
       [](Shown& a, Shown&) {
         // The top rank starts at 251 and adds 5 to hit and 5 to critical; the case above shows
         // that 250 adds nothing.
         a.hit = 107;
         a.battleHit = 87;
         a.critical = 10;
         a.battleCritical = 6;
       },
       nullptr},
      {"status 5", [](BattleStatsTest&, MapUnit* a, MapUnit*) { SetUnitStatus(a, 5, 3); },
       [](Shown& a, Shown&) { a.attack = 20; }, nullptr},
      {"status 6", [](BattleStatsTest&, MapUnit* a, MapUnit*) { SetUnitStatus(a, 6, 3); },
       [](Shown& a, Shown&) { a.defense = 13; }, nullptr},
      {"status 7", [](BattleStatsTest&, MapUnit* a, MapUnit*) { SetUnitStatus(a, 7, 3); },
       [](Shown& a, Shown&) {
         // Statuses 5 to 8 each add 10 to one value: attack, defence, critical and avoid.
         a.critical = 15;
         a.battleCritical = 11;
       },
       nullptr},
      {"status 8", [](BattleStatsTest&, MapUnit* a, MapUnit*) { SetUnitStatus(a, 8, 3); },
       [](Shown& a, Shown& t) {
         a.avoid = 30;
         // 102 less the raised avoid of 30.
         t.battleHit = 72;
       },
       nullptr},
      {"target status 11", [](BattleStatsTest&, MapUnit*, MapUnit* t) { SetUnitStatus(t, 11, 3); },
       [](Shown& a, Shown& t) {
         // The hit is certain and the critical chance gains 30, 1 + 30 = 31. The target is treated
         // as unarmed, with the same values as one out of reach.
         a.battleHit = 100;
         a.battleCritical = 31;
         t.attack = 5;
         t.hit = 22;
         t.battleHit = 2;
         t.canStrike = 0;
       },
       nullptr},
      {"target status 13", [](BattleStatsTest&, MapUnit*, MapUnit* t) { SetUnitStatus(t, 13, 3); },
       [](Shown& a, Shown& t) {
         a.battleHit = 100;
         a.battleCritical = 31;
         t.attack = 5;
         t.hit = 22;
         t.battleHit = 2;
         t.canStrike = 0;
       },
       nullptr},
      {"kind 181", [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kNoDamage); },
       [](Shown& a, Shown&) {
         // Attack and the final critical chance go to 0, while the critical value before the dodge
         // stays at 5.
         a.attack = 0;
         a.battleCritical = 0;
       },
       nullptr},
      {"effect 3 halves the opponent's HP",
       [](BattleStatsTest&, MapUnit* a, MapUnit* t) {
         Arm(a, kHalvingSword);
         // An odd number shows the rounding: half of 25 is taken as 13. The target's defence is
         // set to 0 below, so the attack value is the damage.
         t->hp = 25;
       },
       [](Shown& a, Shown& t) {
         a.attack = 13;
         a.critical = 0;
         a.battleCritical = 0;
         t.defense = 0;
       },
       nullptr},
      {"ignores defence", [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kPiercingSword); },
       [](Shown&, Shown& t) { t.defense = 0; }, nullptr},
      {"crit protection",
       [](BattleStatsTest&, MapUnit*, MapUnit* t) {
         // Works from the second slot, without being equipped. It cancels the final chance and
         // leaves the attacker's critical value alone.
         t->items[1] = static_cast<uint16_t>(ItemWithFullUses(kCritShield));
       },
       [](Shown& a, Shown&) { a.battleCritical = 0; }, nullptr},
      {"support partner within 3 tiles",
       [](BattleStatsTest& test, MapUnit* a, MapUnit*) {
         MapUnit* partner = test.Fighter(2, kFriend, 2, 4);
         partner->supports[0] = 161;  // level 2 with the hero
         a->supports[0] = 81;         // level 1 with the friend
       },
       // (2 x row 2 + 1 x row 1) / 2: defence 1, hit 2, avoid 7, critical 7, dodge 5
       [](Shown& a, Shown& t) {
         // Each bonus is added to the plain value: 3 + 1, 102 + 2, 20 + 7, 5 + 7, 4 + 5. The
         // target's chances follow from them: 102 - 27 = 75, and 5 - 9 is floored at 0.
         a.defense = 4;
         a.hit = 104;
         a.avoid = 27;
         a.battleHit = 84;
         a.critical = 12;
         a.battleCritical = 8;
         a.dodge = 9;
         t.battleHit = 75;
         t.battleCritical = 0;
       },
       nullptr},
      {"support partner beyond 3 tiles",
       [](BattleStatsTest& test, MapUnit* a, MapUnit*) {
         // Row 6 is four tiles from the actor at row 2, one more than support reaches.
         MapUnit* partner = test.Fighter(2, kFriend, 2, 6);
         partner->supports[0] = 161;
         a->supports[0] = 81;
       },
       nullptr, nullptr},
      {"arena duel at weather 0 counts no supports",
       [](BattleStatsTest& test, MapUnit* a, MapUnit* t) { ArenaDuelWithPartner(test, a, t, 0); },
       [](Shown& a, Shown& t) {
         // The duel leaves this flag at 0 for both sides even though both have swords.
         a.canStrike = 0;
         t.canStrike = 0;
         // The terrain adds 4 defence and 10 avoid to the opponent's side, not to the actor's, so
         // the actor's chance falls to 102 - 30 = 72.
         t.defense = 7;  // terrain 8
         t.avoid = 30;
         a.battleHit = 72;
       },
       [](MapUnit* a, MapUnit*) { SetupArenaBattle(a); }},
      {"arena duel at weather 1 counts supports",
       [](BattleStatsTest& test, MapUnit* a, MapUnit* t) { ArenaDuelWithPartner(test, a, t, 1); },
       [](Shown& a, Shown& t) {
         a.canStrike = 0;
         t.canStrike = 0;
         t.defense = 7;
         t.avoid = 30;
         a.defense = 4;
         a.hit = 104;
         a.avoid = 27;
         // Support and terrain together: 104 - 30 = 74.
         a.battleHit = 74;
         a.critical = 12;
         a.battleCritical = 8;
         a.dodge = 9;
         t.battleHit = 75;
         t.battleCritical = 0;
       },
       [](MapUnit* a, MapUnit*) { SetupArenaBattle(a); }},
      {"no target unit: a wall",
       [](BattleStatsTest&, MapUnit*, MapUnit* t) {
         gActionData.targetX = 3;
         gActionData.targetY = 2;
         // The wall's HP travels in the detail byte; the loop below finds it again as hpBefore.
         gActionData.targetDetail = 20;
         // Takes the target's unit off the map grid, which is indexed row first, so that the tile
         // counts as bare wall.
         gBattleMapGrids.UnitMap[2][3] = 0;
         t->x = 9;  // out of the way
       },
       [](Shown& a, Shown& t) {
         a.battleHit = 100;
         a.battleCritical = 0;
         a.defense = 3;
         // In the order of Shown: attack 5, defence 0, attack speed 255, and 0 for the rest.
         t = {5, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};
         a.battleHit = 100;
       },
       [](MapUnit* a, MapUnit*) {
         // The wall has to be in gBattleTarget before SetupBattle runs, because the null target
         // passes no unit to fill it from. The config comes first as well, since SetupBattle takes
         // no mode as an argument.
         SetupWallTargetBattleUnit();
         gBattleConfig = kBattleForecast;
         SetupBattle(a, nullptr, a->x, a->y, -1);
       }},
  };
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.setup) c.setup(*this, actor_, target_);
    Shown actor = kPlainSide;
    Shown target = kPlainSide;
    if (c.expect) c.expect(actor, target);
    if (c.run) {
      c.run(actor_, target_);
    } else {
      // -1 stands for the actor's own column and row, and in the last place for the weapon it has
      // equipped.
      SetupBattleForecast(actor_, target_, -1, -1, -1);
    }
    ExpectShown(actor, gBattleActor, "actor");
    // The wall gets direct checks instead. Its speed of 255 leaves the actor's 8 far behind, and
    // the HP shows what a battle without a second strike does.
    if (std::string(c.name) != "no target unit: a wall") {
      ExpectShown(target, gBattleTarget, "target");
    } else {
      EXPECT_EQ(gBattleTarget.attackSpeed, 255);
      EXPECT_EQ(gBattleTarget.hpBefore, 20);
      EXPECT_EQ(gBattleTarget.unit.hp, 10);  // one strike of 10; no follow-up
    }
  }
}

TEST_F(BattleStatsTest, MagicSwordsChangeTypeByDistance) {
  struct Case {
    const char* name;
    int kind;
    // Goes in as the position to strike from; the unit itself stays where it is. Column 2 is
    // distance 1 and column 1 is distance 2.
    int x;  // actor column; the target stands at 3
    int type;
    bool magic;
  };
  const Case cases[] = {
      {"16 at 1", kMagicSwordRanged, 2, 0, false},  {"16 at 2", kMagicSwordRanged, 1, 6, true},
      {"17 at 1", kMagicSwordAlways, 2, 7, true},   {"161 at 1", kMagicSwordRanged5, 2, 0, false},
      {"161 at 2", kMagicSwordRanged5, 1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arm(actor_, c.kind);
    SetupBattleForecast(actor_, target_, c.x, 2, -1);
    EXPECT_EQ(gBattleActor.weaponType, c.type);
    // The magic attribute is taken off the battle copy when the sword strikes at distance 1 as a
    // plain sword, so that later steps use defence; kind 17 keeps it at distance 1.
    EXPECT_EQ((gBattleActor.weaponAttributes & kItemMagicSword) != 0, c.magic);
    EXPECT_NE(gBattleActor.weapon, 0);
  }
}

TEST_F(BattleStatsTest, TerrainBonusesComeFromTheClassTables) {
  // Row first: the target stands at column 3, row 2. Terrain 3 adds 1 to the plain defence of 3
  // and 20 to the avoid of 20, while the actor's tile stays at terrain 0.
  gBattleMapGrids.TerrainMap[2][3] = 3;  // the target's tile
  SetupBattleForecast(actor_, target_, -1, -1, -1);
  EXPECT_EQ(gBattleTarget.terrain, 3);
  EXPECT_EQ(gBattleTarget.terrainAvoid, 20);
  EXPECT_EQ(gBattleTarget.defense, 4);
  EXPECT_EQ(gBattleTarget.avoid, 40);
  EXPECT_EQ(gBattleActor.terrain, 0);
}

TEST_F(BattleStatsTest, ForecastDrawsNothingAndEveryStrikeHits) {
  // Hit chances near 0 would miss in a real battle.
  actor_->skill = 0;
  target_->skill = 0;
  actor_->luck = 30;
  target_->luck = 30;
  // Well above the target's speed of 8, so the actor also gets a follow-up strike and the list
  // grows to four words.
  actor_->speed = 20;
  RandomState before;
  CaptureRandomState(&before);
  SetupBattleForecast(actor_, target_, -1, -1, -1);
  RandomState after;
  CaptureRandomState(&after);
  // An unchanged generator means that looking at a forecast cannot alter the outcome of the battle
  // that follows.
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
  const std::vector<uint32_t> words = StrikeWords();
  ASSERT_EQ(words.size(), 4u);  // strike, counter, follow-up, end
  // Leaves out the last word, which marks the end of the list and carries no strike.
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(words[i] & (kStrikeMiss | kStrikeCritical | kStrikeSkills | kStrikeLethal), 0u);
    // The bits above the shift hold the damage, so an entry without a miss flag must also do some:
    // 10 - 3 = 7 here.
    EXPECT_NE(words[i] >> kStrikeDamageShift, 0u);
  }
}

TEST_F(BattleStatsTest, StatisticsDisplay) {
  struct Case {
    const char* name;
    int kind;
    int8_t slot;
    // 255 stands for a value that the display shows as missing. The halving weapon and kind 181
    // lose some values this way and keep the others.
    int attack;
    int hit;
    int critical;
  };
  const Case cases[] = {
      {"equipped sword", kSword, -1, 10, 102, 5},
      {"slot 1 moved to the front", kSword, 1, 10, 102, 5},
      {"no weapon", 0, -1, 255, 255, 255},
      {"magic sword 17", kMagicSwordAlways, -1, 8, 102, 0},
      {"halving weapon", kHalvingSword, -1, 255, 102, 5},
      {"kind 181", kNoDamage, -1, 255, 102, 255},
      {"ballista slot without a ballista", kSword, 8, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both slots are emptied first, because this loop does not call SetUp and the case before left
    // its items there.
    actor_->items[0] = 0;
    actor_->items[1] = 0;
    if (c.kind) actor_->items[c.slot == 1 ? 1 : 0] = static_cast<uint16_t>(ItemWithFullUses(c.kind));
    // Fills the front slot with an item that is no weapon, so the sword's values can only come
    // from slot 1.
    if (c.slot == 1) actor_->items[0] = static_cast<uint16_t>(ItemWithFullUses(kCritShield));
    ComputeBattleStatsForDisplay(actor_, c.slot);
    EXPECT_EQ(gBattleConfig, kBattleStatsOnly);
    EXPECT_EQ(gBattleActor.attack, c.attack);
    EXPECT_EQ(gBattleActor.hit, c.hit);
    EXPECT_EQ(gBattleActor.critical, c.critical);
  }
}

TEST_F(BattleStatsTest, StatisticsDisplayUsesTerrainZeroOnTheWorldMap) {
  gBattleMapGrids.TerrainMap[2][2] = 3;
  ComputeBattleStatsForDisplay(actor_, -1);
  // The actor's tile has terrain 3, whose 20 avoid comes on top of the plain 20. On the world map
  // the tile is ignored and the plain value returns.
  EXPECT_EQ(gBattleActor.avoid, 40);
  GetWorldMapState().flags = kWorldMapActive;
  ComputeBattleStatsForDisplay(actor_, -1);
  EXPECT_EQ(gBattleActor.avoid, 20);
  // The flag lives in global state and would reach later tests if it stayed set.
  GetWorldMapState().flags = 0;
}

TEST_F(BattleStatsTest, OffensiveStaffHit) {
  struct Case {
    const char* name;
    int userClass;
    int targetClass;
    int targetCharacter;
    int power;
    // 25 - 10 + 10 - 2 + 30 = 53, and 23 without the 30. Power 20 reaches 128 and is clamped to
    // 100; a target of class 102 gets 0 whatever the sum.
    int expected;
  };
  // 5 x power - 5 x resistance 2 + skill 10 - 2 x distance 1 (+30)
  const Case cases[] = {
      {"plain", kPlain, kPlain, kFoe, 5, 53},
      {"user class 102 gets no 30", 102, kPlain, kFoe, 5, 23},
      {"clamped to 100", kPlain, kPlain, kFoe, 20, 100},
      {"target class 102", kPlain, 102, kFoe, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->unitClass = ClassSheetOf(c.userClass);
    actor_->power = static_cast<int8_t>(c.power);
    target_->unitClass = ClassSheetOf(c.targetClass);
    EXPECT_EQ(ComputeOffensiveStaffHit(actor_, target_), c.expected);
  }
}

TEST_F(BattleStatsTest, NoCounterRules) {
  struct Case {
    const char* name;
    std::function<void(BattleStatsTest&, MapUnit*, MapUnit*)> setup;
    bool counters;
  };
  const Case cases[] = {
      {"plain", nullptr, true},
      {"target class 52", [](BattleStatsTest&, MapUnit*, MapUnit* t) { t->unitClass = ClassSheetOf(52); },
       false},
      {"target class 98", [](BattleStatsTest&, MapUnit*, MapUnit* t) { t->unitClass = ClassSheetOf(98); },
       false},
      {"actor's weapon cannot be countered",
       [](BattleStatsTest&, MapUnit* a, MapUnit*) { Arm(a, kNoCounterSword); }, false},
      {"target's weapon cannot be countered",
       [](BattleStatsTest&, MapUnit*, MapUnit* t) { Arm(t, kNoCounterSword); }, false},
      {"berserk actor against a player unit",
       [](BattleStatsTest& test, MapUnit* a, MapUnit*) {
         SetUnitStatus(a, 4, 3);
         // Replaces the fixture's target, not the local pointer, because the forecast below reads
         // target_ after the setup has run. The next SetUp puts the usual foe back.
         test.target_ = test.Fighter(2, kFriend, 3, 2);
       },
       false},
      {"berserk actor against an enemy",
       [](BattleStatsTest&, MapUnit* a, MapUnit*) { SetUnitStatus(a, 4, 3); }, true},
      {"sleeping target", [](BattleStatsTest&, MapUnit*, MapUnit* t) { SetUnitStatus(t, 2, 3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.setup) c.setup(*this, actor_, target_);
    SetupBattleForecast(actor_, target_, -1, -1, -1);
    // A target that may not counter loses its weapon in the battle copy as well as the right to
    // strike, so the two checks must agree.
    EXPECT_EQ(gBattleTarget.weapon != 0, c.counters);
    EXPECT_EQ(gBattleTarget.canStrike != 0, c.counters);
  }
}

TEST_F(BattleStatsTest, Ballistas) {
  // In the trap data, the first byte is the item kind, the third is set while a unit mounts the
  // ballista, and the fourth counts the uses left.
  gTrapList[0] = {2, 2, kTrapBallista, {kBallistaItem, 0, 0, 5, 0}};
  gTrapList[1] = {5, 5, kTrapBallista, {kBallistaItem, 0, 0, 0, 0}};  // empty
  EXPECT_TRUE(IsBallistaEntry(&gTrapList[0]));
  EXPECT_EQ(GetBallistaUses(&gTrapList[0]), 5);
  EXPECT_EQ(GetBallistaAt(2, 2), &gTrapList[0]);
  // An entry with no uses left is treated as if no ballista stood there.
  EXPECT_EQ(GetBallistaAt(5, 5), nullptr);
  // An item word has its uses in the high byte and its kind in the low one, so 5 uses are 0x0500
  // and one use is 256.
  EXPECT_EQ(GetBallistaItemAt(2, 2), 0x0500 | kBallistaItem);
  EXPECT_EQ(GetBallistaItemAt(5, 5), 0);
  EXPECT_EQ(GetBallistaItemOneUse(2, 2), kBallistaItem + 256);

  MountBallista(actor_);
  EXPECT_EQ(gTrapList[0].data[2], 1);
  EXPECT_EQ(actor_->state & kUnitOnBallista, kUnitOnBallista);
  // The unit remembers the index of its trap entry, here 0, the first in the list.
  EXPECT_EQ(actor_->ballistaEntry, 0);

  // Three tiles from the ballista at column 2, beyond the reach of the target's sword.
  Move(target_, 5, 2);
  SetupBallistaBattleForecast(actor_, target_, 2, 2);
  EXPECT_EQ(gBattleActor.weaponBefore, 0x0500 | kBallistaItem);
  EXPECT_EQ(gBattleActor.canStrike, 0);
  EXPECT_EQ(gBattleActor.weapon, 0x0400 | kBallistaItem);  // one shot
  ApplyBattleResults();
  // The shot is paid from the trap entry, 5 - 1 = 4, and not from the unit's items.
  EXPECT_EQ(gTrapList[0].data[3], 4);
  EXPECT_EQ(actor_->items[0], ItemWithFullUses(kSword));  // the ballista is no inventory item

  // The unit moves before it dismounts: UnmountBallista sets the ballista down on the unit's
  // present tile and clears the mounted mark on both records.
  Move(actor_, 6, 7);
  UnmountBallista(actor_);
  EXPECT_EQ(gTrapList[0].data[2], 0);
  EXPECT_EQ(gTrapList[0].x, 6);
  EXPECT_EQ(gTrapList[0].y, 7);
  EXPECT_EQ(actor_->state & kUnitOnBallista, 0u);
}

TEST_F(BattleStatsTest, ItemEffectBattles) {
  actor_->items[2] = static_cast<uint16_t>(ItemWithFullUses(kStaff));
  // Must come before SetItemEffectTarget: it loads the staff from slot 2 into gBattleActor,
  // empties the strike list and marks that no target is set yet. The target call then fills
  // gBattleTarget and turns that mark to 1.
  BeginItemEffect(actor_, 2);
  EXPECT_EQ(gBattleConfig, 0);
  EXPECT_EQ(gBattleActor.weapon, ItemWithFullUses(kStaff));
  EXPECT_EQ(gBattleActor.weaponSlot, 2);
  EXPECT_EQ(gBattleActor.canStrike, 1);
  // Marks a value that does not apply, as in the statistics display: a staff has no attack, and
  // the target makes none.
  EXPECT_EQ(gBattleActor.attack, 255);
  EXPECT_EQ(gBattleActor.battleHit, 100);
  EXPECT_EQ(gBattleActor.defense, 3);
  EXPECT_EQ(gBattleActor.itemTargetSet, 0);
  EXPECT_EQ(gStrikeList.cursor, 0);
  SetItemEffectTarget(target_);
  EXPECT_EQ(gBattleActor.itemTargetSet, 1);
  EXPECT_EQ(gBattleTarget.attack, 255);
  EXPECT_EQ(gBattleTarget.weaponBefore, ItemWithFullUses(kSword));  // for the display
}

}  // namespace
}  // namespace battle_test

namespace battle_test {
namespace {

TEST_F(BattleStatsTest, SupportBonusesNameTheSlotsThatCount) {
  struct Case {
    const char* name;
    int ownPoints;
    int partnerPoints;
    uint32_t partnerState;
    // A bit for each support slot that counts, so 1 is slot 0. The first two cases give the same
    // hit of 2, and this mask alone tells them apart.
    int slots;
    int hit;
  };
  const Case cases[] = {
      {"both levels", 81, 161, 0, 1, 2},
      {"partner level 0", 81, 80, 0, 0, 2},  // the own row still counts: 5 / 2
      {"partner dead", 241, 241, kUnitDead, 0, 0},
      {"partner carried", 241, 241, kUnitCarried, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* partner = Fighter(2, kFriend, 2, 3);
    partner->supports[0] = static_cast<uint8_t>(c.partnerPoints);
    partner->state = c.partnerState;
    actor_->supports[0] = static_cast<uint8_t>(c.ownPoints);
    int8_t bonus[kSupportBonusCount] = {};
    EXPECT_EQ(ComputeSupportBonuses(actor_, bonus), c.slots);
    EXPECT_EQ(bonus[kSupportHit], c.hit);
  }
}

TEST_F(BattleStatsTest, MapBattleAwardsExperience) {
  actor_->skill = 50;  // a sure hit
  // Exactly one hit's damage, 10 - 3, so the first strike ends the battle.
  target_->hp = 7;
  SetupMapBattle(actor_, target_);
  EXPECT_EQ(gBattleConfig, kBattleReal);
  EXPECT_EQ(gBattleTarget.unit.hp, 0);
  EXPECT_EQ(gBattleActor.expGained, 30);
  EXPECT_EQ(gBattleActor.unit.exp, 30);
  EXPECT_EQ(gBattleTarget.expGained, 0);
  // Until here the test has looked at the battle copies; this call writes HP and experience to the
  // map units.
  ApplyBattleResults();
  EXPECT_EQ(actor_->exp, 30);
  EXPECT_EQ(target_->hp, 0);
}

TEST_F(BattleStatsTest, ArenaDuelCountsItsMatches) {
  // A duel's suspends: the one of its start, written before the count, keeps
  // no opponent HP; each exchange's, written after it, keeps the opponent's
  // HP.
  struct Case {
    const char* name;
    bool resumed;
    // Zero is the mark of a suspend at the duel's start, so a resumed duel with 0 still has to be
    // counted; a resumed one with HP kept counts only when the opponent falls.
    int keptHp;
    int opponentHp;
    int counterBefore;
    int counterAfter;
  };
  const Case cases[] = {
      {"first match", false, 0, 30, 0, 1},
      {"saturates at 7", false, 0, 30, 7, 7},
      {"resumed after an exchange, opponent survives: not counted again", true, 30, 30, 2, 2},
      {"resumed after an exchange, opponent defeated", true, 1, 1, 2, 3},
      {"resumed at the duel's start: counted once", true, 0, 30, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FaultySaveRam::Install();  // the duel's suspend save needs save memory
    actor_->skill = 50;
    // Puts the count into bits 17 to 19 and clears all other state bits. Counting past 7 would
    // carry into bit 20, which is why it stays at 7.
    actor_->state = static_cast<uint32_t>(c.counterBefore) << 17;
    gArenaState.opponentRecord = *target_;
    // Set in the arena record before the setup, which fills gBattleTarget from there.
    gArenaState.opponentRecord.hp = static_cast<int8_t>(c.opponentHp);
    gArenaState.opponent = &gArenaState.opponentRecord;
    gArenaState.distance = 1;
    gArenaState.unitWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    gArenaState.opponentWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    // Both the flag and the kept HP have to be in place before SetupArenaBattle, which uses them
    // to decide on the count and clears the flag when it saves.
    gMapScreenState.resumed = c.resumed;
    gActionData.targetDetail = static_cast<uint8_t>(c.keptHp);
    SetupArenaBattle(actor_);
    EXPECT_EQ(gActionData.suspendPoint, kSuspendPointArena);
    EXPECT_EQ(gMapScreenState.resumed, 0);  // the suspend save clears it
    EXPECT_EQ(static_cast<int>(actor_->state >> 17 & 7), c.counterAfter);
    // Copies the battle record back over the unit, so a count raised in the unit alone would be
    // lost here.
    UpdateUnitFromBattle(actor_, &gBattleActor);
    EXPECT_EQ(static_cast<int>(actor_->state >> 17 & 7), c.counterAfter) << "the write-back keeps the count";
    EXPECT_EQ(actor_->hp, gBattleActor.unit.hp);
    // The opponent has no tile of its own on the map; at distance 1 it is placed one column to the
    // right of the unit.
    EXPECT_EQ(gBattleTarget.unit.x, actor_->x + 1);
  }
}

}  // namespace
}  // namespace battle_test
