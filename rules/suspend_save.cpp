#include "rules/game_slots.h"
#include "rules/map_screen_state.h"

// NOT BUILT YET: the suspend save itself; only the resumed mark is cleared,
// as a save after a resume does.
void SaveSuspendedGame(int) { gMapScreenState.resumed = 0; }
