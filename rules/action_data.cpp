#include "rules/action_data.h"

#include "engine/core/ewram_data.h"

// NOT BUILT YET: the action record's fields and routines; only its storage exists.
EWRAM_DATA ActionData gActionData;
