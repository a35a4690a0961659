#include "screens/convoy_discard.h"

ConvoyDiscardStandIn gConvoyDiscardStandIn;

// NOT BUILT YET: the convoy screen; the start is recorded and nothing opens.
void StartConvoyFromDiscard(MapUnit*, Proc* caller) {
  ++gConvoyDiscardStandIn.calls;
  gConvoyDiscardStandIn.caller = caller;
}
