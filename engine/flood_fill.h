// The movement-cost flood fill.
#pragma once

void RelaxMoveMapCell(int direction, int dx, int dy);  // one neighbour of the queue's current entry
void FillMoveMapFromQueue();                           // runs the fill to its end
