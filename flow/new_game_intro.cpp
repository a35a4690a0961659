#include "flow/new_game_intro.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the new-game intro; nothing is shown.
void StartNewGameIntro(Proc*) { NotBuilt("new-game intro", "StartNewGameIntro"); }
