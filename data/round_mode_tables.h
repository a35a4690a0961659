// The animation mode each side plays in a strike, by what the strike is
// (a row) and the side's base kind (the distance mode, 0..3, or 1 for the
// four weapons shown at middle distance even when near; 4 one-sided).
#pragma once

#include <cstdint>

enum RoundModeRow {
  kRoundRowStrikerHit,       // without magic, neither critical nor lethal
  kRoundRowStrikerMiss,      // without magic
  kRoundRowStrikerCritical,  // without magic, critical or lethal
  kRoundRowMagicStrike,      // with magic: a plain hit and every miss
  kRoundRowMagicCritical,
  kRoundRowTargetDodge,
  kRoundRowTargetHit,
  kRoundModeRowCount
};

constexpr int kRoundBaseKinds = 5;

extern const uint16_t kRoundModeTables[kRoundModeRowCount][kRoundBaseKinds];
