/*
 * Compares sides by bit tests on unit ids and counts a side's units by walking its slots from base
 * + 1 to base + kSideSize - 1.
 */
#include "rules/allegiance.h"

#include "engine/core/play_state.h"
#include "rules/unit_table.h"

namespace {}  // namespace

// Only the kSideEnemy bit must agree; ids that differ in other bits are still allied.
bool AreUnitsAllied(int a, int b) { return ((a ^ b) & kSideEnemy) == 0; }

bool IsSameFaction(int a, int b) { return ((a ^ b) & kSideMask) == 0; }

int GetPhaseFaction() { return gPlayState.phase & kSideEnemy; }

int GetOpposingSideBase() { return ~gPlayState.phase & kSideEnemy; }

int CountActiveUnitsInFaction(int base) {
  int count = 0;
  for (int id = base + 1; id < base + kSideSize; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    // Empty slots have no unit or no character and are skipped.
    if (!unit || !unit->character) continue;
    if (unit->state & kUnitCannotAct) continue;
    const int status = UnitStatusKind(unit);
    if (status == kStatusSleep || status == kStatusBerserk) continue;
    if (UnitAbilities(unit) & kAbilityNeverActs) continue;
    ++count;
  }
  return count;
}

int CountUnitsWithStateClear(int base, uint32_t mask) {
  int count = 0;
  for (int id = base + 1; id < base + kSideSize; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & mask)) ++count;
  }
  return count;
}
