/*
 * Holds the default ranking, sorted by falling result word, and the rules rows, whose column and
 * text pairs put the off option before the on option.
 */
#include "data/arena_results_tables.h"

#include <array>

const ArenaDefaultRankingRow kArenaDefaultRanking[] = {
    {3204, 673}, {2900, 686}, {2564, 707}, {2264, 675}, {1928, 702},
    {1625, 703}, {1293, 677}, {989, 678},  {653, 685},  {349, 708},
};
static_assert(std::size(kArenaDefaultRanking) == kArenaDefaultRankingRows);

const ArenaRuleRow kArenaRules[] = {
    {1881, {14, 26}, {1915, 1916}},
    {1882, {16, 52}, {1913, 1914}},
    {1883, {14, 26}, {1915, 1916}},
};
static_assert(std::size(kArenaRules) == kArenaRuleRows);
