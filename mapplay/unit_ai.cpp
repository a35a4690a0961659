#include "mapplay/unit_ai.h"

#include "rules/unit_create.h"
#include "rules/unit_table.h"

void CopyAiFromUnitDefinition(MapUnit* unit, const UnitDefinition* definition) {
  unit->ai1Script = definition->ai1Script;
  unit->ai2Script = definition->ai2Script;
  unit->aiWord = static_cast<uint16_t>((unit->aiWord & ~7) | definition->aiByte | definition->aiExtra << 8);
}

// NOT BUILT YET: target search; every item counts as having a target.
bool ItemHasUsableTargets(const MapUnit*, int) { return true; }
