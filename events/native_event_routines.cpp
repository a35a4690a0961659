/*
 * Answers whether an enemy is still alive by scanning the unit table; the story routines beside it
 * have empty bodies.
 */
#include "events/native_event_routines.h"

#include "rules/unit_table.h"

// NOT BUILT YET: the story routines.
void HideNonLordPlayerUnits(Proc*) {}
void RestorePlayerUnitsAfterSplit(Proc*) {}
void OpenRouteChoiceMenu(Proc*) {}
void BoostRouteLord(Proc*) {}
void PrepareEventEnemyWave(Proc*) {}

bool HasLivingEnemy() {
  constexpr int kFirstEnemySlot = 129;
  constexpr int kLastEnemySlot = 191;
  // Both ends count, so 63 slots are tried.
  for (int id = kFirstEnemySlot; id <= kLastEnemySlot; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & kUnitDead)) return true;
  }
  return false;
}
