#include "screens/convoy.h"

#include "port/core/log.h"

// NOT BUILT YET: the convoy screen; the call is noted and the screen ends at
// once.
void StartConvoyScreen(MapUnit*, int) { LogWarning("convoy screen: not built yet"); }
