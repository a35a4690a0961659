// The computer players' action and movement scripts: the interpreter, its
// opcodes and the target filters the attack and staff choices take.
#pragma once

struct MapUnit;

using AiUnitFilter = bool (*)(const MapUnit* unit);

void AiStageFirstScript();   // decision stage 1: the action script
void AiStageSecondScript();  // decision stage 2: the movement script

bool AiFilterEnemy(const MapUnit* unit);
bool AiFilterNotSelf(const MapUnit* unit);
bool AiFilterEnemyNotListed(const MapUnit* unit);
bool AiFilterListedOrEnemy(const MapUnit* unit);
bool AiFilterCharacter(const MapUnit* unit);
bool AiFilterClass(const MapUnit* unit);
