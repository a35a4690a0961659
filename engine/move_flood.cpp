#include "engine/move_flood.h"

// NOT BUILT YET: the flood fill.
void RelaxMoveMapCell(int, int, int) {}
void FillMoveMapFromQueue() {}
