/*
 * Lays key records 6 to 80 out in three side-by-side blocks of five columns, numbered along each
 * block's rows: row 0 holds 6-10, 31-35 and 56-60.
 */
#include "data/team_name_entry_grid.h"

#include <array>

const uint16_t kTeamNameKeyGrid[kTeamNameGridRows][kTeamNameGridColumns] = {
    {6, 7, 8, 9, 10, 31, 32, 33, 34, 35, 56, 57, 58, 59, 60},      // row 0
    {11, 12, 13, 14, 15, 36, 37, 38, 39, 40, 61, 62, 63, 64, 65},  // row 1
    {16, 17, 18, 19, 20, 41, 42, 43, 44, 45, 66, 67, 68, 69, 70},  // row 2
    {21, 22, 23, 24, 25, 46, 47, 48, 49, 50, 71, 72, 73, 74, 75},  // row 3
    {26, 27, 28, 29, 30, 51, 52, 53, 54, 55, 76, 77, 78, 79, 80},  // row 4
};
static_assert(std::size(kTeamNameKeyGrid) == kTeamNameGridRows);
static_assert(std::size(kTeamNameKeyGrid[0]) == kTeamNameGridColumns);
