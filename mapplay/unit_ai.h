// The computer players' per-unit data and queries.
#pragma once

struct MapUnit;
struct UnitDefinition;

void CopyAiFromUnitDefinition(MapUnit* unit, const UnitDefinition* definition);
bool ItemHasUsableTargets(const MapUnit* unit, int item);  // a target in reach of the unit

// The tile itself when no unit, hidden object or computer-player mark holds
// it, else the nearest free tile the unit can enter; false when none.
bool FindNearestFreeTileForUnit(const MapUnit* unit, int x, int y, int* outX, int* outY);

// The end of a computer decision: the action's subject becomes the active
// unit and stands on its destination tile.
void AiPlaceUnitAtDestination();
