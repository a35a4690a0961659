/*
 * Ranks play in five categories from 0 to 4 and combines the ranks into a grade.
 * UpdateChapterEvaluation measures the chapter just cleared: its funds, combat and experience
 * helpers subtract totals kept in the play state's rank history, then store the current totals as
 * the next baseline. The resulting grade is added to a running sum in the packed word. Because of
 * both effects it has to run once per clear, after the clear record exists. The overall functions
 * instead judge the whole run from records and units, and change no play state.
 */
#include "rules/save/play_rank.h"

#include <cstring>

#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "port/core/log.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/unit_table.h"

namespace {

// Points of each rank 0..4, in category order tactics, survival, funds,
// experience, combat.
constexpr uint16_t kPlayRankWeights[][kPlayRankLevels] = {
    {40, 80, 120, 160, 200}, {15, 35, 55, 75, 100}, {0, 20, 40, 60, 80},
    {0, 20, 40, 60, 80},     {10, 30, 50, 70, 90},
};
// The row count is deduced from the initializer, so a missing category stops the build instead of
// reading as a row of zeros.
static_assert(sizeof kPlayRankWeights / sizeof kPlayRankWeights[0] == kPlayRankCategories);

// Points below each threshold give the grade of its index; from the last
// threshold on (only all ranks 4) the top grade.
constexpr uint16_t kPlayGradeThresholds[] = {100, 200, 300, 450, 550};
static_assert(sizeof kPlayGradeThresholds / sizeof kPlayGradeThresholds[0] == kPlayGradeMax);

uint8_t* History() { return gPlayState.playRankHistory; }

// The difficulty column of the chapter thresholds.
int DifficultyColumn() { return IsHardMode() ? 1 : 0; }

// Each threshold k owns four neighbouring entries, one per difficulty column: k = 2 in hard mode
// reads index 4 * 2 + 1 = 9.
int TurnLimit(const ChapterInfo* info, int k) { return info->turnLimits[4 * k + DifficultyColumn()]; }
int ExperienceGoal(const ChapterInfo* info, int k) { return info->expGoals[4 * k + DifficultyColumn()]; }
// Funds have a single goal per difficulty; RankByFunds derives the steps between ranks as
// percentages of it.
uint32_t FundsGoal(const ChapterInfo* info) {
  uint32_t goal;
  std::memcpy(&goal, info->fundsGoals + 4 * DifficultyColumn(), sizeof goal);
  return goal;
}

int ClearRecordChapter(int n) { return static_cast<int>(*GetChapterClearRecordPtr(n) & 0x7F); }

// Saturates a total before it goes into a history counter, so a large one stays at the maximum
// instead of losing its high bits.
uint32_t Clamp20(int value) {
  if (value < 0) return 0;
  return static_cast<uint32_t>(value) > kRankCounterMax ? kRankCounterMax : static_cast<uint32_t>(value);
}

// Slots 1..63; those past the player records have no unit.
bool IsLostPlayerUnit(const MapUnit* unit) {
  return unit && unit->character && (unit->state & kUnitDead) && !(unit->state & kUnitGone);
}

// Above limit 3 ranks 0, ..., at most limit 0 ranks 4.
int RankByTurns(int64_t turns, const int64_t limits[4]) {
  // Needs limits that rise from index 0 to 3. With limits 10, 14, 20, 26, 18 turns pass the tests
  // for k = 3 and 2 and exceed limits[1], giving 3 - 1 = 2. Meeting a limit exactly still counts
  // as within it.
  for (int k = 3; k >= 0; --k) {
    if (turns > limits[k]) return 3 - k;
  }
  return 4;
}

// Below goal 3 ranks 0, ..., at least goal 0 ranks 4.
int RankByGoals(int64_t value, const int64_t goals[4]) {
  // Needs goals that fall from index 0 to 3. With goals 400, 300, 200, 100, a value of 250 first
  // falls short at k = 1 and ranks 2.
  for (int k = 3; k >= 0; --k) {
    if (value < goals[k]) return 3 - k;
  }
  return 4;
}

// Compares percentages without dividing, so a goal of 0 is harmless. For goal 5000 and gain 3100,
// 310000 misses 400000 but reaches 300000, which ranks 3. A loss ranks 0 against any goal of 0 or
// more.
int RankByFunds(int64_t gainTimes100, int64_t goal) {
  if (gainTimes100 >= 80 * goal) return 4;
  if (gainTimes100 >= 60 * goal) return 3;
  if (gainTimes100 >= 40 * goal) return 2;
  if (gainTimes100 >= 20 * goal) return 1;
  return 0;
}

// The ratio is defeats per 100 battles.
int RankByRatio(int64_t ratio) {
  if (ratio < 15) return 0;
  if (ratio < 25) return 1;
  if (ratio < 35) return 2;
  if (ratio < 40) return 3;
  return 4;
}

int ChapterTactics() {
  const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
  int64_t limits[4];
  for (int k = 0; k < 4; ++k) limits[k] = TurnLimit(info, k);
  return RankByTurns(gPlayState.turn, limits);
}

// Dead units stay in their slots, so the defeat chapter in the character's record separates this
// chapter's losses from earlier ones.
int ChapterSurvival() {
  int lost = 0;
  for (int slot = kFirstPlayerId; slot <= kLastPlayerId; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    if (!IsLostPlayerUnit(unit)) continue;
    const CharacterRecord* record = GetCharacterRecord(UnitCharacterNumber(unit));
    if (record && static_cast<int>(ReadRecordField(record, kRecordDefeatChapter)) == gPlayState.chapter)
      ++lost;
  }
  if (lost > 3) return 0;
  return 4 - lost;
}

// The old worth must be read before the new one replaces it; a second call with unchanged worth
// would see a gain of 0. The signed 64-bit difference lets a fall in worth come out negative.
int ChapterFunds(const ChapterInfo* lastCleared) {
  uint32_t stored;
  std::memcpy(&stored, History() + kHistoryWorthByte, sizeof stored);
  const uint32_t worth = static_cast<uint32_t>(TotalArmyWorth());
  std::memcpy(History() + kHistoryWorthByte, &worth, sizeof worth);
  const int64_t gain = int64_t{worth} - int64_t{stored};
  return RankByFunds(100 * gain, FundsGoal(lastCleared));
}

int ChapterCombat() {
  const uint32_t battles = Clamp20(TotalRecordBattles());
  const uint32_t defeats = Clamp20(TotalRecordKills());
  const uint32_t storedBattles = ReadHistoryCounter(kHistoryBattlesFirst);
  // A chapter without a battle ranks top, and its counters wait for the next.
  if (battles == storedBattles) return 4;
  const uint32_t storedDefeats = ReadHistoryCounter(kHistoryDefeatsFirst);
  // The early return above keeps the divisor from being 0. Going from 40 battles and 12 defeats to
  // 60 and 19 gives 7 * 100 / 20 = 35, rank 3.
  const int64_t ratio = (int64_t{defeats} - storedDefeats) * 100 / (int64_t{battles} - storedBattles);
  uint8_t* counters = History() + kHistoryCountersByte;
  WriteBitField(counters, kHistoryBattlesFirst, kHistoryCounterWidth, battles);
  WriteBitField(counters, kHistoryDefeatsFirst, kHistoryCounterWidth, defeats);
  if (ratio > 99) return 4;
  return RankByRatio(ratio);
}

int ChapterExperience(const ChapterInfo* lastCleared) {
  const uint32_t points = Clamp20(TotalRecordExp());
  const int64_t gain = int64_t{points} - ReadHistoryCounter(kHistoryPointsFirst);
  WriteBitField(History() + kHistoryCountersByte, kHistoryPointsFirst, kHistoryCounterWidth, points);
  int64_t goals[4];
  for (int k = 0; k < 4; ++k) goals[k] = ExperienceGoal(lastCleared, k);
  return RankByGoals(gain, goals);
}

void StoreChapterRank(int first, int rank) {
  WriteBitField(History() + kHistoryRanksByte, first, kRankWidth, static_cast<uint32_t>(rank));
}

// These wrappers give the three thresholds one signature, so that SumOverRouteClears can take any
// of them.
int64_t ReadTurnLimit(const ChapterInfo* info, int k) { return TurnLimit(info, k); }
int64_t ReadExperienceGoal(const ChapterInfo* info, int k) { return ExperienceGoal(info, k); }
int64_t ReadFundsGoal(const ChapterInfo* info, int) { return FundsGoal(info); }

// Sums threshold k over the cleared chapters that count for the route.
int64_t SumOverRouteClears(int64_t (*read)(const ChapterInfo*, int), int k) {
  // A chapter with several clear records adds its threshold once per record.
  int64_t sum = 0;
  for (int n = 0; n < CountChapterClearRecords(); ++n) {
    const int chapter = ClearRecordChapter(n);
    if (IsChapterOfRoute(chapter)) sum += read(GetChapterInfo(chapter), k);
  }
  return sum;
}

}  // namespace

