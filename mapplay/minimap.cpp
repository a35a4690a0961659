#include "mapplay/minimap.h"

// NOT BUILT YET: the map overview; nothing opens.
void StartMinimap() {}
void StartMinimapBlocking(Proc*) {}
