/*
 * Checks the ranks and grades given for a chapter and for the whole game. The fixture sets up
 * three chapters with small known thresholds, and its helpers write clear records, character
 * records and the play history in their packed layout. UpdateChapterEvaluation gives five ranks
 * from 0 to 4, turns them into a grade and adds that to the grade sum. Funds, experience and
 * combat rate the gain over the totals kept in the history, which then become the base for the
 * next chapter. The overall functions rate whole-game totals, with limits and goals summed over
 * the route's cleared chapters.
 */
#include "rules/save/play_rank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "rules/chapter_data.h"
#include "rules/save/play_records.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr int kChapterA = 3;   // route 1
constexpr int kChapterB = 7;   // route 1
constexpr int kChapterC = 12;  // route 2
// Set in gPlayState.flags, this bit makes the evaluation read the hard column of the thresholds.
constexpr uint8_t kHardModeFlag = 0x40;

// The five ranks of one evaluation, 0 the lowest and 4 the top. StoreRanks packs each into three
// bits.
struct Ranks {
  int tactics, survival, funds, experience, combat;
};

// The helpers write straight into global state, so cases in one test would affect each other.
// Loops that evaluate a chapter per case therefore call SetUp again at the start of each case.
class PlayRankTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 8; ++character) {
      CharacterSheet sheet = Character(character, 1);
      sheet.affinity = 1;
      rom_.PutCharacter(character, sheet);
    }
    rom_.PutClass(1, Class(1));
    const uint32_t data = rom_.Builder().Add(std::vector<uint8_t>(8, 0));
    for (int asset = 1; asset <= 6; ++asset) rom_.PutChapterAsset(asset, data);
    ChapterInfo info{};
    info.tilesetAsset = 1;
    info.paletteAsset = 2;
    info.tileConfigAsset = 3;
    info.mapAsset = 4;
    info.mapChangesAsset = 5;
    info.eventDataAsset = 6;
    for (int chapter : {kChapterA, kChapterB, kChapterC}) rom_.AddChapter(chapter, info);
    rom_.Install();
    LoadChapterTable();
    // Thresholds, normal column then hard: turn limits 5/8/11/14 (hard one
    // less each), experience goals 100/80/60/40 (hard 200/160/120/80), funds
    // 1000 (hard 2000).
    for (int chapter : {kChapterA, kChapterB, kChapterC}) {
      // The setters change the loaded copy of the chapter records, so they can run only after
      // LoadChapterTable.
      SetTurnLimits(chapter, {5, 8, 11, 14}, {4, 7, 10, 13});
      SetGoals(chapter, {100, 80, 60, 40}, {200, 160, 120, 80});
      SetFundsGoal(chapter, 1000, 2000);
    }
    std::memset(gCharacterRecords, 0, sizeof gCharacterRecords);
    std::memset(gChapterClearRecords, 0, sizeof gChapterClearRecords);
    std::memset(gPlayState.packedWord, 0, sizeof gPlayState.packedWord);
    // With the stored worth and counters at zero, the totals a test sets count in full as the
    // chapter's gain, unless it stores another base first.
    std::memset(gPlayState.playRankHistory, 0, sizeof gPlayState.playRankHistory);
    gPlayState.route = 1;
    gPlayState.chapter = kChapterA;
    gPlayState.gold = 0;
  }

  // The program's copy of a chapter record is where the thresholds are read.
  static ChapterInfo* Info(int chapter) { return const_cast<ChapterInfo*>(GetChapterInfo(chapter)); }
  static void SetTurnLimits(int chapter, std::vector<int> normal, std::vector<int> hard) {
    for (int k = 0; k < 4; ++k) {
      // Four columns per limit, of which the first two are set here: normal, then hard. For k = 2
      // the normal limit 11 goes to index 8 and the hard limit 10 to index 9.
      Info(chapter)->turnLimits[4 * k] = static_cast<uint8_t>(normal[k]);
      Info(chapter)->turnLimits[4 * k + 1] = static_cast<uint8_t>(hard[k]);
    }
  }
  static void SetGoals(int chapter, std::vector<int> normal, std::vector<int> hard) {
    for (int k = 0; k < 4; ++k) {
      Info(chapter)->expGoals[4 * k] = static_cast<uint16_t>(normal[k]);
      Info(chapter)->expGoals[4 * k + 1] = static_cast<uint16_t>(hard[k]);
    }
  }
  static void SetFundsGoal(int chapter, uint32_t normal, uint32_t hard) {
    // fundsGoals holds two 4-byte values, normal at byte 0 and hard at byte 4. Copying bytes
    // avoids any demand on the alignment of the field.
    std::memcpy(Info(chapter)->fundsGoals, &normal, 4);
    std::memcpy(Info(chapter)->fundsGoals + 4, &hard, 4);
  }

  static void AddClear(int chapter, int turns) {
    // Takes the first zero entry, so the order of calls is the order of the clears, and the last
    // call names the last cleared chapter. The chapter sits in the low 7 bits with the turns
    // above: chapter 3 in 5 turns is 3 + 5 * 128 = 643. A full table is left unchanged.
    for (uint32_t& entry : gChapterClearRecords) {
      if (entry != 0) continue;
      entry = static_cast<uint32_t>(chapter) | static_cast<uint32_t>(turns) << 7;
      return;
    }
  }

  // Record counters spread over characters 1.. so that each field holds.
  static void SetTotals(int battles, int defeats, int points) {
    for (int character = 1; character <= kCharacterRecordCount; ++character) {
      CharacterRecord* record = &gCharacterRecords[character];
      // Caps what one record receives and passes the rest on: 1967 defeats become 1000 for
      // character 1 and 967 for character 2. Later records are written too, with zeros, so a
      // second call replaces the old totals instead of adding to them.
      const int b = battles > 4000 ? 4000 : battles;
      const int d = defeats > 1000 ? 1000 : defeats;
      const int p = points > 4000 ? 4000 : points;
      WriteRecordField(record, kRecordBattles, static_cast<uint32_t>(b));
      WriteRecordField(record, kRecordKills, static_cast<uint32_t>(d));
      WriteRecordField(record, kRecordExp, static_cast<uint32_t>(p));
      battles -= b;
      defeats -= d;
      points -= p;
    }
  }

  static void StoreCounters(uint32_t battles, uint32_t defeats, uint32_t points) {
    uint8_t* counters = gPlayState.playRankHistory + kHistoryCountersByte;
    // Three counters of 20 bits use 60 bits of an 8-byte word. The top 4 bits belong to none of
    // them, and the reset test checks that they survive.
    WriteBitField(counters, kHistoryBattlesFirst, 20, battles);
    WriteBitField(counters, kHistoryDefeatsFirst, 20, defeats);
    WriteBitField(counters, kHistoryPointsFirst, 20, points);
  }

  static void StoreRanks(Ranks r) {
    uint8_t* ranks = gPlayState.playRankHistory + kHistoryRanksByte;
    WriteBitField(ranks, kRankTacticsFirst, 3, static_cast<uint32_t>(r.tactics));
    WriteBitField(ranks, kRankSurvivalFirst, 3, static_cast<uint32_t>(r.survival));
    WriteBitField(ranks, kRankFundsFirst, 3, static_cast<uint32_t>(r.funds));
    WriteBitField(ranks, kRankExperienceFirst, 3, static_cast<uint32_t>(r.experience));
    WriteBitField(ranks, kRankCombatFirst, 3, static_cast<uint32_t>(r.combat));
  }

  // The army's worth after the last evaluated chapter fills the first 4 bytes of the history; the
  // funds rank measures the gain from it.
  static void StoreWorth(uint32_t worth) { std::memcpy(gPlayState.playRankHistory, &worth, 4); }
  static uint32_t StoredWorth() {
    uint32_t worth;
    std::memcpy(&worth, gPlayState.playRankHistory, 4);
    return worth;
  }

  // The sum takes 9 bits from bit 12, so it crosses from byte 1 into byte 2 and shares both with
  // other data.
  static void SetGradeSum(uint32_t sum) { WriteBitField(gPlayState.packedWord, 12, 9, sum); }

  MapUnit* Player(int slot, uint32_t state) {
    MapUnit* unit = UnitBySlot(slot);
    WipeUnitRecord(unit);
    // The slot number doubles as the character number, so slots 1 to 8 are the ones with a sheet
    // installed by SetUp.
    unit->character = CharacterSheetOf(slot);
    unit->unitClass = ClassSheetOf(1);
    unit->state = state;
    return unit;
  }

  // A player unit lost in `chapter`, as its character record says.
  void LoseUnit(int slot, int chapter, uint32_t extraState = 0) {
    // The state marks the unit as lost and the record says where. The chapter's survival rank
    // needs both, while the overall rank goes by the state.
    Player(slot, kUnitDead | extraState);
    WriteRecordField(&gCharacterRecords[slot], kRecordDefeatChapter, static_cast<uint32_t>(chapter));
  }

  // A chapter whose every rank is 4 under the thresholds above.
  void SetUpTopChapter() {
    // 5 turns meet the first limit, a gain of 1000 is the whole funds goal, 10 defeats in 10
    // battles are 100 percent, 100 points meet the first goal, and no unit is lost. Tests then
    // change one of these and check its rank.
    AddClear(kChapterA, 5);
    gPlayState.turn = 5;
    StoreWorth(0);
    gPlayState.gold = 1000;
    SetTotals(10, 10, 100);
  }
};

