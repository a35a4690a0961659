#include "rules/convoy.h"

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"

EWRAM_DATA uint16_t gConvoy[kConvoySize];

int GetPartyGold() { return static_cast<int>(gPlayState.gold); }
