// The play rank of a finished game: five category values and the overall
// rank they make.
#pragma once

int PlayRankTurnsValue();                  // 0..4
int PlayRankSurvivalValue();               // 0..4
int PlayRankFundsValue();                  // 0..4
int PlayRankTargetValue();                 // 0..4
int PlayRankRatioValue();                  // 0..4
int OverallPlayRank(const int values[5]);  // 0..7
