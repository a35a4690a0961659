#include "screens/extras_menu.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the extras list; nothing opens and the menu's main list
// comes back.
void StartExtrasMenu(Proc*) { NotBuilt("extras menu", "StartExtrasMenu"); }
