// Game slots and suspend data: the running game's PlayState and its saved forms.
#pragma once

#include "engine/core/play_state.h"

// NOT BUILT YET: game slots and suspend data; only the record, which the
// engine keeps, exists.

// Writes the suspend save into the older suspend block (entry 3).
void SaveSuspendedGame(int entry);
