// The battle shown on the map: the two combatants' sprites replaying the
// strike list.
#pragma once

void BeginMapBattleAnimation();
