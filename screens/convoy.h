// The convoy screen the supply command opens.
#pragma once

struct MapUnit;

void StartConvoyScreen(MapUnit* unit, int mode);
