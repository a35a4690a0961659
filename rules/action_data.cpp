#include "rules/action_data.h"

#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/random.h"

// NOT BUILT YET: the action record's fields and routines; only its storage
// and the random-state capture exist.
EWRAM_DATA ActionData gActionData;

static_assert(sizeof(RandomState) == sizeof gActionData.savedRandomState[0]);

void CaptureActionRandomState() {
  RandomState state;
  CaptureRandomState(&state);
  std::memcpy(gActionData.savedRandomState[0], &state, sizeof state);
}

void RestoreActionRandomState() {
  RandomState state;
  std::memcpy(&state, gActionData.savedRandomState[0], sizeof state);
  RestoreRandomState(&state);
}
