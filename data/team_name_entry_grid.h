// The team name entry's key grid: which key record stands at each of the 75
// character places, five rows of fifteen. Only the labels are drawn from it;
// the cursor follows the records' own neighbours.
#pragma once

#include <cstdint>

constexpr int kTeamNameGridRows = 5;
constexpr int kTeamNameGridColumns = 15;

extern const uint16_t kTeamNameKeyGrid[kTeamNameGridRows][kTeamNameGridColumns];
