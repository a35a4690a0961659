#include "rules/move_unit.h"

// NOT BUILT YET: moving-unit sprites.
void MoveUnitClearSlots() {}
