/*
 * Defines the one staging buffer, zero-filled at program start.
 */
#include "mapplay/windows/window_staging.h"

WindowStagingMaps gWindowStagingMaps;
