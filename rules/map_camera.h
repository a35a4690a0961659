// The battle map's camera and cursor.
#pragma once

int SetMapBgPriorities();                 // BG0..BG3 priorities for the map; returns the weather
void DrawBlinkingMapArrow(int x, int y);  // screen pixels
