#include "mapplay/koido.h"

// NOT BUILT YET: the slide; the unit stands on its new tile at once.
void StartKoido(MapUnit*, int, int, Proc*) {}
