#include "rules/map_layers.h"

// NOT BUILT YET: the map's background layers.
void RenderMapBg3() {}
void RenderMapBg2() {}
void MapScrollTask() {}
void RedrawMapColumn(int) {}
void RedrawMapRow(int) {}
void DrawRangeSquareTiles(uint16_t*, int, int, int, int) {}
void RestoreMapBgAfterHelp() {}
void EmptyMapCallback() {}
