// The play rank of a finished game: five category values and the overall
// rank they make.
#pragma once

#include <cstdint>

int PlayRankTurnsValue();                  // 0..4
int PlayRankSurvivalValue();               // 0..4
int PlayRankFundsValue();                  // 0..4
int PlayRankTargetValue();                 // 0..4
int PlayRankRatioValue();                  // 0..4
int OverallPlayRank(const int values[5]);  // 0..7

// The current play record (16 bytes, the play-mode number in bits 18-21 of
// its last 32-bit word) and the two best, one per play mode (32 bytes), as
// game slots and suspend saves keep them.
constexpr int kPlayRecordBytes = 16;
constexpr int kBestPlayRecordsBytes = 32;
void CapturePlayRecord(uint8_t out[kPlayRecordBytes]);
void RestorePlayRecord(const uint8_t record[kPlayRecordBytes]);
void CaptureBestPlayRecords(uint8_t out[kBestPlayRecordsBytes]);
void RestoreBestPlayRecords(const uint8_t records[kBestPlayRecordsBytes]);
