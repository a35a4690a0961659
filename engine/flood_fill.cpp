#include "engine/flood_fill.h"

// NOT BUILT YET: the flood fill.
void RelaxMoveMapCell(int, int, int) {}
void FillMoveMapFromQueue() {}
