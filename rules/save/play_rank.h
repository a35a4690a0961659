// Play ranks: five categories (tactics, survival, funds, experience,
// combat), each 0..4, weighted into a grade 0..5. A grade is earned for each
// chapter and added to a running sum in the play state; the whole-game ranks
// feed the completed-game record.
#pragma once

#include <cstdint>

constexpr int kPlayRankCategories = 5;
constexpr int kPlayRankLevels = 5;  // ranks 0..4
constexpr int kPlayGradeMax = 5;
constexpr uint32_t kGradeSumMax = 255;
constexpr uint32_t kRankCounterMax = 0xFFFFF;  // counters are stored in 20 bits

// Fields of the play state's rank history: the grade sum in the packed word
// at +0x2B, and the 16 history bytes at +0x30 (the party's worth at the last
// evaluation, then a 64-bit word of the counters as last evaluated, then the
// last chapter's ranks).
constexpr int kGradeSumFirst = 12;
constexpr int kGradeSumWidth = 9;
constexpr int kHistoryWorthByte = 0;
constexpr int kHistoryCountersByte = 4;
constexpr int kHistoryBattlesFirst = 0;
constexpr int kHistoryDefeatsFirst = 20;
constexpr int kHistoryPointsFirst = 40;
constexpr int kHistoryCounterWidth = 20;
constexpr int kHistoryRanksByte = 12;
constexpr int kRankCombatFirst = 6;
constexpr int kRankExperienceFirst = 9;
constexpr int kRankFundsFirst = 15;
constexpr int kRankTacticsFirst = 18;
constexpr int kRankSurvivalFirst = 21;
constexpr int kRankWidth = 3;

// The grade 0..5 of five ranks 0..4 (out-of-range ranks read as 0).
int ComputePlayGrade(int tactics, int survival, int funds, int experience, int combat);

// The end of a chapter: ranks the chapter (or repeats the last ranks when no
// route is chosen) and adds its grade to the sum.
void UpdateChapterEvaluation();

// Reads of the rank history.
uint32_t ReadGradeSum();
int ReadChapterRank(int first);          // one of kRank*First
uint32_t ReadHistoryCounter(int first);  // one of kHistory*First

// The whole game's ranks, over the route's cleared chapters.
int RankTacticsOverall();
int RankSurvivalOverall();
int RankFundsOverall();
int RankExperienceOverall();
int RankCombatOverall();