TEST_F(PlayRankTest, GradesFollowTheWeightedPoints) {
  struct Case {
    const char* name;
    Ranks ranks;
    int grade;
  };
  // The point totals lie on both sides of each grade change: 85 and 105, 190 and 205, 290 and 305,
  // 430 and 450, 530 and 550. The steps are uneven: survival 3 instead of 4 costs 25 points (550
  // to 525), experience 3 instead of 4 costs 20.
  const Case cases[] = {
      {"lowest, 65 points", {0, 0, 0, 0, 0}, 0},    {"85 points", {0, 1, 0, 0, 0}, 0},
      {"105 points", {0, 2, 0, 0, 0}, 1},           {"190 points", {0, 4, 2, 0, 0}, 1},
      {"205 points", {1, 0, 2, 2, 1}, 2},           {"290 points", {1, 4, 2, 0, 3}, 2},
      {"305 points", {4, 0, 0, 0, 4}, 3},           {"430 points", {4, 4, 2, 0, 4}, 3},
      {"450 points", {4, 4, 3, 0, 4}, 4},           {"530 points", {4, 4, 4, 4, 3}, 4},
      {"550 points", {4, 4, 4, 4, 4}, 5},           {"experience weighs as funds, 530", {4, 4, 4, 3, 4}, 4},
      {"survival 3 of 4, 525", {4, 3, 4, 4, 4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ranks& r = c.ranks;
    EXPECT_EQ(ComputePlayGrade(r.tactics, r.survival, r.funds, r.experience, r.combat), c.grade);
  }
}

TEST_F(PlayRankTest, NothingIsEvaluatedWithoutAClearRecord) {
  // Top ranks would add 5 to the sum if they were counted, so a sum still at 7 shows that the
  // update stopped before the grade.
  StoreRanks({4, 4, 4, 4, 4});
  SetGradeSum(7);
  StoreWorth(123);
  UpdateChapterEvaluation();
  EXPECT_EQ(ReadGradeSum(), 7u);
  EXPECT_EQ(StoredWorth(), 123u);
}

TEST_F(PlayRankTest, AChapterOfAllTopRanksAddsFive) {
  SetUpTopChapter();
  SetGradeSum(10);
  UpdateChapterEvaluation();
  for (int first :
       {kRankTacticsFirst, kRankSurvivalFirst, kRankFundsFirst, kRankExperienceFirst, kRankCombatFirst}) {
    SCOPED_TRACE(first);
    EXPECT_EQ(ReadChapterRank(first), 4);
  }
  // The five top ranks give 550 points and so grade 5: 10 + 5 = 15. The checks below show the
  // current totals stored as the next chapter's base.
  EXPECT_EQ(ReadGradeSum(), 15u);
  EXPECT_EQ(StoredWorth(), 1000u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryBattlesFirst), 10u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryDefeatsFirst), 10u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryPointsFirst), 100u);
}

