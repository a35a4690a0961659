#include "rules/play_rank.h"

#include <cstring>

// NOT BUILT YET: the play-rank categories and their weights; every game
// ranks lowest.
int PlayRankTurnsValue() { return 0; }
int PlayRankSurvivalValue() { return 0; }
int PlayRankFundsValue() { return 0; }
int PlayRankTargetValue() { return 0; }
int PlayRankRatioValue() { return 0; }
int OverallPlayRank(const int*) { return 0; }

// NOT BUILT YET: play records; until then they are plain storage that the
// saves carry unchanged.
namespace {
uint8_t gCurrentPlayRecord[kPlayRecordBytes];
uint8_t gBestPlayRecords[kBestPlayRecordsBytes];
}  // namespace

void CapturePlayRecord(uint8_t out[kPlayRecordBytes]) {
  std::memcpy(out, gCurrentPlayRecord, kPlayRecordBytes);
}
void RestorePlayRecord(const uint8_t record[kPlayRecordBytes]) {
  std::memcpy(gCurrentPlayRecord, record, kPlayRecordBytes);
}
void CaptureBestPlayRecords(uint8_t out[kBestPlayRecordsBytes]) {
  std::memcpy(out, gBestPlayRecords, kBestPlayRecordsBytes);
}
void RestoreBestPlayRecords(const uint8_t records[kBestPlayRecordsBytes]) {
  std::memcpy(gBestPlayRecords, records, kBestPlayRecordsBytes);
}
