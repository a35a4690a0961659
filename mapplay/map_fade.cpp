#include "mapplay/map_fade.h"

// NOT BUILT YET: the map fade; the new picture shows at once.
void StartMapFade(int) {}
// NOT BUILT YET: the map fade; the new picture shows at once and the parent
// is not held.
void StartMapFadeBlocking(int, Proc*) {}
bool IsMapFadeActive() { return false; }
