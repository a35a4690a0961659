/*
 * Defines one array each as initialised, zeroed and EWRAM data.
 */
#include "tests/harness/game_globals_fixture.h"

#include "engine/core/ewram_data.h"

int gFixtureInitialised[4] = {11, 22, 33, 44};
int gFixtureZero[4];
EWRAM_DATA int gFixtureEwram[4];
