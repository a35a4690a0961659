#include "screens/options_screen.h"

#include "flow/world_map.h"

// NOT BUILT YET: the options screen; the call is recorded with the game
// flow's stand-ins and nothing opens.
void StartOptionsScreen() { RecordWorldMapCall("StartOptionsScreen", {}); }