TEST_F(PlayRankTest, TacticsCountTurnsAgainstTheChaptersLimits) {
  struct Case {
    const char* name;
    bool hard;
    int turns;
    int rank;
  };
  const Case cases[] = {
      {"at limit 0", false, 5, 4},         {"one turn more", false, 6, 3},   {"at limit 1", false, 8, 3},
      {"past limit 1", false, 9, 2},       {"past limit 2", false, 12, 1},   {"at limit 3", false, 14, 1},
      {"past limit 3", false, 15, 0},      {"hard: at limit 0", true, 4, 4}, {"hard: one more", true, 5, 3},
      {"hard: past limit 3", true, 14, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetUpTopChapter();
    gPlayState.flags = c.hard ? kHardModeFlag : 0;
    // The turns come from the play state; the clear record keeps its 5 turns in all cases. A turn
    // count equal to a limit still earns that limit's rank: 8 gives 3 and 9 gives 2.
    gPlayState.turn = static_cast<uint16_t>(c.turns);
    UpdateChapterEvaluation();
    EXPECT_EQ(ReadChapterRank(kRankTacticsFirst), c.rank);
  }
}

TEST_F(PlayRankTest, SurvivalCountsTheUnitsLostInThisChapter) {
  struct Case {
    const char* name;
    int lostHere;
    int rank;
  };
  const Case cases[] = {{"none", 0, 4}, {"one", 1, 3}, {"two", 2, 2}, {"three", 3, 1}, {"four", 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetUpTopChapter();
    // Slots 1 to 4 at most are lost here, which leaves 6, 7 and 8 free for units that must not
    // count. Each lost unit costs one rank, down to 0 at four.
    for (int i = 0; i < c.lostHere; ++i) LoseUnit(1 + i, kChapterA);
    LoseUnit(6, kChapterB);             // lost in an earlier chapter
    LoseUnit(7, kChapterA, kUnitGone);  // gone, not lost
    Player(8, 0);                       // alive
    UpdateChapterEvaluation();
    EXPECT_EQ(ReadChapterRank(kRankSurvivalFirst), c.rank);
  }
}

TEST_F(PlayRankTest, FundsCompareTheGainWithTheGoal) {
  struct Case {
    const char* name;
    uint32_t stored;
    uint32_t gold;
    bool hard;
    int rank;
  };
  // Ranks 4 to 1 need 80, 60, 40 and 20 percent of the goal. From a stored 201 to 1000 gold the
  // gain is 799, just short of 80 percent. On hard, 800 of 2000 is 40 percent, rank 2. A loss must
  // give 0 and not wrap around to a huge unsigned gain.
  const Case cases[] = {
      {"gain 800 of 1000", 200, 1000, false, 4},
      {"gain 799", 201, 1000, false, 3},
      {"gain 600", 0, 600, false, 3},
      {"gain 400", 0, 400, false, 2},
      {"gain 200", 0, 200, false, 1},
      {"gain 199", 0, 199, false, 0},
      {"a loss", 500, 100, false, 0},
      {"hard goal 2000, gain 800", 0, 800, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetUpTopChapter();
    gPlayState.flags = c.hard ? kHardModeFlag : 0;
    // 4 turns are within the first limit in both modes, so the tactics rank stays at 4 while funds
    // vary.
    gPlayState.turn = 4;
    StoreWorth(c.stored);
    gPlayState.gold = c.gold;
    // No units are placed, so the army's worth is the gold alone. The ranks expected below depend
    // on that.
    ASSERT_EQ(TotalArmyWorth(), static_cast<int>(c.gold));
    UpdateChapterEvaluation();
    EXPECT_EQ(ReadChapterRank(kRankFundsFirst), c.rank);
    EXPECT_EQ(StoredWorth(), c.gold);
  }
}

TEST_F(PlayRankTest, CombatRatesTheChaptersDefeatsPerBattle) {
  struct Case {
    const char* name;
    int battles;
    int defeats;
    int rank;
  };
  // Stored before the chapter: 10 battles, 2 defeats.
  const Case cases[] = {
      {"40 percent", 20, 6, 4},       {"39 percent", 110, 41, 3}, {"35 percent", 30, 9, 3},
      {"30 percent", 20, 5, 2},       {"20 percent", 20, 4, 1},   {"10 percent", 20, 3, 0},
      {"over 99 percent", 20, 13, 4},
  };
  // The stored base is taken off first: 20 battles and 6 defeats leave 4 defeats in 10 battles, 40
  // percent. With 110 and 41 it is 39 in 100, one rank lower. 13 defeats leave 11 in 10 battles,
  // 110 percent, which still ranks 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetUpTopChapter();
    StoreCounters(10, 2, 0);
    SetTotals(c.battles, c.defeats, 100);
    UpdateChapterEvaluation();
    EXPECT_EQ(ReadChapterRank(kRankCombatFirst), c.rank);
    EXPECT_EQ(ReadHistoryCounter(kHistoryBattlesFirst), static_cast<uint32_t>(c.battles));
    EXPECT_EQ(ReadHistoryCounter(kHistoryDefeatsFirst), static_cast<uint32_t>(c.defeats));
  }
}

TEST_F(PlayRankTest, AChapterWithoutABattleRanksTopAndStoresNothing) {
  SetUpTopChapter();
  StoreCounters(10, 2, 0);
  SetTotals(10, 9, 100);  // defeats without a battle (an event's kill) wait too
  // Starting from zero ranks shows that the 4 read below was written by this update. Without a new
  // battle there is nothing to divide by, and the 7 new defeats stay out of the history, to be
  // counted with the next battle.
  StoreRanks({0, 0, 0, 0, 0});
  UpdateChapterEvaluation();
  EXPECT_EQ(ReadChapterRank(kRankCombatFirst), 4);
  EXPECT_EQ(ReadHistoryCounter(kHistoryBattlesFirst), 10u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryDefeatsFirst), 2u);
}

TEST_F(PlayRankTest, ExperienceComparesTheGainedPointsWithTheGoals) {
  struct Case {
    const char* name;
    int points;
    bool hard;
    int rank;
  };
  // Stored before the chapter: 50 points.
  const Case cases[] = {
      {"gain 100", 150, false, 4},      {"gain 99", 149, false, 3}, {"gain 80", 130, false, 3},
      {"gain 60", 110, false, 2},       {"gain 40", 90, false, 1},  {"gain 39", 89, false, 0},
      {"hard: gain 100", 150, true, 1},
  };
  // The base of 50 is taken off first: 150 points are a gain of 100, which meets the first normal
  // goal. On hard the same gain lies between the goals 80 and 120 and ranks 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetUpTopChapter();
    gPlayState.flags = c.hard ? kHardModeFlag : 0;
    gPlayState.turn = 4;
    StoreCounters(0, 0, 50);
    SetTotals(10, 10, c.points);
    UpdateChapterEvaluation();
    EXPECT_EQ(ReadChapterRank(kRankExperienceFirst), c.rank);
    EXPECT_EQ(ReadHistoryCounter(kHistoryPointsFirst), static_cast<uint32_t>(c.points));
  }
}

