// Game slots and suspend data: the running game's PlayState and its saved forms.
#pragma once

#include "engine/core/play_state.h"

// NOT BUILT YET: game slots and suspend data; only the record, which the
// engine keeps, exists.
