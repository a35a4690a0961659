#include "rules/unit_states.h"

#include "engine/core/play_state.h"
#include "rules/unit_table.h"

// NOT BUILT YET: the sealing enemies within reach; only the status seals.
bool IsUnitSealed(const MapUnit* unit) { return UnitStatusKind(unit) == kStatusSilence; }

// Thieves see further; a torch adds its nibble of the status word.
int UnitVisionRange(const MapUnit* unit) {
  constexpr int kThiefVision = 5;
  int range = gPlayState.fogVision + ((unit->status >> 8) & 0xF);
  if (UnitAbilities(unit) & kAbilityThief) range += kThiefVision;
  return range;
}
