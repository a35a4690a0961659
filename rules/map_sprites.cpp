#include "rules/map_sprites.h"

// NOT BUILT YET: the map sprites.
void RefreshUnitSprites() {}
