#include "rules/arena.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA ArenaState gArenaState;

// NOT BUILT YET: the arena opponent; the visiting unit is recorded and the
// opponent record is left as it is.
void SetupArenaOpponent(MapUnit* unit) {
  gArenaState.unit = unit;
  gArenaState.opponent = &gArenaState.opponentRecord;
}
