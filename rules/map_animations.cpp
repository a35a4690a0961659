#include "rules/map_animations.h"

// NOT BUILT YET: the map animation lock.
void LockMapAnimations() {}
