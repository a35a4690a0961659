#include "mapplay/player_phase.h"

// NOT BUILT YET: the player phase; only the native-table entry exists.
void ForceDestinationConfirm() {}

// NOT BUILT YET: the phase's cursor steps; they do nothing yet. Callers
// compare the installed routine with these, so each keeps its own address.
[[gnu::noinline]] void PlayerPhaseIdleRoutine(Proc*) {}
[[gnu::noinline]] void PlayerPhaseChooseDestination(Proc*) {}

// NOT BUILT YET: the event selection; it does nothing yet.
void PlayerPhaseSelectUnitByEvent(MapUnit*) {}
