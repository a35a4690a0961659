#include "screens/prep_main_menu.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the preparations main menu; nothing starts, so the
// preparations go on to the map at once.
Proc* StartAtMenu() {
  NotBuilt("preparations main menu", "StartAtMenu");
  return nullptr;
}

// NOT BUILT YET: no main menu ever runs.
Proc* FindAtMenu() { return nullptr; }
