#include "events/native_event_routines.h"

// NOT BUILT YET: the story routines.
void HideNonLordPlayerUnits(Proc*) {}
void RestorePlayerUnitsAfterSplit(Proc*) {}
void OpenRouteChoiceMenu(Proc*) {}
void BoostRouteLord(Proc*) {}
void PrepareEventEnemyWave(Proc*) {}
