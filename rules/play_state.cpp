#include "rules/play_state.h"

#include "engine/areas.h"

// NOT BUILT YET: game slots and suspend data; only the record exists.
EWRAM_DATA PlayState gPlayState;
