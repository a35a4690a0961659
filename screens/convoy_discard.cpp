#include "screens/convoy_discard.h"

#include "port/core/log.h"
#include "rules/active_unit.h"
#include "screens/convoy.h"

Proc* StartConvoyFromDiscard(MapUnit* unit) {
  // Every step of the screen reads the unit (its items, its panel): the
  // active unit is the one whose inventory overflowed.
  if (unit == nullptr) unit = ActiveUnit();
  if (unit == nullptr) {
    static bool warned;
    if (!warned) LogWarning("StartConvoyFromDiscard: no unit; the convoy screen stays closed");
    warned = true;
    return nullptr;
  }
  return StartConvoyOnMap(unit, kConvoyModeDiscard);
}