TEST_F(PlayRankTest, TheGoalsAreThoseOfTheLastClearedChapter) {
  SetUpTopChapter();
  AddClear(kChapterB, 3);  // the last clear: its goals count
  // The gain of 100 points reaches none of these goals, and 1000 gold is 1 percent of the funds
  // goal below. With the goals of kChapterA both ranks would be 4.
  SetGoals(kChapterB, {1000, 800, 600, 400}, {0, 0, 0, 0});
  SetFundsGoal(kChapterB, 100000, 0);
  UpdateChapterEvaluation();
  EXPECT_EQ(ReadChapterRank(kRankExperienceFirst), 0);
  EXPECT_EQ(ReadChapterRank(kRankFundsFirst), 0);
  EXPECT_EQ(ReadChapterRank(kRankTacticsFirst), 4) << "tactics follow the chapter played";
}

TEST_F(PlayRankTest, TheGradeSumStopsAt255) {
  struct Case {
    uint32_t before;
    uint32_t after;
  };
  // Each update adds 5. 250 lands exactly on 255, while 251 would give 256, which the 9-bit field
  // could hold; the limit is therefore a rule and not the width of the field.
  const Case cases[] = {{249, 254}, {250, 255}, {251, 255}, {255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    SetUp();
    SetUpTopChapter();
    // Every bit around the sum (bits 12..20) set.
    const uint8_t around[5] = {0xFF, 0x0F, 0xE0, 0xFF, 0xFF};
    // The gaps in the mask are the sum's own bits: the high half of byte 1 and the low five bits
    // of byte 2. The final loop checks that the bits around them are still set.
    std::memcpy(gPlayState.packedWord, around, sizeof around);
    SetGradeSum(c.before);
    UpdateChapterEvaluation();
    EXPECT_EQ(ReadGradeSum(), c.after);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gPlayState.packedWord[i] & around[i], around[i]) << "byte " << i;
  }
}

