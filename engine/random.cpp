#include "engine/random.h"

// NOT BUILT YET: the main generator.
void SeedRandom(int32_t) {}
// NOT BUILT YET: the secondary generator.
void SeedSecondaryRandom(uint32_t) {}
uint32_t NextSecondaryRandom() { return 0; }
