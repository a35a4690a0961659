/*
 * Checks how battles are turned into a list of strike words, how many random numbers that costs,
 * and what the strikes leave behind. Most tests alter the map units first, let SetupBattle build
 * gBattleActor and gBattleTarget from them, then change the records or play the strikes. Results
 * are read from those global records, from the strike list, or from the map units once
 * ApplyBattleResults has run. Because this state is shared, the tests that loop over full battles
 * rebuild the fixture for each case. Later tests cover weapon wear, scripted lists, breaking walls
 * and the choice of battle display.
 */
#include "rules/battle_strikes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/proc.h"
#include "mapplay/anims/map_battle.h"
#include "rules/mapview/move_unit.h"
#include "tests/harness/battle/battle_fixture.h"

namespace battle_test {
namespace {

// Map unit changes must be made before PlayReal, because it builds the battle records from actor_
// and target_. Changes to the records themselves belong in the tweak, since anything written to
// them earlier is replaced during set-up.
class StrikeTest : public BattleTest {
 public:
  // Sets the battle up as a forecast (which draws nothing), puts both
  // records back to where they stood before the strikes, forces the chances
  // and plays the battle for real.
  int PlayReal(const std::function<void()>& tweak) {
    gBattleConfig = kBattleForecast;
    SetupBattle(actor_, target_, actor_->x, actor_->y, -1);
    for (BattleUnit* unit : {&gBattleActor, &gBattleTarget}) {
      unit->unit.hp = static_cast<int8_t>(unit->hpBefore);
      // A record with neither a weapon nor the broken flag went into battle empty-handed and must
      // stay that way, or a unit that cannot fight would gain a weapon. The slot check keeps the
      // index inside the item array. Reloading from the map unit also restores the uses that the
      // forecast strikes took off.
      if ((unit->weapon || unit->weaponBroke) && unit->weaponSlot < kUnitItemSlots) {
        unit->weapon = unit->unit.items[unit->weaponSlot];
      }
      unit->weaponBroke = 0;
      unit->strikeCount = 0;
      unit->dealtDamage = 0;
      unit->statusInflicted = kNoStatusInflicted;
      // Certain hits and no criticals make the outcome independent of the random state, yet the
      // numbers are still drawn, so the draw count stays meaningful.
      unit->battleHit = 100;
      unit->battleCritical = 0;
      unit->lethalChance = 0;
    }
    // Runs after the resets so that a case can override any of the forced values, such as setting
    // battleHit to 0 for a miss.
    if (tweak) tweak();
    gBattleConfig = kBattleReal;
    // The two captures enclose nothing but the round generation, so draws made during set-up or by
    // a tweak are not counted.
    RandomState before;
    CaptureRandomState(&before);
    GenerateBattleRounds();
    RandomState after;
    CaptureRandomState(&after);
    return DrawsBetween(before, after);
  }
};

// The value is shifted without a mask, so a negative amount has to be passed as its byte: 0xF6
// stands for -10. Passing -10 itself would also set the bits above the damage byte.
constexpr uint32_t Damage(int damage) { return static_cast<uint32_t>(damage) << kStrikeDamageShift; }
// The end mark is one flag in a word, not a whole word of its own, so a terminator can also carry
// flags or damage.
constexpr uint32_t kBattleStrikesEnd = kStrikeListEnd;

// One battle with its expected strike words and draws. An empty setup or tweak is skipped. The
// draws cover both sides: a piercing strike needs one number more than a plain one, so with the
// counter it is 4 + 3 = 7.
struct StrikeCase {
  const char* name;
  std::function<void(StrikeTest&)> setup;  // on the map units
  std::function<void()> tweak;             // on the records, after set-up
  std::vector<uint32_t> words;
  int draws;
};

// Every fighter deals 10 - 3 = 7 and has 30 HP unless the case says
// otherwise; a plain strike draws three numbers (two for the hit, one for
// the critical).
TEST_F(StrikeTest, StrikeList) {
  // Flags for a coming strike are put on the current word before it is known whether the strike
  // takes place. If it does not, they stay there: a refused counter leaves kStrikeCounter on the
  // terminator, and an unarmed actor leaves kStrikeOpening on the word that the target's strike
  // then fills.
  const StrikeCase cases[] = {
      {"AS 9 vs 5: the actor follows up",
       [](StrikeTest& t) {
         t.actor_->speed = 9;
         t.target_->speed = 5;
       },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7), kStrikeFollowUp | Damage(7),
        kBattleStrikesEnd},
       9},
      {"AS 8 vs 5: nobody follows up",
       [](StrikeTest& t) { t.target_->speed = 5; },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       6},
      {"AS 5 vs 9: the target follows up",
       [](StrikeTest& t) {
         t.actor_->speed = 5;
         t.target_->speed = 9;
       },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7),
        kStrikeByTarget | kStrikeFollowUp | Damage(7), kBattleStrikesEnd},
       9},
      {"brave actor",
       [](StrikeTest& t) { Arm(t.actor_, kBraveSword); },
       nullptr,
       {kStrikeOpening | kStrikeBraveFirst | Damage(7), Damage(7),
        kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       9},
      {"brave target",
       [](StrikeTest& t) { Arm(t.target_, kBraveSword); },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | kStrikeBraveFirst | Damage(7),
        kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       9},
      {"a kill",
       [](StrikeTest& t) { t.target_->hp = 7; },
       nullptr,
       {kStrikeOpening | kStrikeBattleEnds | kStrikeTargetDied | Damage(7), kBattleStrikesEnd},
       3},
      {"a counter that kills the actor",
       [](StrikeTest& t) { t.actor_->hp = 7; },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | kStrikeBattleEnds | Damage(7),
        kBattleStrikesEnd},
       6},
      {"backfire hurts the striker",
       [](StrikeTest& t) { Arm(t.actor_, kBackfireSword); },
       [] { gBattleActor.unit.luck = -69; },  // 31 - luck: a sure backfire
       {kStrikeOpening | kStrikeBackfire | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       7},
      {"no backfire at luck 31",
       [](StrikeTest& t) { Arm(t.actor_, kBackfireSword); },
       [] { gBattleActor.unit.luck = 31; },
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       7},
      {"a backfire that kills the striker",
       [](StrikeTest& t) {
         // The striker has 5 HP and takes 7 from its own blow. The word still records 7, not the 5
         // HP that were left, and kStrikeTargetDied stays clear because the one who fell is not
         // the target. Three plain draws plus one for the backfire make 4.
         Arm(t.actor_, kBackfireSword);
         t.actor_->hp = 5;
       },
       [] { gBattleActor.unit.luck = -69; },
       {kStrikeOpening | kStrikeBackfire | kStrikeBattleEnds | Damage(7), kBattleStrikesEnd},
       4},
      {"drain",
       [](StrikeTest& t) {
         Arm(t.actor_, kDrainSword);
         t.actor_->hp = 20;
       },
       nullptr,
       {kStrikeOpening | kStrikeDrain | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       6},
      {"poison",
       [](StrikeTest& t) { Arm(t.actor_, kPoisonSword); },
       nullptr,
       {kStrikeOpening | kStrikePoison | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       6},
      {"petrification ends the battle",
       [](StrikeTest& t) { Arm(t.actor_, kStoneSword); },
       nullptr,
       {kStrikeOpening | kStrikePetrify | kStrikeBattleEnds | Damage(7), kBattleStrikesEnd},
       3},
      {"a lethal strike on a shield",
       [](StrikeTest& t) { t.target_->unitClass = ClassSheetOf(11); },
       [] {
         // The lethal strike wins over the shield: the expected word has no shield flag, and its
         // damage is the target's whole 127 HP.
         gBattleActor.unit.level = 100;  // the shield always holds
         gBattleActor.battleCritical = 100;
         gBattleActor.lethalChance = 100;
         gBattleTarget.unit.hp = 127;
         gBattleTarget.unit.maxHp = 127;
       },
       // hit 2, shield 1, critical 1, lethal 1; then the counter
       {kStrikeOpening | kStrikeLethal | Damage(127) | kStrikeBattleEnds | kStrikeTargetDied,
        kBattleStrikesEnd},
       5},
      {"a shield holds",
       [](StrikeTest& t) { t.target_->unitClass = ClassSheetOf(11); },
       [] { gBattleActor.unit.level = 100; },
       {kStrikeOpening | kStrikeShield, kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       7},
      {"a critical on 10",
       nullptr,
       [] {
         // 13 - 3 = 10, tripled to 30. That would kill a target with the usual 30 HP and there
         // would be no counter to check, so its HP are raised.
         gBattleActor.attack = 13;
         gBattleActor.battleCritical = 100;
         gBattleTarget.unit.hp = 127;
         gBattleTarget.unit.maxHp = 127;
       },
       // the lethal roll at chance 0 still draws
       {kStrikeOpening | kStrikeCritical | Damage(30), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       7},
      {"a critical on 50",
       nullptr,
       [] {
         // 53 - 3 = 50, and three times that is 150, which is cut to 127. This equals the target's
         // HP, so the capped blow still kills.
         gBattleActor.attack = 53;
         gBattleActor.battleCritical = 100;
         gBattleTarget.unit.hp = 127;
         gBattleTarget.unit.maxHp = 127;
       },
       {kStrikeOpening | kStrikeCritical | Damage(127) | kStrikeBattleEnds | kStrikeTargetDied,
        kBattleStrikesEnd},
       4},
      {"a critical on class 102 is never lethal",
       [](StrikeTest& t) { t.target_->unitClass = ClassSheetOf(102); },
       [] {
         // Both chances are certain, yet the blow stays an ordinary critical of 7 * 3 = 21. The
         // total of 6 draws shows that the lethal number is not even drawn for this class, unlike
         // a lethal chance of 0, which does cost a draw.
         gBattleActor.battleCritical = 100;
         gBattleActor.lethalChance = 100;
       },
       {kStrikeOpening | kStrikeCritical | Damage(21), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       6},
      {"a miss",
       nullptr,
       [] { gBattleActor.battleHit = 0; },
       {kStrikeOpening | kStrikeMiss, kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       5},
      {"sure hit",
       [](StrikeTest& t) { t.actor_->unitClass = ClassSheetOf(27); },
       [] {
         // Level acts as the percent chance of the class skill, so 100 makes it certain. The
         // strike lands with a hit chance of 0 and takes two draws, one fewer than a plain hit;
         // the counter adds three.
         gBattleActor.unit.level = 100;
         gBattleActor.battleHit = 0;
       },
       {kStrikeOpening | kStrikeSureHit | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       5},
      {"piercing",
       [](StrikeTest& t) { t.actor_->unitClass = ClassSheetOf(35); },
       [] { gBattleActor.unit.level = 100; },
       {kStrikeOpening | kStrikePierce | Damage(10), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       7},
      {"a pincer",
       [](StrikeTest& t) {
         // Both the actor and the ally beside the target need the pincer class. The actor's strike
         // costs four draws, two for the hit, one for the critical and one for the lethal roll,
         // and the counter three.
         t.actor_->unitClass = ClassSheetOf(kPincerClass);
         MapUnit* partner = t.Fighter(3, kPartner, 4, 2);
         partner->unitClass = ClassSheetOf(kPincerClass);
       },
       [] {
         gBattleActor.battleHit = 0;  // the pincer makes it 100, and the critical too
         gBattleTarget.unit.hp = 127;
         gBattleTarget.unit.maxHp = 127;
       },
       {kStrikeOpening | kStrikePincer | kStrikeCritical | Damage(21),
        kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       7},
      {"no pincer without a second partner",
       [](StrikeTest& t) { t.actor_->unitClass = ClassSheetOf(kPincerClass); },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeByTarget | kStrikeCounter | Damage(7), kBattleStrikesEnd},
       6},
      {"no counter from class 52",
       [](StrikeTest& t) { t.target_->unitClass = ClassSheetOf(52); },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeCounter | kBattleStrikesEnd},
       3},
      {"no counter against an uncounterable weapon",
       [](StrikeTest& t) { Arm(t.actor_, kNoCounterSword); },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeCounter | kBattleStrikesEnd},
       3},
      {"no counter between player units when the actor is berserk",
       [](StrikeTest& t) {
         // The status has to be on the map unit before set-up. Replacing target_ matters too,
         // because PlayReal starts the battle with whatever unit that field points to.
         SetUnitStatus(t.actor_, 4, 3);
         t.target_ = t.Fighter(2, kFriend, 3, 2);
       },
       nullptr,
       {kStrikeOpening | Damage(7), kStrikeCounter | kBattleStrikesEnd},
       3},
      {"an actor without a weapon",
       [](StrikeTest& t) { t.actor_->items[0] = 0; },
       nullptr,
       {kStrikeOpening | kStrikeCounter | kStrikeByTarget | Damage(7), kBattleStrikesEnd},
       3},
      {"a halving weapon never follows up",
       [](StrikeTest& t) {
         // Damage is half of the target's 30 HP, not attack minus defence. A speed of 20 would
         // normally earn a second strike, so the single actor word shows that the weapon itself
         // forbids it.
         Arm(t.actor_, kHalvingSword);
         t.actor_->speed = 20;
       },
       nullptr,
       {kStrikeOpening | kStrikeHalve | Damage(15), kStrikeByTarget | kStrikeCounter | Damage(7),
        kBattleStrikesEnd},
       6},
  };
  for (const StrikeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once per test, not once per loop pass, so it is called by hand to
    // clear what the previous case did to units, items and records. It must come before the case's
    // own setup, which would otherwise be wiped.
    SetUp();
    actor_->power = 5;
    if (c.setup) c.setup(*this);
    const int draws = PlayReal(c.tweak);
    EXPECT_EQ(StrikeWords(), c.words);
    EXPECT_EQ(draws, c.draws);
  }
}

TEST_F(StrikeTest, StrikeEffectsOnTheRecords) {
  Arm(actor_, kDrainSword);
  // Starting below 30 HP leaves room for the drain to show: 20 + 7 = 27, and the counter then
  // brings it back to 20. At full HP the healing could not be told apart from none.
  actor_->hp = 20;
  PlayReal(nullptr);
  EXPECT_EQ(gBattleActor.unit.hp, 20);  // +7 drained, -7 countered
  EXPECT_EQ(gBattleTarget.unit.hp, 23);
  EXPECT_EQ(gBattleActor.strikeCount, 1);
  EXPECT_EQ(gBattleActor.dealtDamage, 1);

  SetUp();
  Arm(actor_, kPoisonSword);
  PlayReal(nullptr);
  EXPECT_EQ(gBattleTarget.statusInflicted, 1);

  SetUp();
  Arm(actor_, kStoneSword);
  // The same weapon inflicts a different status number depending on whose phase it is: 13 during
  // the victim's own phase, 11 otherwise. The second run relies on SetUp to put the phase back.
  gPlayState.phase = kSideEnemy;  // the victim's own phase
  PlayReal(nullptr);
  EXPECT_EQ(gBattleTarget.statusInflicted, 13);
  SetUp();
  Arm(actor_, kStoneSword);
  PlayReal(nullptr);
  EXPECT_EQ(gBattleTarget.statusInflicted, 11);

  SetUp();
  target_->hp = 7;
  PlayReal(nullptr);
  EXPECT_EQ(gBattleActor.strikeCount, 2);  // the killing strike counts twice

  SetUp();
  actor_->unitClass = ClassSheetOf(kPincerClass);
  // The partner stands at another square next to the target than in the strike list test. The
  // actor is expected first in gPincerPartners and the helper second.
  MapUnit* partner = Fighter(3, kPartner, 3, 1);
  partner->unitClass = ClassSheetOf(kPincerClass);
  PlayReal(nullptr);
  EXPECT_EQ(gPincerPartners[0], actor_);
  EXPECT_EQ(gPincerPartners[1], partner);
}

// Pins down when a strike costs a use. A hit does, except with an unbreakable weapon; a miss costs
// nothing with a sword but one use with a tome or an uncounterable weapon.
TEST_F(StrikeTest, Wear) {
  struct Case {
    const char* name;
    int kind;
    int uses;
    bool hits;
    int usesAfter;
    bool broke;
  };
  const Case cases[] = {
      {"hit", kSword, 30, true, 29, false},
      {"sword miss", kSword, 30, false, 30, false},
      {"tome miss", kTome, 12, false, 11, false},
      {"uncounterable weapon miss", kNoCounterSword, 30, false, 29, false},
      {"unbreakable", kUnbreakableSword, 30, true, 30, false},
      {"last use", kSword, 1, true, 0, true},
      {"two uses", kSword, 2, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // An item keeps its uses in the high byte and its kind in the low byte. With 30 uses a single
    // hit leaves 29, read back below by shifting the record's weapon down by 8.
    actor_->items[0] = static_cast<uint16_t>(c.uses << 8 | c.kind);
    target_->items[0] = 0;  // only the actor strikes
    PlayReal([&] { gBattleActor.battleHit = c.hits ? 100 : 0; });
    EXPECT_EQ(gBattleActor.weapon >> 8, c.usesAfter);
    // The flag and the query function have to agree. Going from 1 use to 0 counts as breaking,
    // while going from 2 to 1 does not.
    EXPECT_EQ(gBattleActor.weaponBroke != 0, c.broke);
    EXPECT_EQ(DidBattleUnitWeaponBreak(&gBattleActor), c.broke);
  }
}

// Little-endian script bytes.
std::vector<uint8_t> Script(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  return bytes;
}

// A script fixes who strikes and with which flags, but its damage is still interpreted. Zero asks
// for the computed value, 7 * 3 = 21 on a critical; a negative byte deals nothing; a miss drops
// its damage; and 50 against 30 HP is recorded as 30. After a death the following word becomes the
// terminator and keeps its damage of 5. Eight entries of 1 play six times, 30 - 6 = 24, because
// the seventh is turned into the end.
TEST_F(StrikeTest, ScriptedLists) {
  struct Case {
    const char* name;
    std::vector<uint8_t> script;
    int targetHp;
    std::vector<uint32_t> words;
    int actorHp;
    int targetHpAfter;
  };
  const Case cases[] = {
      {"signed damage",
       Script(
           {kStrikeOpening | Damage(0xF6), kStrikeByTarget | kStrikeCounter | Damage(5), kBattleStrikesEnd}),
       30,
       {kStrikeOpening, kStrikeByTarget | kStrikeCounter | Damage(5), kBattleStrikesEnd},
       25,
       30},
      {"computed damage, tripled",
       Script({kStrikeOpening | kStrikeCritical, kBattleStrikesEnd}),
       30,
       {kStrikeOpening | kStrikeCritical | Damage(21), kBattleStrikesEnd},
       30,
       9},
      {"a miss deals nothing",
       Script({kStrikeOpening | kStrikeMiss | Damage(9), kBattleStrikesEnd}),
       30,
       {kStrikeOpening | kStrikeMiss, kBattleStrikesEnd},
       30,
       30},
      {"early end",
       Script({kStrikeOpening | Damage(50), kStrikeByTarget | kStrikeCounter | Damage(5), kBattleStrikesEnd}),
       30,
       {kStrikeOpening | kStrikeBattleEnds | kStrikeTargetDied | Damage(30),
        kStrikeCounter | kBattleStrikesEnd | Damage(5)},
       30,
       0},
      {"an over-long script ends at the seventh entry",
       Script({Damage(1), Damage(1), Damage(1), Damage(1), Damage(1), Damage(1), Damage(1), Damage(1)}),
       30,
       {Damage(1), Damage(1), Damage(1), Damage(1), Damage(1), Damage(1), kBattleStrikesEnd | Damage(1)},
       30,
       24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    target_->hp = static_cast<int8_t>(c.targetHp);
    SetScriptedStrikeList(c.script.data());
    RandomState before;
    CaptureRandomState(&before);
    gBattleConfig = kBattleReal;
    // With a script set, this call plays the whole battle, so PlayReal and its forecast pass are
    // not used. The HP read below are already the final ones.
    SetupBattle(actor_, target_, actor_->x, actor_->y, -1);
    RandomState after;
    CaptureRandomState(&after);
    // Scripted strikes must leave the random state untouched, even when they are criticals, or
    // later battles would come out differently.
    EXPECT_EQ(DrawsBetween(before, after), 0);
    EXPECT_EQ(StrikeWords(), c.words);
    EXPECT_EQ(gBattleActor.unit.hp, c.actorHp);
    EXPECT_EQ(gBattleTarget.unit.hp, c.targetHpAfter);
    // The script is used up by one battle. If the pointer stayed set, the next battle would replay
    // it.
    EXPECT_EQ(gActionData.scriptedStrikes, nullptr);
  }

  // A scripted counter by a target with nothing in its hands: no weapon,
  // so none breaks.
  SetUp();
  // All slots are emptied, not just the first, so that set-up finds no other weapon to equip.
  for (uint16_t& item : target_->items) item = 0;
  const std::vector<uint8_t> script =
      Script({kStrikeByTarget | kStrikeCounter | Damage(5), kBattleStrikesEnd});
  SetScriptedStrikeList(script.data());
  gBattleConfig = kBattleReal;
  SetupBattle(actor_, target_, actor_->x, actor_->y, -1);
  EXPECT_EQ(gBattleTarget.weapon, 0);
  EXPECT_FALSE(DidBattleUnitWeaponBreak(&gBattleTarget));
}

// A lead of 4 in attack speed is enough: 9 - 5 = 4 follows up, 8 - 5 = 3 does not. A speed of 255
// earns nothing although it leads 20 by 235.
TEST_F(StrikeTest, FollowUpRule) {
  struct Case {
    const char* name;
    int actorSpeed;
    int targetSpeed;
    bool followUp;
    bool actorFaster;
  };
  const Case cases[] = {
      {"9 vs 5", 9, 5, true, true},
      {"8 vs 5", 8, 5, false, false},
      {"5 vs 9", 5, 9, true, false},
      {"20 vs 255", 20, 255, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBattleActor.attackSpeed = static_cast<int16_t>(c.actorSpeed);
    gBattleTarget.attackSpeed = static_cast<int16_t>(c.targetSpeed);
    // The records are filled by hand without SetupBattle, so both need an ordinary weapon, current
    // and before the battle; a weapon that forbids follow-ups would hide the effect of speed.
    gBattleActor.weapon = gBattleTarget.weapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    gBattleActor.weaponBefore = gBattleTarget.weaponBefore = gBattleActor.weapon;
    BattleUnit* faster = nullptr;
    BattleUnit* slower = nullptr;
    EXPECT_EQ(CanFollowUpStrike(&faster, &slower), c.followUp);
    // The two pointers are compared just when a follow-up is expected, so actorFaster has no
    // effect in the other cases.
    if (c.followUp) {
      EXPECT_EQ(faster, c.actorFaster ? &gBattleActor : &gBattleTarget);
    }
  }
}

TEST_F(StrikeTest, WriteBack) {
  target_->x = 4;  // out of the target's reach: it cannot strike
  Move(target_, 4, 2);
  Arm(actor_, kLongSword);
  // Even a forecast leaves its outcome in the records: one strike takes a use, 30 to 29, and 7 HP,
  // 30 to 23. ApplyBattleResults then copies these to the map units, which gives the test fixed
  // numbers without forcing any chances.
  gBattleConfig = kBattleForecast;
  SetupBattle(actor_, target_, actor_->x, actor_->y, -1);
  ASSERT_EQ(gBattleActor.canStrike, 1);
  ASSERT_EQ(gBattleTarget.canStrike, 0);
  gBattleTarget.weapon = 0x0101;  // what a target that cannot strike holds is never written
  gBattleActor.gains[kGainPower] = 2;
  gBattleActor.statusInflicted = 3;
  ApplyBattleResults();
  EXPECT_EQ(actor_->items[0], (29 << 8) | kLongSword);
  EXPECT_EQ(target_->items[0], ItemWithFullUses(kSword));
  EXPECT_EQ(target_->hp, 23);
  EXPECT_EQ(actor_->power, 7);
  // The low four bits hold the kind of status, so the mask leaves the rest of the byte out of the
  // comparison.
  EXPECT_EQ(actor_->status & 0xF, 3);
}

TEST_F(StrikeTest, WallReachingZeroBreaks) {
  ProcSystemInit();  // the broken wall starts the map fade
  gTrapList[0] = {3, 2, kTrapWall, {20, 0, 0, 0, 0}};
  // Map grids are indexed by row and then column, so the square x 3, y 2 is [2][3].
  gBattleMapGrids.TerrainMap[2][3] = kTerrainWall;
  gActionData.targetX = 3;
  gActionData.targetY = 2;
  gActionData.targetDetail = 7;
  // The square must hold no unit, so that the wall is what gets attacked. The position and detail
  // in gActionData have to be set before SetupWallTargetBattleUnit, which takes no arguments;
  // SetupBattle is then given no target unit because that record is already built.
  gBattleMapGrids.UnitMap[2][3] = 0;
  SetupWallTargetBattleUnit();
  gBattleConfig = kBattleForecast;
  SetupBattle(actor_, nullptr, actor_->x, actor_->y, -1);
  // The rest depends on the test map having a change registered for this square; without one there
  // would be nothing to mark or redraw.
  ASSERT_EQ(GetMapChangeIdAt(3, 2), kWallChange);
  ApplyBattleResults();
  EXPECT_EQ(FindTrapOfKindAt(3, 2, kTrapWall), nullptr);
  EXPECT_TRUE(HasMapChangeMarker(kWallChange));
  EXPECT_EQ(gMetatileMap[2][3], 8);
}

TEST_F(StrikeTest, BattleAnimationMode) {
  // Per unit, the player's side decides: the actor when it is a player unit,
  // else the target; with no player unit the battle is shown on the map.
  struct Case {
    const char* name;
    int option;
    int actorId;
    uint32_t actorState;
    int targetId;
    uint32_t targetState;
    int mode;
  };
  // Options 0, 1 and 3 are returned as they are, whatever the units say. Option 2 looks at the
  // deciding unit's state: 0x4000 gives 0, 0x8000 gives 3 and neither gives 1. The opposing unit
  // often carries a conflicting bit, so reading the wrong side changes the answer.
  const Case cases[] = {
      {"option 0", 0, 1, 0, 129, 0, 0},
      {"option 1", 1, 1, 0xC000, 129, 0, 1},
      {"option 3", 3, 1, 0, 129, 0, 3},
      {"per unit, plain", 2, 1, 0, 129, 0, 1},
      {"per unit, off", 2, 1, 0x4000, 129, 0, 0},
      {"per unit, mode 3", 2, 1, 0x8000, 129, 0, 3},
      {"per unit, player target", 2, 129, 0x4000, 2, 0x8000, 3},
      {"per unit, player target plain", 2, 129, 0x4000, 2, 0, 1},
      {"per unit, the actor decides", 2, 1, 0x8000, 2, 0x4000, 3},
      {"per unit, no player unit", 2, 130, 0x4000, 0x41, 0x8000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting sits at bit 17, so option 2 is stored as 0x40000. Assigning the whole word also
    // clears the other options.
    GameOptions() = static_cast<uint32_t>(c.option) << 17;
    gBattleActor.unit.id = static_cast<uint8_t>(c.actorId);
    gBattleActor.unit.state = c.actorState;
    gBattleTarget.unit.id = static_cast<uint8_t>(c.targetId);
    gBattleTarget.unit.state = c.targetState;
    EXPECT_EQ(GetBattleAnimationMode(), c.mode);
  }
}

TEST_F(StrikeTest, StartBattleDisplayFallsBackToTheMap) {
  // The display runs as a proc and the map battle uses the move unit slots, so both are reset
  // before it starts.
  ProcSystemInit();
  MoveUnitClearSlots();
  gBattleConfig = kBattleReal;
  StartBattleDisplay();
  // The map flag is added to the configuration without losing kBattleReal.
  EXPECT_EQ(gBattleConfig, kBattleReal | kBattleOnMap);
  EXPECT_NE(ProcFindByScript(kMapAnimBattleScript), nullptr) << "the map battle plays";
}

}  // namespace
}  // namespace battle_test
