#include "mapplay/map_fade.h"

// NOT BUILT YET: the map fade; the new picture shows at once.
void StartMapFade(int) {}
bool IsMapFadeActive() { return false; }
