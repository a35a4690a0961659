#include "screens/convoy_discard.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the convoy screen; nothing opens.
void StartConvoyFromDiscard(MapUnit*, Proc* caller) {
  NotBuilt("convoy screen", "StartConvoyFromDiscard", {caller != nullptr});
}
