/*
 * Defines the game record and returns its options word by reference.
 */
#include "engine/core/play_state.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA PlayState gPlayState;

uint32_t& GameOptions() { return gPlayState.gameOptions; }
