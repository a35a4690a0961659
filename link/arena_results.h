// The ten best results of linked battles: the ranking rows, how a finished
// battle enters them, the rankings screen "SIORESULT" (kResultsScript, in
// link/arena_modes.h) and the result screen after a linked battle.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "rules/save/link_arena_save.h"

// One row of the table, as stored in the arena's save block (row 0 best).
struct ArenaRankingRow {
  // Bits 0-1 placing (0 first .. 3 fourth), bits 2-3 teams in the battle
  // less one, bit 4 the second rule was on, bits 5-31 the score.
  uint32_t result;
  char name[kLinkArenaNameBytes];
  uint8_t spare;
};
static_assert(sizeof(ArenaRankingRow) == kLinkArenaRankingRowBytes);

uint32_t PackArenaResult(int placing, int teamsLessOne, int rule2, uint32_t score);
inline int ArenaResultPlacing(uint32_t result) { return static_cast<int>(result & 3); }
inline int ArenaResultTeamsLessOne(uint32_t result) { return static_cast<int>((result >> 2) & 3); }
inline bool ArenaResultRule2(uint32_t result) { return (result & 0x10) != 0; }
inline uint32_t ArenaResultScore(uint32_t result) { return result >> 5; }

// The work copy the linked-battle mode and the screens use.
extern ArenaRankingRow gArenaRanking[kLinkArenaRankingRows];

// The whole table between the save block and a row array.
void ReadLinkArenaRanking(ArenaRankingRow rows[kLinkArenaRankingRows]);
void WriteLinkArenaRanking(const ArenaRankingRow rows[kLinkArenaRankingRows]);

// Enters the own team's result (its name from the battle's team names) into
// gArenaRanking; the row it took, 0..9, or -1 when every row scores as high
// or higher. An equal score goes below the row that holds it.
int TallyArenaResults(int placing, int teamsLessOne, int rule2, uint32_t score);

// The result screen for the new entry's row, as the parent's blocking child.
void StartBattleResultScreen(int row, Proc* parent);
extern const ProcCommand kBattleResultScript[];
struct BattleResultState {
  int8_t row;
  int8_t top;     // the first visible row; starts at 5
  int8_t target;  // ResultScreenTopRow(row)
  int16_t frame;
  int8_t step;  // frames into the current row's scroll
  Proc* highlight;
};
// The rankings screen's state.
struct ArenaRankingsState {
  int16_t top;      // the first visible row, 0..5
  int16_t counter;  // >0: scrolling up, <0: scrolling down
};
// The first of five visible rows that puts `row` in the middle (0..5).
int ResultScreenTopRow(int row);
