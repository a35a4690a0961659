// The computer players' per-unit data and queries.
#pragma once

struct MapUnit;
struct UnitDefinition;

void CopyAiFromUnitDefinition(MapUnit* unit, const UnitDefinition* definition);
bool ItemHasUsableTargets(const MapUnit* unit, int item);  // a target in reach of the unit
