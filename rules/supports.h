// Support bonuses: what a unit's support partners standing near it add to
// its battle values, by the partners' and its own affinities.
#pragma once

#include <cstdint>

struct MapUnit;

// Indexes of the bonus array; entry 0 is not used.
enum SupportBonus {
  kSupportAttack = 1,
  kSupportDefense,
  kSupportHit,
  kSupportAvoid,
  kSupportCritical,
  kSupportDodge,
  kSupportBonusCount
};

int SupportLevelOfPoints(int points);  // 0..3
// Fills out[1..6]; returns the bit set of the partner slots that contributed.
int ComputeSupportBonuses(const MapUnit* unit, int8_t out[kSupportBonusCount]);
