#include "engine/menu.h"

// NOT BUILT YET: freezing the open menu.
void FreezeMenu() {}
void UnfreezeMenu() {}
