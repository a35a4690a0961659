#include "rules/game_slots.h"

namespace {

uint32_t gGameOptions;

}  // namespace

// NOT BUILT YET: PlayState; only its options word, which starts at 0.
uint32_t& GameOptions() { return gGameOptions; }
