// Moving-unit sprites.
#pragma once

void MoveUnitClearSlots();  // all four moving-unit slots free
