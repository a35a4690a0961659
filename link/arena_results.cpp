#include "link/arena_results.h"

#include <cstring>

#include "engine/core/ewram_data.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "port/core/not_built.h"

EWRAM_DATA ArenaRankingRow gArenaRanking[kLinkArenaRankingRows];

uint32_t PackArenaResult(int placing, int teamsLessOne, int rule2, uint32_t score) {
  return ((static_cast<uint32_t>(teamsLessOne) << 2) & 0xC) | (static_cast<uint32_t>(placing) & 3) |
         ((static_cast<uint32_t>(rule2) << 4) & 0x10) | (score << 5);
}

void ReadLinkArenaRanking(ArenaRankingRow rows[kLinkArenaRankingRows]) {
  uint8_t bytes[kLinkArenaRankingBytes];
  ReadLinkArenaRanking(bytes);
  std::memcpy(rows, bytes, sizeof bytes);
}

void WriteLinkArenaRanking(const ArenaRankingRow rows[kLinkArenaRankingRows]) {
  uint8_t bytes[kLinkArenaRankingBytes];
  std::memcpy(bytes, rows, sizeof bytes);
  WriteLinkArenaRanking(bytes);
}

int TallyArenaResults(int placing, int teamsLessOne, int rule2, uint32_t score) {
  const uint32_t word = PackArenaResult(placing, teamsLessOne, rule2, score);
  const uint32_t newScore = ArenaResultScore(word);
  int row = 0;
  while (row < kLinkArenaRankingRows && ArenaResultScore(gArenaRanking[row].result) >= newScore) ++row;
  if (row == kLinkArenaRankingRows) return -1;
  for (int r = kLinkArenaRankingRows - 1; r > row; --r) gArenaRanking[r] = gArenaRanking[r - 1];
  gArenaRanking[row].result = word;
  std::memcpy(gArenaRanking[row].name, gLinkArena.teamNames[gLinkState->ownId & 3], kLinkArenaNameBytes);
  return row;
}

int ResultScreenTopRow(int row) {
  if (row >= 7) return 5;
  if (row <= 2) return 0;
  return row - 2;
}

// NOT BUILT YET: the result screen; only recorded.
void StartBattleResultScreen(int row, Proc*) { NotBuilt("arena results", "StartBattleResultScreen", {row}); }
