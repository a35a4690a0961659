// Item discard and the item sparkle.
#pragma once

struct MapUnit;
struct Proc;

// The item stat window beside the item lists.
void StartItemStatWindow(Proc* parent, MapUnit* unit, int column, int row);  // once
void DrawDiscardItemStats(int row);  // rows 0-4 the unit's items, 5 the new one, else none
void EndItemStatWindow();

// The sparkle over a tile, as a blocking child.
void StartItemSparkle(Proc* parent, int x, int y);
