// The computer players' per-unit data and queries.
#pragma once

struct MapUnit;
struct UnitDefinition;

void CopyAiFromUnitDefinition(MapUnit* unit, const UnitDefinition* definition);

// The tile itself when no unit, hidden object or computer-player mark holds
// it, else the nearest free tile the unit can enter; false when none.
bool FindNearestFreeTileForUnit(const MapUnit* unit, int x, int y, int* outX, int* outY);

// The acting unit of the action data becomes the active unit and stands on
// its destination, with the grids and sprites refreshed (event battles).
void AiPlaceUnitAtDestination();
