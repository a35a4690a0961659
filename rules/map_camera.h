// The battle map's camera and cursor.
#pragma once

struct Proc;

int SetMapBgPriorities();                              // BG0..BG3 priorities for the map; returns the weather
void DrawBlinkingMapArrow(int x, int y);               // screen pixels
void DrawMapCursorSprite(int x, int y, int style);     // map pixels
bool StartCameraScrollTo(Proc* parent, int x, int y);  // true when a scroll starts
void LoadMapSpriteGraphics();
