#include "rules/unit_states.h"

#include "rules/unit_table.h"

// NOT BUILT YET: the sealing enemies within reach; only the status seals.
bool IsUnitSealed(const MapUnit* unit) { return UnitStatusKind(unit) == kStatusSilence; }

// NOT BUILT YET: vision beyond the chapter's fog range.
int UnitVisionRange(const MapUnit*) { return 0; }
