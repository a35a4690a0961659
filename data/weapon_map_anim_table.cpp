#include "data/weapon_map_anim_table.h"

// NOT BUILT YET: the table; every item takes the end record's values.
int GetWeaponMapAnimKind(int) { return 2; }
const ProcCommand* GetWeaponMapAnimScript(int) { return nullptr; }
int GetWeaponMapAnimHpFlag(int) { return 1; }
int GetWeaponMapAnimParamB(int) { return 0; }
int GetWeaponMapAnimFlash(int) { return 0; }
int GetWeaponMapAnimEffect(int) { return 0xFFFF; }
