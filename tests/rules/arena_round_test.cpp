// The step the battle scene runs after each exchange of an arena duel.
#include <gtest/gtest.h>

#include "rules/arena.h"
#include "rules/level_ups.h"
#include "rules/save/play_records.h"
#include "tests/harness/battle/battle_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace battle_test {
namespace {

class ArenaRoundTest : public BattleTest {};

// Expects the character to have a play record; the first test asserts that before it calls this,
// since the field is read through the pointer.
int BattlesOf(int character) {
  return static_cast<int>(ReadRecordField(GetCharacterRecord(character), kRecordBattles));
}

TEST_F(ArenaRoundTest, EachExchangeParksTheOpponentAndWritesTheUnitBack) {
  struct Case {
    const char* name;
    bool resumed;
    int opponentHp;  // before the exchange
    bool counted;
  };
  const Case cases[] = {
      {"an exchange", false, 30, true},
      {"first exchange after a resume, opponent stands", true, 30, false},
      {"first exchange after a resume, opponent falls", true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case fresh units and battle records, because an exchange changes both.
    SetUp();
    FaultySaveRam::Install();  // every exchange writes a suspend save
    actor_->skill = 50;
    gArenaState.unit = actor_;
    gArenaState.opponentRecord = *target_;
    gArenaState.opponent = &gArenaState.opponentRecord;
    gArenaState.distance = 1;
    gArenaState.unitWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    gArenaState.opponentWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    SetupArenaBattle(actor_);
    ASSERT_NE(GetCharacterRecord(kHero), nullptr);
    const int battlesBefore = BattlesOf(kHero);

    // The HP, the suspend point and the resumed flag are set after SetupArenaBattle on purpose.
    // The setup fills gBattleTarget from the arena record and writes a suspend save of its own,
    // which clears the flag, so earlier values would not reach the round.
    gBattleTarget.unit.hp = static_cast<int8_t>(c.opponentHp);
    gActionData.suspendPoint = 0;
    gMapScreenState.resumed = c.resumed;
    RunArenaBattleRound();
    // The detail byte keeps the opponent's HP from before the exchange, 30 or 1, although the
    // battle record holds the HP after it.
    EXPECT_EQ(gActionData.targetDetail, c.opponentHp);
    EXPECT_EQ(gActionData.suspendPoint, kSuspendPointArena);
    EXPECT_EQ(gMapScreenState.resumed, 0);  // the suspend save clears it
    // Compares two truths, so the 30 HP opponent must also be left standing.
    EXPECT_EQ(c.opponentHp == 1, gBattleTarget.unit.hp == 0) << "a sure hit fells a one-HP opponent";
    EXPECT_EQ(actor_->hp, gBattleActor.unit.hp);
    EXPECT_EQ(BattlesOf(kHero), battlesBefore + (c.counted ? 1 : 0));
  }
}

TEST_F(ArenaRoundTest, AnOpponentFellInALaterExchangeGivesExperience) {
  struct Case {
    const char* name;
    int expBefore;
    int levels;  // gained
  };
  const Case cases[] = {
      {"experience added", 0, 0},
      {"experience past 100 raises the level", 99, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FaultySaveRam::Install();
    actor_->skill = 50;
    actor_->exp = static_cast<uint8_t>(c.expBefore);
    gArenaState.unit = actor_;
    gArenaState.opponentRecord = *target_;
    gArenaState.opponent = &gArenaState.opponentRecord;
    gArenaState.distance = 1;
    gArenaState.unitWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    gArenaState.opponentWeapon = static_cast<uint16_t>(ItemWithFullUses(kSword));
    SetupArenaBattle(actor_);
    // Enough HP to outlast the first exchange, which must give no experience while the opponent
    // stands.
    gBattleTarget.unit.hp = 60;
    gMapScreenState.resumed = 0;
    RunArenaBattleRound();
    ASSERT_NE(gBattleTarget.unit.hp, 0);
    EXPECT_EQ(gBattleActor.expGained, 0);
    const int levelBefore = gBattleActor.unit.level;

    gBattleTarget.unit.hp = 1;  // falls to the next sure hit
    RunArenaBattleRound();
    ASSERT_EQ(gBattleTarget.unit.hp, 0);
    // By now the battle record holds the new experience and perhaps a new level. The copy gets the
    // old values back, so that the recomputed gain starts from the same state as the round's own.
    BattleUnit before = gBattleActor;  // as it stood before its level-up
    before.unit.level = static_cast<int8_t>(levelBefore);
    before.unit.exp = static_cast<uint8_t>(c.expBefore);
    const int gain = ComputeBattleExperience(&before, &gBattleTarget);
    EXPECT_GT(gain, 0);
    EXPECT_EQ(gBattleActor.expGained, gain);
    // Experience wraps at 100: from 99, a gain of 30 would leave 29 and one more level.
    EXPECT_EQ(gBattleActor.unit.exp, c.expBefore + gain - 100 * c.levels);
    EXPECT_EQ(gBattleActor.unit.level, levelBefore + c.levels);
  }
}

}  // namespace
}  // namespace battle_test
