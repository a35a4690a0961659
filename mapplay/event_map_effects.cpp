#include "mapplay/event_map_effects.h"

// NOT BUILT YET: the event effect sequences.
void EventEfxSequenceA(Proc*) {}
void EventEfxSequenceB(Proc*) {}
void EventEfxSequenceC(Proc*) {}
void EventEfxSequenceD(Proc*) {}

// NOT BUILT YET: the item tile effect; nothing is shown.
void StartItemTileEffectA(Proc*, int, int) {}
