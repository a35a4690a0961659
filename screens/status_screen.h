// The unit status screen.
#pragma once

struct MapUnit;

const MapUnit* StatusScreenUnit();  // the unit the screen shows

struct Proc;

// Opens the screen on the unit over the map, as a blocking child of `parent`.
void OpenUnitStatusScreen(MapUnit* unit, Proc* parent);
void SetStatusScreenUnitFilter(int filter);  // which units the screen pages through
MapUnit* GetStatusScreenLastUnit();          // the unit shown when the screen closed
void SetStatusScreenLastUnit(int id);        // the unit the map turns to afterwards; 0 none
