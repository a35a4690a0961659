// The unit status screen.
#pragma once

struct MapUnit;

const MapUnit* StatusScreenUnit();  // the unit the screen shows
