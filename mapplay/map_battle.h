// The battle shown on the map: the two combatants' sprites replaying the
// strike list.
#pragma once

void BeginMapBattleAnimation();
void FaceMapAnimActor();  // turns the map battle's actors towards each other again
