#include "events/game_end_scene.h"

#include "flow/world_map.h"

// NOT BUILT YET: the game-end scene; it ends at once, and the call is
// recorded with the game flow's stand-ins.
void StartGameEndScene(Proc*) { RecordWorldMapCall("StartGameEndScene", {}); }
