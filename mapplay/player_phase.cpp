#include "mapplay/player_phase.h"

// NOT BUILT YET: the player phase; only the native-table entry exists.
void ForceDestinationConfirm() {}
