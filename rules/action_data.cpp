/*
 * Holds the action record; capture must come before restore, which loads whatever savedRandom
 * contains.
 */
#include "rules/action_data.h"

#include "engine/core/ewram_data.h"
#include "engine/core/random.h"

EWRAM_DATA ActionData gActionData;

void CaptureActionRandomState() { CaptureRandomState(&gActionData.savedRandom); }
void RestoreActionRandomState() { RestoreRandomState(&gActionData.savedRandom); }
