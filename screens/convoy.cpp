#include "screens/convoy.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the convoy screen; the call is noted and the screen ends at
// once.
void StartConvoyScreen(MapUnit*, int mode) { NotBuilt("convoy screen", "StartConvoyScreen", {mode}); }