// Ranks 3, 4, 2, 2, 1 earn 160 + 100 + 40 + 40 + 30 = 370 points, which is first below 450 and so
// grade 3. A rank outside 0..4 adds nothing.
int ComputePlayGrade(int tactics, int survival, int funds, int experience, int combat) {
  const int ranks[kPlayRankCategories] = {tactics, survival, funds, experience, combat};
  int points = 0;
  for (int category = 0; category < kPlayRankCategories; ++category) {
    const int rank = ranks[category];
    if (rank >= 0 && rank < kPlayRankLevels) points += kPlayRankWeights[category][rank];
  }
  for (int grade = 0; grade < kPlayGradeMax; ++grade) {
    if (points < kPlayGradeThresholds[grade]) return grade;
  }
  return kPlayGradeMax;
}

uint32_t ReadGradeSum() { return ReadBitField(gPlayState.packedWord, kGradeSumFirst, kGradeSumWidth); }

int ReadChapterRank(int first) {
  return static_cast<int>(ReadBitField(History() + kHistoryRanksByte, first, kRankWidth));
}

uint32_t ReadHistoryCounter(int first) {
  return ReadBitField(History() + kHistoryCountersByte, first, kHistoryCounterWidth);
}

void UpdateChapterEvaluation() {
  const int cleared = CountChapterClearRecords();
  // Without a clear record, the index cleared - 1 below would be -1.
  if (cleared == 0) return;
  // On any other route value the stored ranks stay as they were, yet the grade is still computed
  // from them and added to the sum.
  if (gPlayState.route >= 1 && gPlayState.route <= 3) {
    const ChapterInfo* lastCleared = GetChapterInfo(ClearRecordChapter(cleared - 1));
    StoreChapterRank(kRankTacticsFirst, ChapterTactics());
    StoreChapterRank(kRankSurvivalFirst, ChapterSurvival());
    StoreChapterRank(kRankFundsFirst, ChapterFunds(lastCleared));
    StoreChapterRank(kRankCombatFirst, ChapterCombat());
    StoreChapterRank(kRankExperienceFirst, ChapterExperience(lastCleared));
  }
  const int grade = ComputePlayGrade(ReadChapterRank(kRankTacticsFirst), ReadChapterRank(kRankSurvivalFirst),
                                     ReadChapterRank(kRankFundsFirst), ReadChapterRank(kRankExperienceFirst),
                                     ReadChapterRank(kRankCombatFirst));
  uint32_t sum = ReadGradeSum() + static_cast<uint32_t>(grade);
  // Holds the sum at its maximum so that it cannot outgrow its bit field.
  if (sum > kGradeSumMax) sum = kGradeSumMax;
  WriteBitField(gPlayState.packedWord, kGradeSumFirst, kGradeSumWidth, sum);
}