TEST_F(PlayRankTest, WithoutARouteTheLastRanksCountAgain) {
  SetUpTopChapter();
  gPlayState.route = 0;
  // Past the last limit of 14, so a fresh evaluation would give tactics 0; the stored 1 must
  // remain.
  gPlayState.turn = 99;
  StoreRanks({1, 2, 3, 0, 4});  // 80 + 55 + 60 + 0 + 90 = 285
  StoreWorth(7);
  StoreCounters(1, 2, 3);
  SetGradeSum(20);
  UpdateChapterEvaluation();
  EXPECT_EQ(ReadChapterRank(kRankTacticsFirst), 1);
  EXPECT_EQ(ReadChapterRank(kRankSurvivalFirst), 2);
  EXPECT_EQ(ReadChapterRank(kRankFundsFirst), 3);
  EXPECT_EQ(ReadChapterRank(kRankExperienceFirst), 0);
  EXPECT_EQ(ReadChapterRank(kRankCombatFirst), 4);
  // 285 points fall in the range of grade 2, so 20 becomes 22. The ranks, worth and counters stay
  // as stored.
  EXPECT_EQ(ReadGradeSum(), 22u);
  EXPECT_EQ(StoredWorth(), 7u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryBattlesFirst), 1u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryPointsFirst), 3u);
}

