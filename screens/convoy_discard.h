// The convoy screen in the mode that takes an item the convoy had no room
// for.
#pragma once

struct MapUnit;
struct Proc;

// Opened in root tree 3 by the item-discard screen.
void StartConvoyFromDiscard(MapUnit* unit, Proc* caller);

// NOT BUILT YET: the convoy screen. Its start records the call here.
struct ConvoyDiscardStandIn {
  int calls;
  Proc* caller;
};
extern ConvoyDiscardStandIn gConvoyDiscardStandIn;
