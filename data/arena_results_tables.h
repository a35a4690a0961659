// The link arena's rankings and rules tables: the ranking rows a fresh arena
// block holds, and the rules screen's rows.
#pragma once

#include <cstdint>

// A default ranking row: its result word (placing, teams, rule 2 and score
// packed) and the message that names its team.
struct ArenaDefaultRankingRow {
  uint32_t result;
  uint16_t nameTextId;
};
constexpr int kArenaDefaultRankingRows = 10;
extern const ArenaDefaultRankingRow kArenaDefaultRanking[kArenaDefaultRankingRows];

// One rule on the rules screen: its title and, per option (0 off, 1 on), the
// map column and the message of the option's text.
struct ArenaRuleRow {
  uint32_t titleId;
  uint32_t column[2];
  uint32_t textId[2];
};
constexpr int kArenaRuleRows = 3;
extern const ArenaRuleRow kArenaRules[kArenaRuleRows];
