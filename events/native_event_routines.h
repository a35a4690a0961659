// Story routines that event scripts call by console address.
#pragma once

struct Proc;

void HideNonLordPlayerUnits(Proc* proc);
void RestorePlayerUnitsAfterSplit(Proc* proc);
void OpenRouteChoiceMenu(Proc* proc);
void BoostRouteLord(Proc* proc);
void PrepareEventEnemyWave(Proc* proc);

// True when an enemy unit (slots 129-191) has a character and is not dead.
bool HasLivingEnemy();
