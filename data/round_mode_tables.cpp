#include "data/round_mode_tables.h"

#include <array>

// Columns: base kinds 0..4.
const uint16_t kRoundModeTables[kRoundModeRowCount][kRoundBaseKinds] = {
    {0, 2, 2, 0, 0},  // kRoundRowStrikerHit
    {9, 2, 2, 9, 9},  // kRoundRowStrikerMiss
    {1, 3, 3, 1, 1},  // kRoundRowStrikerCritical
    {2, 2, 2, 0, 0},  // kRoundRowMagicStrike
    {3, 3, 3, 1, 1},  // kRoundRowMagicCritical
    {4, 5, 5, 4, 4},  // kRoundRowTargetDodge
    {6, 8, 8, 6, 6},  // kRoundRowTargetHit
};
static_assert(std::size(kRoundModeTables) == kRoundModeRowCount);