// Sums each limit over the route's clears before comparing: chapters allowing 10 and 15 turns
// together allow 25, so a slow chapter can be offset by a quick one.
int RankTacticsOverall() {
  int64_t limits[4];
  for (int k = 0; k < 4; ++k) {
    limits[k] = SumOverRouteClears(ReadTurnLimit, k);
  }
  return RankByTurns(RouteTurnsOfRecords(), limits);
}

int RankSurvivalOverall() {
  int lost = 0;
  // Counts losses from every chapter, unlike ChapterSurvival, hence the wider bands below: 1 loss
  // ranks 3, 2 or 3 rank 2, 4 or 5 rank 1.
  for (int slot = kFirstPlayerId; slot <= kLastPlayerId; ++slot) lost += IsLostPlayerUnit(UnitBySlot(slot));
  if (lost > 5) return 0;
  if (lost > 3) return 1;
  if (lost > 1) return 2;
  return lost == 1 ? 3 : 4;
}

// Uses the army's present worth, not a gain, against the summed goals.
int RankFundsOverall() {
  const int64_t goal = SumOverRouteClears(ReadFundsGoal, 0);
  return RankByFunds(int64_t{TotalArmyWorth()} * 100, goal);
}

int RankExperienceOverall() {
  int64_t goals[4];
  for (int k = 0; k < 4; ++k) {
    goals[k] = SumOverRouteClears(ReadExperienceGoal, k);
  }
  return RankByGoals(TotalRecordExp(), goals);
}

int RankCombatOverall() {
  const int battles = TotalRecordBattles();
  if (battles == 0) {
    // Nothing to divide by: ranked as a chapter without a battle is.
    LogWarning("play rank: no battle recorded; combat ranks 4");
    return 4;
  }
  // The ratio is compared as a 16-bit value, as the game always has.
  const uint16_t ratio = static_cast<uint16_t>(TotalRecordKills() * 100 / battles);
  return RankByRatio(ratio);
}
