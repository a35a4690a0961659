#include "rules/action_data.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA ActionData gActionData;
