#pragma once

struct UnitDefinition;

void MoveUnitClearSlots();  // all four moving-unit slots free

// Where a definition's unit stands: its x and y without path points, else
// the end of its path.
void GetUnitDefinitionDestination(const UnitDefinition* definition, int* x, int* y, int flag);

void MoveUnitEndAll();  // ends every moving-unit sprite
