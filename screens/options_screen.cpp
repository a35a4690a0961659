#include "screens/options_screen.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the options screen; nothing opens.
void StartOptionsScreen() { NotBuilt("options screen", "StartOptionsScreen"); }

// NOT BUILT YET: the options screen over the world map; nothing opens.
void StartOptionsScreenFromWorldMap(Proc*) { NotBuilt("options screen", "StartOptionsScreenFromWorldMap"); }