TEST_F(PlayRankTest, ResettingTheHistoryLeavesTheRanksAndStoresTheWorth) {
  StoreRanks({1, 2, 3, 0, 4});
  StoreCounters(5, 6, 7);
  gPlayState.playRankHistory[kHistoryCountersByte + 7] = 0xF0;  // the word's top 4 bits
  gPlayState.gold = 4321;
  ResetChapterRecordsAndHistory();
  EXPECT_EQ(StoredWorth(), 4321u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryBattlesFirst), 0u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryDefeatsFirst), 0u);
  EXPECT_EQ(ReadHistoryCounter(kHistoryPointsFirst), 0u);
  EXPECT_EQ(gPlayState.playRankHistory[kHistoryCountersByte + 7], 0xF0);
  EXPECT_EQ(ReadChapterRank(kRankSurvivalFirst), 2);
  EXPECT_EQ(ReadChapterRank(kRankCombatFirst), 4);
}

// ---- The whole game ----

class OverallRankTest : public PlayRankTest {
 protected:
  void SetUp() override {
    PlayRankTest::SetUp();
    // Route 1 counts chapters A and B (limits summed: 10/16/22/28, goals
    // 200/160/120/80, funds 2000); chapter C is another route's.
    AddClear(kChapterA, 6);
    // Placed between the two route 1 clears, so the sums must skip this entry and still go on to
    // the next one.
    AddClear(kChapterC, 50);
    AddClear(kChapterB, 4);
  }
};

