/*
 * Defines the storage for the shared move origin, without any logic.
 */
#include "rules/active_unit.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA MoveOrigin gMoveOrigin;
