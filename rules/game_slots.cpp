#include "rules/game_slots.h"

#include "engine/core/ewram_data.h"

// NOT BUILT YET: game slots and suspend data; only the record and its options word.
EWRAM_DATA PlayState gPlayState;

uint32_t& GameOptions() { return gPlayState.gameOptions; }
