#include "mapplay/trap_damage_anims.h"

// NOT BUILT YET: trap damage animations; nothing is shown.
void BeginTrapDamageAnimForUnit() {}
void BeginTrapDamageAnimFromList() {}
void BeginTrapDamageAnimWithStatus() {}
