// The game's random number generators.
#pragma once

#include <cstdint>

void SeedRandom(int32_t n);                // the main generator from a seed
void SeedSecondaryRandom(uint32_t value);  // the secondary state
uint32_t NextSecondaryRandom();            // the next secondary state
