#include "rules/play_rank.h"

// NOT BUILT YET: the play-rank categories and their weights; every game
// ranks lowest.
int PlayRankTurnsValue() { return 0; }
int PlayRankSurvivalValue() { return 0; }
int PlayRankFundsValue() { return 0; }
int PlayRankTargetValue() { return 0; }
int PlayRankRatioValue() { return 0; }
int OverallPlayRank(const int*) { return 0; }
