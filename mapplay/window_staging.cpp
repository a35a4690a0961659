/*
 * Stores the text and frame tilemaps staged before copying to screen maps.
 */
#include "mapplay/window_staging.h"

WindowStagingMaps gWindowStagingMaps;