TEST_F(OverallRankTest, TacticsSumTheRoutesTurnsAndLimits) {
  struct Case {
    int turnsA;
    int rank;
  };
  // The 6 turns of kChapterB are added to each value: 4 gives 10, exactly the first summed limit,
  // and 25 gives 31, past the last one of 28. Counting the 50 turns of kChapterC would push each
  // case to rank 0.
  const Case cases[] = {{4, 4}, {6, 3}, {10, 3}, {13, 2}, {19, 1}, {25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turnsA);
    std::memset(gChapterClearRecords, 0, sizeof gChapterClearRecords);
    AddClear(kChapterA, c.turnsA);
    AddClear(kChapterC, 50);
    AddClear(kChapterB, 6);
    EXPECT_EQ(RankTacticsOverall(), c.rank);
  }
}

TEST_F(OverallRankTest, SurvivalCountsEveryLostUnit) {
  struct Case {
    int lost;
    int rank;
  };
  // The steps are wider than for one chapter: 2 or 3 lost units give rank 2, 4 or 5 give rank 1,
  // and 6 give rank 0.
  const Case cases[] = {{0, 4}, {1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    WipeAllUnitRecords();
    // Each unit is lost in a different chapter, since the overall rank counts losses wherever they
    // happened.
    for (int i = 0; i < c.lost; ++i) LoseUnit(1 + i, i);
    Player(7, kUnitDead | kUnitGone);
    Player(8, 0);
    EXPECT_EQ(RankSurvivalOverall(), c.rank);
  }
}

TEST_F(OverallRankTest, FundsAndExperienceUseTheRoutesSummedGoals) {
  struct Case {
    int gold;
    int points;
    int funds;
    int experience;
  };
  // The funds goal is 2000, so 1600 is exactly 80 percent and 1599 falls just below. The points go
  // against 200/160/120/80 directly: 199 misses the first goal and 79 the last.
  const Case cases[] = {
      {1600, 200, 4, 4}, {1599, 199, 3, 3}, {800, 120, 2, 2}, {400, 80, 1, 1}, {399, 79, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    gPlayState.gold = static_cast<uint32_t>(c.gold);
    SetTotals(0, 0, c.points);
    EXPECT_EQ(RankFundsOverall(), c.funds);
    EXPECT_EQ(RankExperienceOverall(), c.experience);
  }
}

TEST_F(OverallRankTest, CombatRatesAllRecordedBattles) {
  struct Case {
    const char* name;
    int battles;
    int defeats;
    int rank;
  };
  // The last case is worked out as 1967 * 100 / 3 = 65566, and 65566 - 65536 = 30, which ranks 2
  // like a real 30 percent.
  const Case cases[] = {
      {"40 percent", 100, 40, 4},
      {"39 percent", 100, 39, 3},
      {"14 percent", 100, 14, 0},
      {"the ratio wraps at 16 bits: 65566 reads 30", 3, 1967, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTotals(c.battles, c.defeats, 0);
    EXPECT_EQ(RankCombatOverall(), c.rank);
  }
}

TEST_F(OverallRankTest, WithoutABattleCombatRanksTop) {
  SetTotals(0, 5, 0);
  // The capture must exist before the call, since the rank of 4 without a battle comes with a
  // logged line that is checked next.
  StderrCapture log;
  EXPECT_EQ(RankCombatOverall(), 4);
  EXPECT_NE(log.Take().find("no battle"), std::string::npos);
}

}  // namespace
